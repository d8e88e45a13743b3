// Box, cone and ellipsoid geometry: parametric solids kept as their frames.
#include "q3_geometry_record.h"

namespace {

// A frame: an origin and three axes, each finite.
bool gm_frame_ok(const TQ3Point3D &origin, const TQ3Vector3D &a, const TQ3Vector3D &b, const TQ3Vector3D &c) {
    return q3_finite(origin, a, b, c);
}

bool gm_uv_ok(float uMin, float uMax, float vMin, float vMax) {
    return uMin >= 0.0f && uMax <= 1.0f && uMin <= uMax && vMin >= 0.0f && vMax <= 1.0f && vMin <= vMax;
}

} // namespace

template <> struct Q3GeomTraits<TQ3BoxData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeBox;
    static constexpr TQ3AttributeSet TQ3BoxData::*slot = &TQ3BoxData::boxAttributeSet;
    static bool copy(const TQ3BoxData &src, TQ3BoxData &dst) {
        if (!gm_frame_ok(src.origin, src.orientation, src.majorAxis, src.minorAxis))
            return false;
        bool ok = true;
        dst.origin = src.origin;
        dst.orientation = src.orientation;
        dst.majorAxis = src.majorAxis;
        dst.minorAxis = src.minorAxis;
        dst.faceAttributeSet = gm_sets_in(src.faceAttributeSet, 6, &ok);
        if (ok)
            ok = gm_set_in(dst.boxAttributeSet, src.boxAttributeSet);
        if (!ok)
            empty(dst);
        return ok;
    }
    static void empty(TQ3BoxData &d) {
        gm_sets_out(d.faceAttributeSet, 6);
        q3_release(d.boxAttributeSet);
    }
};

template <> struct Q3GeomTraits<TQ3ConeData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeCone;
    static constexpr TQ3AttributeSet TQ3ConeData::*slot = &TQ3ConeData::coneAttributeSet;
    static bool copy(const TQ3ConeData &src, TQ3ConeData &dst) {
        if (!gm_frame_ok(src.origin, src.orientation, src.majorRadius, src.minorRadius) ||
            !gm_uv_ok(src.uMin, src.uMax, src.vMin, src.vMax))
            return false;
        dst = src;
        dst.interiorAttributeSet = dst.faceAttributeSet = dst.bottomAttributeSet = dst.coneAttributeSet = nullptr;
        if (gm_set_in(dst.interiorAttributeSet, src.interiorAttributeSet) && gm_set_in(dst.faceAttributeSet, src.faceAttributeSet) &&
            gm_set_in(dst.bottomAttributeSet, src.bottomAttributeSet) && gm_set_in(dst.coneAttributeSet, src.coneAttributeSet))
            return true;
        empty(dst);
        return false;
    }
    static void empty(TQ3ConeData &d) {
        q3_release(d.interiorAttributeSet);
        q3_release(d.faceAttributeSet);
        q3_release(d.bottomAttributeSet);
        q3_release(d.coneAttributeSet);
    }
};

template <> struct Q3GeomTraits<TQ3EllipsoidData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeEllipsoid;
    static constexpr TQ3AttributeSet TQ3EllipsoidData::*slot = &TQ3EllipsoidData::ellipsoidAttributeSet;
    static bool copy(const TQ3EllipsoidData &src, TQ3EllipsoidData &dst) {
        if (!gm_frame_ok(src.origin, src.orientation, src.majorRadius, src.minorRadius) ||
            !gm_uv_ok(src.uMin, src.uMax, src.vMin, src.vMax))
            return false;
        dst = src;
        dst.interiorAttributeSet = dst.ellipsoidAttributeSet = nullptr;
        if (gm_set_in(dst.interiorAttributeSet, src.interiorAttributeSet) && gm_set_in(dst.ellipsoidAttributeSet, src.ellipsoidAttributeSet))
            return true;
        empty(dst);
        return false;
    }
    static void empty(TQ3EllipsoidData &d) {
        q3_release(d.interiorAttributeSet);
        q3_release(d.ellipsoidAttributeSet);
    }
};

extern "C" {

Q3_GEOMETRY_ENTRIES(Q3Box, TQ3BoxData)
Q3_GEOMETRY_ENTRIES(Q3Cone, TQ3ConeData)
Q3_GEOMETRY_ENTRIES(Q3Ellipsoid, TQ3EllipsoidData)

} // extern "C"
