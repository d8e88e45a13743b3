// KMatrix4x4: the filter's 4x4 float matrix.
//
// Row-major (element [r][c] is float 4r + c), the same memory layout and
// convention as the 3D system's matrices, so the filter copies 16 floats
// between them. Points are row vectors multiplied on the left (p' = p x M), so
// translations sit in row 3 and M1 x M2 applies M1 first.
//
// The inverse is the transposed cofactor matrix over the determinant, with no
// test for a zero determinant: a singular matrix inverts to non-finite
// elements, which callers that can meet one test with IsFinite.
#pragma once

#include "framework/KVector3D.h"

class KMatrix4x4 {
public:
    float m[4][4];

    // The identity.
    constexpr KMatrix4x4()
        : m{{1.0f, 0.0f, 0.0f, 0.0f},
            {0.0f, 1.0f, 0.0f, 0.0f},
            {0.0f, 0.0f, 1.0f, 0.0f},
            {0.0f, 0.0f, 0.0f, 1.0f}} {}
    // Every element the same value (kZeroMatrix).
    constexpr explicit KMatrix4x4(float every)
        : m{{every, every, every, every},
            {every, every, every, every},
            {every, every, every, every},
            {every, every, every, every}} {}
    constexpr KMatrix4x4(const KMatrix4x4&) = default;
    constexpr KMatrix4x4& operator=(const KMatrix4x4&) = default;

    void Assign(const KMatrix4x4& other) { *this = other; }
    void CopyFrom(const KMatrix4x4& other) { *this = other; }
    void SetIdentity();

    float Get(int row, int col) const { return m[row][col]; }
    void Set(int row, int col, float value) { m[row][col] = value; }
    void SetRow(int row, float a, float b, float c, float d);
    void SetColumn(int col, float a, float b, float c, float d);

    // Row 3, elements 0 to 2, set / increased.
    void SetTranslation(float x, float y, float z);
    void Translate(float dx, float dy, float dz);
    // Multiplies the three diagonal elements [0][0], [1][1], [2][2].
    void Scale(float sx, float sy, float sz);

    // out = this x other; out may be either operand.
    KMatrix4x4& Multiply(KMatrix4x4& out, const KMatrix4x4& other) const;
    // this = this x other.
    KMatrix4x4& operator*=(const KMatrix4x4& other);

    // Rotation by angle radians about axis 0 (X), 1 (Y) or 2 (Z),
    // counter-clockwise seen from the axis's positive end. Another axis code
    // gives a matrix that is zero except [3][3] = 1.
    void SetAxisRotation(int axis, float angle);
    // Rx x Ry x Rz: a point turns about X first, then Y, then Z. A zero angle
    // contributes nothing.
    void SetRotation(float ax, float ay, float az);

    // Signed 3x3 minor of the element at (row, col).
    float Cofactor(int row, int col) const;
    // Cofactor expansion along row 0.
    float Determinant() const;
    // out = the inverse; out may be this matrix.
    KMatrix4x4& GetInverse(KMatrix4x4& out) const;
    void Invert();

    // True when every element is finite.
    bool IsFinite() const;

    tuple_3d Row(int row) const { return tuple_3d(m[row][0], m[row][1], m[row][2], m[row][3]); }
    tuple_3d Column(int col) const { return tuple_3d(m[0][col], m[1][col], m[2][col], m[3][col]); }
};

// Sixteen floats, row-major, nothing else.
static_assert(sizeof(KMatrix4x4) == 64);

inline constexpr KMatrix4x4 kIdentityMatrix{};
inline constexpr KMatrix4x4 kZeroMatrix{0.0f};

// The row vector v times m: component j is v . column j.
tuple_3d operator*(const tuple_3d& v, const KMatrix4x4& m);
// m times the column vector v: component i is row i . v.
tuple_3d operator*(const KMatrix4x4& m, const tuple_3d& v);
