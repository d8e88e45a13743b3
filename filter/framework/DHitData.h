// DHitData: one hit of a pick, read by DPickObject::GetHit. A new record is
// all zero (no object, no path, distance 0, a zero matrix, pick identifier
// 0), and a hit that delivers nothing leaves it so. The record owns what it
// was given: the hit object's reference and, when it filled one, the hit path,
// which it empties when it goes or is cleared.
#pragma once

#include <cstdint>

#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"
#include "qd3d.h"

class DHitData {
public:
    DHitData() = default;
    virtual ~DHitData();
    DHitData(const DHitData&) = delete;
    DHitData& operator=(const DHitData&) = delete;

    // Back to a new record: the object and an owned path are let go.
    void Clear();

    TQ3Object GetObject() const { return fObject; }
    TQ3GroupObject GetPathRootGroup() const { return fPath.rootGroup; }
    std::uint32_t GetPathDepth() const { return fPath.depth; }
    // Entry i of the path (null beyond its depth).
    TQ3GroupPosition GetPathPosition(std::uint32_t i) const;
    float GetDistance() const { return fDistance; }
    std::uint32_t GetPickID() const { return fPickID; }
    TQ3PickDetail GetValidMask() const { return fValidMask; }
    // (x, y, z, 1).
    void GetXYZ(KVector3D& out) const;
    void GetLocalToWorldMatrix(KMatrix4x4& out) const;

private:
    friend class DPickObject;

    TQ3PickDetail fValidMask = 0;
    TQ3Object fObject = nullptr;
    TQ3HitPath fPath{};
    TQ3Point3D fXYZ{};
    float fDistance = 0.0f;
    TQ3Matrix4x4 fLocalToWorld{};
    std::uint32_t fPickID = 0;
    bool fPathOwned = false;
};
