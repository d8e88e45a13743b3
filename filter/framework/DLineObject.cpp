/*
 * Builds a line from two points and an optional colour, and later moves its ends in place. Both
 * constructors end in Make, and SetEnds edits a copy of the line's data and writes it back.
 */
#include "framework/DLineObject.h"

#include "framework/DScopedReference.h"

namespace {

TQ3Point3D PointOf(const KVector3D& v) {
    return {v.x, v.y, v.z};
}

} // namespace

DLineObject::DLineObject(const TQ3Point3D* from, const TQ3Point3D* to, float r, float g, float b) {
    CheckNil(from);
    CheckNil(to);
    Make(*from, *to, r, g, b);
}

DLineObject::DLineObject(const KVector3D& from, const KVector3D& to, float r, float g, float b) {
    Make(PointOf(from), PointOf(to), r, g, b);
}

void DLineObject::Make(const TQ3Point3D& from, const TQ3Point3D& to, float r, float g, float b) {
    DScopedReference colour;
    // Red 0 still counts as a colour; a value below 0 skips making the set.
    if (r >= 0.0f) {
        *colour.Out() = Q3AttributeSet_New();
        CheckNil(colour.Get());
        const TQ3ColorRGB diffuse{r, g, b};
        Q3AttributeSet_Add(colour.Get(), kQ3AttributeTypeDiffuseColor, &diffuse);
    }
    TQ3LineData data{};
    data.vertices[0] = {from, nullptr};
    data.vertices[1] = {to, nullptr};
    data.lineAttributeSet = colour.Get();
    Adopt(Q3Line_New(&data));
    CheckNil(fGeometry);
}

void DLineObject::SetEnds(KVector3D from, KVector3D to) {
    TQ3LineData data{};
    CheckStatus(Q3Line_GetData(fGeometry, &data));
    data.vertices[0].point = PointOf(from);
    data.vertices[1].point = PointOf(to);
    const TQ3Status status = Q3Line_SetData(fGeometry, &data);
    // GetData handed out references to the attribute sets, so they are released before the status
    // is checked; a throw first would leak them.
    Q3Line_EmptyData(&data);
    CheckStatus(status);
}
