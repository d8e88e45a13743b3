// Homogeneous points and vectors of the filter: tuple_3d, vector_3d, KVector3D.
//
// Points are row vectors (x, y, z, w) multiplied on the left of a matrix. The
// three classes share one layout of four floats: tuple_3d is the bare record
// (used for curve samples and inside lists), vector_3d adds the 3-component
// vector operations, and KVector3D puts a virtual table in front of the floats.
//
// Results of the vector operations are points (w = 1); in-place operations
// leave w alone. Comparisons use a fixed tolerance of 1e-5 with strict tests on
// both sides, so a difference of exactly 1e-5 is neither equal nor unequal.
//
// The tuple's copy constructor is a plain copy: homogenizing in a copy
// constructor would make results depend on whether the compiler elides a copy.
// SetHomogenizedFrom is the homogenizing copy.
#pragma once

#include <concepts>
#include <type_traits>

class KMatrix4x4;
struct tuple_3d;

// Any point record with float x, y, z members that is not one of ours: the 3D
// system's TQ3Point3D, without this header depending on the 3D system.
template <class P>
concept Point3DRecord = !std::is_base_of_v<tuple_3d, P> && requires(P p) {
    { p.x } -> std::convertible_to<float>;
    { p.y } -> std::convertible_to<float>;
    { p.z } -> std::convertible_to<float>;
};

// The tolerance of tuple_3d::operator== and operator!=.
inline constexpr float kTupleTolerance = 1e-5f;

struct tuple_3d {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr tuple_3d() = default;
    constexpr tuple_3d(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    tuple_3d& Set(float ax, float ay, float az, float aw);

    // (p.x, p.y, p.z, 1).
    template <Point3DRecord P>
    tuple_3d& SetFromPoint(const P* p) {
        return Set(p->x, p->y, p->z, 1.0f);
    }

    // Stores the four values, then divides x, y, z by w and sets w = 1 unless
    // w is exactly 1.
    tuple_3d& SetHomogenized(float ax, float ay, float az, float aw);
    // The other tuple homogenized: a plain copy when its w is exactly 1.
    tuple_3d& SetHomogenizedFrom(const tuple_3d& other);

    // (x - ox, y - oy, z - oz, 1).
    tuple_3d operator-(const tuple_3d& other) const;

    // The four-component dot product.
    float Dot4(const tuple_3d& other) const;

    // True when all four components differ by less than the tolerance.
    bool operator==(const tuple_3d& other) const;
    // True when some component differs by more than the tolerance.
    bool operator!=(const tuple_3d& other) const;
};

struct vector_3d : tuple_3d {
    using tuple_3d::tuple_3d;
    constexpr vector_3d() = default;
    constexpr vector_3d(const tuple_3d& t) : tuple_3d(t) {}

    // Sums and differences of the x, y, z parts, as points (w = 1).
    vector_3d operator+(const tuple_3d& other) const;
    vector_3d operator-(const tuple_3d& other) const;
    // The sum stored through SetHomogenized with w = 1.
    vector_3d& SumHomogenized(vector_3d& out, const tuple_3d& other) const;

    // In place on x, y, z; w unchanged.
    vector_3d& operator+=(const tuple_3d& other);
    vector_3d& operator-=(const tuple_3d& other);

    // Results with w = 1, stored in out and returned.
    vector_3d& Scaled(vector_3d& out, float s) const;
    vector_3d& Divided(vector_3d& out, float s) const;
    vector_3d& Negate(vector_3d& out) const;
    vector_3d& Cross(vector_3d& out, const tuple_3d& other) const;
    // The same, by value.
    vector_3d Scaled(float s) const;
    vector_3d Divided(float s) const;
    vector_3d Negate() const;
    vector_3d Cross(const tuple_3d& other) const;

    // x*ox + y*oy + z*oz.
    float Dot(const tuple_3d& other) const;
    // The square root of Dot with itself.
    float Length() const;
    // Divides x, y, z by the length (a zero vector gives NaNs); w unchanged.
    vector_3d& Normalize();

    // Index (0, 1, 2) of the largest absolute component; ties keep the earlier.
    int MaxAxis() const;
    // Index of the smallest absolute component; ties go to the later.
    int MinAxis() const;
};

// Four floats and nothing else: lists and curve samples rely on it.
static_assert(sizeof(tuple_3d) == 16 && sizeof(vector_3d) == 16);

class KVector3D : public vector_3d {
public:
    // The point (0, 0, 0, 1).
    KVector3D() = default;
    KVector3D(float ax, float ay, float az) : vector_3d(ax, ay, az, 1.0f) {}
    KVector3D(float ax, float ay, float az, float aw) : vector_3d(ax, ay, az, aw) {}
    KVector3D(const KVector3D&) = default;
    KVector3D(const vector_3d& v) : vector_3d(v) {}
    KVector3D(const tuple_3d& t) : vector_3d(t) {}
    // (p.x, p.y, p.z, 1) from a 3D system point.
    template <Point3DRecord P>
    KVector3D(const P& p) : vector_3d(p.x, p.y, p.z, 1.0f) {}
    KVector3D& operator=(const KVector3D&) = default;
    virtual ~KVector3D() = default;

    KVector3D& Set(float ax, float ay, float az, float aw);

    // When w != 1: x, y, z times the float 1/w, w = 1.
    KVector3D& Homogenize();
    // x, y, z scaled; w unchanged.
    KVector3D& operator*=(float s);
    KVector3D& operator/=(float s);
    // In place: the row vector (x, y, z, w) times m, without homogenizing.
    KVector3D& Transform(const KMatrix4x4& m);
    // True when x, y and z are all 0 (w ignored).
    bool IsZero() const;
};

// Sets the three floats of a 3D system point.
template <Point3DRecord P>
void SetPoint3D(P* p, float x, float y, float z) {
    p->x = x;
    p->y = y;
    p->z = z;
}
