// Reading back what a group holds: its members in order (each a reference of
// the caller's, released with the list) and their leaf types, and the points
// of the lines, polylines and polygons among them.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/DAttributeSet.h"
#include "framework/DGroupObject.h"
#include "framework/DScopedReference.h"
#include "framework/KVector3D.h"
#include "qd3d.h"

class GroupMembers {
public:
    explicit GroupMembers(const DGroupObject& group) : GroupMembers(group.GetQ3Object()) {}
    explicit GroupMembers(TQ3GroupObject group) {
        TQ3GroupPosition position = nullptr;
        Q3Group_GetFirstPosition(group, &position);
        while (position != nullptr) {
            TQ3Object member = nullptr;
            Q3Group_GetPositionObject(group, position, &member);
            members_.push_back(member);
            Q3Group_GetNextPosition(group, &position);
        }
    }
    ~GroupMembers() {
        for (TQ3Object member : members_) {
            if (member != nullptr) Q3Object_Dispose(member);
        }
    }
    GroupMembers(const GroupMembers&) = delete;
    GroupMembers& operator=(const GroupMembers&) = delete;

    std::size_t size() const { return members_.size(); }
    TQ3Object operator[](std::size_t i) const { return members_.at(i); }
    TQ3ObjectType TypeAt(std::size_t i) const { return Q3Object_GetLeafType(members_.at(i)); }
    std::vector<TQ3ObjectType> Types() const {
        std::vector<TQ3ObjectType> types;
        for (TQ3Object member : members_) types.push_back(Q3Object_GetLeafType(member));
        return types;
    }
    std::size_t Count(TQ3ObjectType type) const {
        std::size_t n = 0;
        for (TQ3Object member : members_) n += Q3Object_GetLeafType(member) == type ? 1 : 0;
        return n;
    }

private:
    std::vector<TQ3Object> members_;
};

// The vertices of a line, polyline or polygon (empty for anything else).
inline std::vector<KVector3D> PointsOf(TQ3Object geometry) {
    std::vector<KVector3D> points;
    switch (Q3Object_GetLeafType(geometry)) {
    case kQ3GeometryTypeLine: {
        TQ3LineData data{};
        Q3Line_GetData(geometry, &data);
        for (const TQ3Vertex3D& v : data.vertices) points.emplace_back(v.point);
        Q3Line_EmptyData(&data);
        break;
    }
    case kQ3GeometryTypePolyLine: {
        TQ3PolyLineData data{};
        Q3PolyLine_GetData(geometry, &data);
        for (std::uint32_t i = 0; i < data.numVertices; ++i)
            points.emplace_back(data.vertices[i].point);
        Q3PolyLine_EmptyData(&data);
        break;
    }
    case kQ3GeometryTypePolygon: {
        TQ3PolygonData data{};
        Q3Polygon_GetData(geometry, &data);
        for (std::uint32_t i = 0; i < data.numVertices; ++i)
            points.emplace_back(data.vertices[i].point);
        Q3Polygon_EmptyData(&data);
        break;
    }
    default:
        break;
    }
    return points;
}

// The pick id of a pick-id style member.
inline std::uint32_t PickIdOf(TQ3Object style) {
    TQ3Uns32 id = 0;
    Q3PickIDStyle_Get(style, &id);
    return id;
}

// The diffuse colour of an attribute display group's set ((-1, -1, -1) without one).
inline TQ3ColorRGB DiffuseOf(const DAttributeSet& set) {
    TQ3ColorRGB colour{-1.0f, -1.0f, -1.0f};
    set.Get(kQ3AttributeTypeDiffuseColor, &colour);
    return colour;
}
