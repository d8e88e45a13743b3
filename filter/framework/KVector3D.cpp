/*
 * Does the component arithmetic behind the three classes. Operations with an out parameter store
 * into it and return it, and the by-value forms delegate to them with a local. Sums, differences,
 * scalings and cross products read only x, y and z, so points whose w is not 1 need homogenizing
 * beforehand.
 */
#include "framework/KVector3D.h"

#include <cmath>

#include "framework/KMatrix4x4.h"

tuple_3d& tuple_3d::Set(float ax, float ay, float az, float aw) {
    x = ax;
    y = ay;
    z = az;
    w = aw;
    return *this;
}

tuple_3d& tuple_3d::SetHomogenized(float ax, float ay, float az, float aw) {
    Set(ax, ay, az, aw);
    // The test is exact: (2, 4, 6, 2) becomes (1, 2, 3, 1). A w of 0 is divided by too, leaving
    // infinities, or NaN for a zero component.
    if (w != 1.0f) {
        x /= w;
        y /= w;
        z /= w;
        w = 1.0f;
    }
    return *this;
}

tuple_3d& tuple_3d::SetHomogenizedFrom(const tuple_3d& other) {
    // The components travel by value, so other may be this tuple.
    return SetHomogenized(other.x, other.y, other.z, other.w);
}

tuple_3d tuple_3d::operator-(const tuple_3d& other) const {
    return tuple_3d(x - other.x, y - other.y, z - other.z, 1.0f);
}

float tuple_3d::Dot4(const tuple_3d& other) const {
    return x * other.x + y * other.y + z * other.z + w * other.w;
}

// A NaN component makes this false, yet does not by itself make operator!= true, so neither
// operator can stand in for the negation of the other.
bool tuple_3d::operator==(const tuple_3d& other) const {
    return std::fabs(x - other.x) < kTupleTolerance && std::fabs(y - other.y) < kTupleTolerance &&
           std::fabs(z - other.z) < kTupleTolerance && std::fabs(w - other.w) < kTupleTolerance;
}

bool tuple_3d::operator!=(const tuple_3d& other) const {
    return std::fabs(x - other.x) > kTupleTolerance || std::fabs(y - other.y) > kTupleTolerance ||
           std::fabs(z - other.z) > kTupleTolerance || std::fabs(w - other.w) > kTupleTolerance;
}

vector_3d vector_3d::operator+(const tuple_3d& other) const {
    return vector_3d(x + other.x, y + other.y, z + other.z, 1.0f);
}

vector_3d vector_3d::operator-(const tuple_3d& other) const {
    return vector_3d(x - other.x, y - other.y, z - other.z, 1.0f);
}

vector_3d& vector_3d::SumHomogenized(vector_3d& out, const tuple_3d& other) const {
    out.SetHomogenized(x + other.x, y + other.y, z + other.z, 1.0f);
    return out;
}

vector_3d& vector_3d::operator+=(const tuple_3d& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

vector_3d& vector_3d::operator-=(const tuple_3d& other) {
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

// The products are computed before Set stores any of them, so out may be this vector; Divided and
// Negate work the same way.
vector_3d& vector_3d::Scaled(vector_3d& out, float s) const {
    out.Set(x * s, y * s, z * s, 1.0f);
    return out;
}

vector_3d& vector_3d::Divided(vector_3d& out, float s) const {
    out.Set(x / s, y / s, z / s, 1.0f);
    return out;
}

vector_3d& vector_3d::Negate(vector_3d& out) const {
    out.Set(-x, -y, -z, 1.0f);
    return out;
}

vector_3d& vector_3d::Cross(vector_3d& out, const tuple_3d& o) const {
    // Computed before storing, so out may be this vector or the other one.
    const float cx = y * o.z - z * o.y;
    // The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and
    // swapped it gives (0, 0, -1).
    const float cy = z * o.x - x * o.z;
    const float cz = x * o.y - y * o.x;
    out.Set(cx, cy, cz, 1.0f);
    return out;
}

vector_3d vector_3d::Scaled(float s) const {
    vector_3d out;
    // The call returns a reference to the local, and the by-value return type copies it before the
    // local dies.
    return Scaled(out, s);
}

vector_3d vector_3d::Divided(float s) const {
    vector_3d out;
    return Divided(out, s);
}

vector_3d vector_3d::Negate() const {
    vector_3d out;
    return Negate(out);
}

vector_3d vector_3d::Cross(const tuple_3d& other) const {
    vector_3d out;
    return Cross(out, other);
}

float vector_3d::Dot(const tuple_3d& other) const {
    return x * other.x + y * other.y + z * other.z;
}

float vector_3d::Length() const {
    return std::sqrt(Dot(*this));
}

vector_3d& vector_3d::Normalize() {
    // Taken once, before x changes: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    const float length = Length();
    x /= length;
    y /= length;
    z /= length;
    return *this;
}

int vector_3d::MaxAxis() const {
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int best = 0;
    float bestValue = ax;
    if (ay > bestValue) {
        best = 1;
        bestValue = ay;
    }
    if (az > bestValue) best = 2;
    return best;
}

int vector_3d::MinAxis() const {
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int best = 0;
    float bestValue = ax;
    // Where MaxAxis tests strictly, this accepts equality. For (1, 1, 1) MaxAxis gives 0 and this
    // gives 2, so without NaNs the two indices differ even for a zero vector.
    if (ay <= bestValue) {
        best = 1;
        bestValue = ay;
    }
    if (az <= bestValue) best = 2;
    return best;
}

KVector3D& KVector3D::Set(float ax, float ay, float az, float aw) {
    tuple_3d::Set(ax, ay, az, aw);
    return *this;
}

KVector3D& KVector3D::Homogenize() {
    if (w != 1.0f) {
        // One rounded reciprocal serves all three, where SetHomogenized divides each time, so the
        // last bits of the two results can differ.
        const float f = 1.0f / w;
        x *= f;
        y *= f;
        z *= f;
        w = 1.0f;
    }
    return *this;
}

KVector3D& KVector3D::operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

KVector3D& KVector3D::operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

KVector3D& KVector3D::Transform(const KMatrix4x4& m) {
    // The product is complete before any component is overwritten. The resulting w is kept, so
    // call Homogenize afterwards if the matrix can change it.
    const tuple_3d moved = *this * m;
    tuple_3d::Set(moved.x, moved.y, moved.z, moved.w);
    return *this;
}

bool KVector3D::IsZero() const {
    // Exact, unlike operator==: a component of 1e-6 is not zero here.
    return x == 0.0f && y == 0.0f && z == 0.0f;
}
