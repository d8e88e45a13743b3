/*
 * Does the arithmetic of 4x4 matrices applied to row vectors. Products and inverses are built in a
 * temporary and copied out at the end, which is what lets the destination be an operand. Rotations
 * are composed from single-axis matrices, and the inverse rests on Cofactor, as the determinant
 * does.
 */
#include "framework/KMatrix4x4.h"

#include <cmath>
#include <cstring>

void KMatrix4x4::SetIdentity() {
    *this = kIdentityMatrix;
}

void KMatrix4x4::SetRow(int row, float a, float b, float c, float d) {
    m[row][0] = a;
    m[row][1] = b;
    m[row][2] = c;
    m[row][3] = d;
}

void KMatrix4x4::SetColumn(int col, float a, float b, float c, float d) {
    m[0][col] = a;
    m[1][col] = b;
    m[2][col] = c;
    m[3][col] = d;
}

void KMatrix4x4::SetTranslation(float x, float y, float z) {
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
}

// Equals multiplying by a translation on the right as long as column 3 is 0, 0, 0, 1.
void KMatrix4x4::Translate(float dx, float dy, float dz) {
    m[3][0] += dx;
    m[3][1] += dy;
    m[3][2] += dz;
}

// Matches a scaling applied before this matrix while the off-diagonal elements of the upper 3x3
// are zero. Row 3 is untouched, so a translation of 5 stays 5 under a scale of 2.
void KMatrix4x4::Scale(float sx, float sy, float sz) {
    m[0][0] *= sx;
    m[1][1] *= sy;
    m[2][2] *= sz;
}

KMatrix4x4& KMatrix4x4::Multiply(KMatrix4x4& out, const KMatrix4x4& other) const {
    // Each entry is the row's Dot4 with the column, summed in its order,
    // written out so that no tuple is made for it.
    float product[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            product[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] +
                            m[i][2] * other.m[2][j] + m[i][3] * other.m[3][j];
    // Copied only once all sixteen sums are done; writing directly would feed new elements into
    // later sums when out is an operand.
    std::memcpy(out.m, product, sizeof product);
    return out;
}

KMatrix4x4& KMatrix4x4::operator*=(const KMatrix4x4& other) {
    return Multiply(*this, other);
}

// Overwrites the whole matrix. For axis 2 and a quarter turn, c is about 0 and s is 1, so the
// point (1, 0, 0) goes to (0, 1, 0).
void KMatrix4x4::SetAxisRotation(int axis, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    *this = kZeroMatrix;
    switch (axis) {
    case 0:
        m[0][0] = 1.0f;
        m[1][1] = c;
        m[1][2] = s;
        m[2][1] = -s;
        m[2][2] = c;
        break;
    case 1:
        m[0][0] = c;
        m[0][2] = -s;
        m[1][1] = 1.0f;
        m[2][0] = s;
        m[2][2] = c;
        break;
    case 2:
        m[0][0] = c;
        m[0][1] = s;
        m[1][0] = -s;
        m[1][1] = c;
        m[2][2] = 1.0f;
        break;
    default:
        break;
    }
    m[3][3] = 1.0f;
}

void KMatrix4x4::SetRotation(float ax, float ay, float az) {
    SetIdentity();
    // The X turn may overwrite the matrix because it is still the identity; the later turns are
    // multiplied on the right to act after it.
    if (ax != 0.0f) SetAxisRotation(0, ax);
    if (ay != 0.0f) {
        KMatrix4x4 turn;
        turn.SetAxisRotation(1, ay);
        *this *= turn;
    }
    if (az != 0.0f) {
        KMatrix4x4 turn;
        turn.SetAxisRotation(2, az);
        *this *= turn;
    }
}

float KMatrix4x4::Cofactor(int row, int col) const {
    int r[3], c[3];
    // Collects the three indices left after dropping the given one: row 0 leaves 1, 2, 3. For (0,
    // 1) the index sum is odd, so the minor is negated.
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != row) r[n++] = i;
    for (int j = 0, n = 0; j < 4; ++j)
        if (j != col) c[n++] = j;
    const float minor =
        m[r[0]][c[0]] * (m[r[1]][c[1]] * m[r[2]][c[2]] - m[r[1]][c[2]] * m[r[2]][c[1]]) -
        m[r[0]][c[1]] * (m[r[1]][c[0]] * m[r[2]][c[2]] - m[r[1]][c[2]] * m[r[2]][c[0]]) +
        m[r[0]][c[2]] * (m[r[1]][c[0]] * m[r[2]][c[1]] - m[r[1]][c[1]] * m[r[2]][c[0]]);
    return ((row + col) % 2 != 0) ? -minor : minor;
}

float KMatrix4x4::Determinant() const {
    float determinant = 0.0f;
    for (int j = 0; j < 4; ++j) determinant += Cofactor(0, j) * m[0][j];
    return determinant;
}

KMatrix4x4& KMatrix4x4::GetInverse(KMatrix4x4& out) const {
    const float d = Determinant();
    KMatrix4x4 inverse(0.0f);
    // Indices are swapped on writing to transpose the cofactors. For the diagonal 2, 1, 1, 1 the
    // determinant is 2 and the first cofactor 1, giving 0.5.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) inverse.m[c][r] = Cofactor(r, c) / d;
    out = inverse;
    return out;
}

void KMatrix4x4::Invert() {
    GetInverse(*this);
}

bool KMatrix4x4::IsFinite() const {
    for (const auto& row : m)
        for (float e : row)
            if (!std::isfinite(e)) return false;
    return true;
}

// The fourth component decides whether translation counts: with a translation of 5 along x, (1, 2,
// 3, 1) becomes (6, 2, 3, 1), while a fourth component of 0 leaves it out.
tuple_3d operator*(const tuple_3d& v, const KMatrix4x4& m) {
    return tuple_3d(v.Dot4(m.Column(0)), v.Dot4(m.Column(1)), v.Dot4(m.Column(2)), v.Dot4(m.Column(3)));
}

tuple_3d operator*(const KMatrix4x4& m, const tuple_3d& v) {
    return tuple_3d(m.Row(0).Dot4(v), m.Row(1).Dot4(v), m.Row(2).Dot4(v), m.Row(3).Dot4(v));
}
