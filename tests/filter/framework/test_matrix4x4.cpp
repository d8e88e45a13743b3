// KMatrix4x4: products, rotations and inverses against hand-worked matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/KMatrix4x4.h"

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

KMatrix4x4 FromRows(const float (&rows)[4][4]) {
    KMatrix4x4 m;
    for (int r = 0; r < 4; ++r) m.SetRow(r, rows[r][0], rows[r][1], rows[r][2], rows[r][3]);
    return m;
}

void ExpectNear(const KMatrix4x4& actual, const float (&expected)[4][4], float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.Get(r, c), expected[r][c], tolerance) << "element [" << r << "][" << c << "]";
}

constexpr float kIdentityRows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// A general matrix with determinant -9 and a second one, and their product
// worked by hand: entry [i][j] = row i of A . column j of B.
constexpr float kA[4][4] = {{1, 2, 0, 1}, {0, 1, 3, 0}, {2, 0, 1, 0}, {4, 5, 6, 1}};
constexpr float kB[4][4] = {{2, 0, 1, 0}, {1, 3, 0, 0}, {0, 1, 2, 1}, {0, 0, 0, 1}};
constexpr float kAB[4][4] = {{4, 6, 1, 1}, {1, 6, 6, 3}, {4, 1, 4, 1}, {13, 21, 16, 7}};

}  // namespace

TEST(Matrix4x4, ConstantsAndDefault) {
    ExpectNear(KMatrix4x4(), kIdentityRows, 0);
    ExpectNear(kIdentityMatrix, kIdentityRows, 0);
    const float zero[4][4] = {};
    ExpectNear(kZeroMatrix, zero, 0);
    KMatrix4x4 m = FromRows(kA);
    m.SetIdentity();
    ExpectNear(m, kIdentityRows, 0);
}

TEST(Matrix4x4, StorageIsRowMajor) {
    const KMatrix4x4 m = FromRows(kA);
    const float* floats = &m.m[0][0];
    EXPECT_EQ(floats[1], 2.0f);   // [0][1]
    EXPECT_EQ(floats[6], 3.0f);   // [1][2]
    EXPECT_EQ(floats[13], 5.0f);  // [3][1]
}

TEST(Matrix4x4, ElementSetters) {
    KMatrix4x4 m;
    m.SetColumn(1, 1, 2, 3, 4);
    m.Set(0, 3, 9);
    const float afterColumn[4][4] = {{1, 1, 0, 9}, {0, 2, 0, 0}, {0, 3, 1, 0}, {0, 4, 0, 1}};
    ExpectNear(m, afterColumn, 0);

    KMatrix4x4 t;
    t.Set(0, 1, 8);  // off the diagonal: Scale must not touch it
    t.SetTranslation(1, 2, 3);
    t.Translate(10, 20, 30);
    t.Scale(2, 3, 4);
    const float afterMoves[4][4] = {{2, 8, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {11, 22, 33, 1}};
    ExpectNear(t, afterMoves, 0);

    KMatrix4x4 a, b, c;
    a.Assign(t);
    b.CopyFrom(t);
    c = t;
    ExpectNear(a, afterMoves, 0);
    ExpectNear(b, afterMoves, 0);
    ExpectNear(c, afterMoves, 0);
}

TEST(Matrix4x4, MultiplyIsRowTimesColumnAndAllowsAliasing) {
    const KMatrix4x4 a = FromRows(kA), b = FromRows(kB);
    KMatrix4x4 out;
    ExpectNear(a.Multiply(out, b), kAB, 0);

    KMatrix4x4 self = a;
    self.Multiply(self, b);
    ExpectNear(self, kAB, 0);

    KMatrix4x4 other = b;
    a.Multiply(other, other);
    ExpectNear(other, kAB, 0);

    KMatrix4x4 assigned = a;
    assigned *= b;
    ExpectNear(assigned, kAB, 0);
}

TEST(Matrix4x4, VectorProductsOnEitherSide) {
    const KMatrix4x4 a = FromRows(kA);
    const tuple_3d v(1, 2, 3, 1);
    // Row vector: v . column j.
    const tuple_3d left = v * a;
    EXPECT_EQ(left.x, 11);
    EXPECT_EQ(left.y, 9);
    EXPECT_EQ(left.z, 15);
    EXPECT_EQ(left.w, 2);
    // Column vector: row i . v.
    const tuple_3d right = a * v;
    EXPECT_EQ(right.x, 6);
    EXPECT_EQ(right.y, 11);
    EXPECT_EQ(right.z, 5);
    EXPECT_EQ(right.w, 33);
}

TEST(Matrix4x4, QuarterTurnsAboutEachAxisAreCounterClockwise) {
    struct Case {
        int axis;
        tuple_3d from, to;
    };
    // Seen from the axis's positive end: X takes y to z, Y takes z to x, Z takes x to y.
    const Case cases[] = {
        {0, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {0, {0, 0, 1, 1}, {0, -1, 0, 1}},
        {1, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {1, {1, 0, 0, 1}, {0, 0, -1, 1}},
        {2, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {2, {0, 1, 0, 1}, {-1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        KMatrix4x4 r;
        r.SetAxisRotation(c.axis, kHalfPi);
        const tuple_3d moved = c.from * r;
        EXPECT_NEAR(moved.x, c.to.x, 1e-6);
        EXPECT_NEAR(moved.y, c.to.y, 1e-6);
        EXPECT_NEAR(moved.z, c.to.z, 1e-6);
        EXPECT_EQ(moved.w, 1.0f);
    }
}

TEST(Matrix4x4, AnUnknownAxisLeavesOnlyTheCorner) {
    KMatrix4x4 m = FromRows(kA);
    m.SetAxisRotation(3, 1.0f);
    const float corner[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    ExpectNear(m, corner, 0);
}

TEST(Matrix4x4, SetRotationTurnsAboutXThenYThenZ) {
    KMatrix4x4 m = FromRows(kA);
    m.SetRotation(0, 0, 0);
    ExpectNear(m, kIdentityRows, 0);

    // Quarter turns on all three axes, followed by hand: x -> (X) x -> (Y) -z
    // -> (Z) -z; y -> z -> x -> y; z -> -y -> -y -> x. The rows of the matrix
    // are the images of the axes. The reverse order would take x to z.
    m.SetRotation(kHalfPi, kHalfPi, kHalfPi);
    const float quarterTurns[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    ExpectNear(m, quarterTurns, 1e-6f);

    // General angles: Rx(a) x Ry(b) multiplied out symbolically.
    const float a = 0.3f, b = 0.7f;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const float xThenY[4][4] = {
        {cb, 0, -sb, 0}, {sa * sb, ca, sa * cb, 0}, {ca * sb, -sa, ca * cb, 0}, {0, 0, 0, 1}};
    m.SetRotation(a, b, 0);
    ExpectNear(m, xThenY, 1e-6f);

    // A zero angle contributes nothing: a lone Y angle is exactly that axis's rotation.
    KMatrix4x4 onlyY;
    onlyY.SetAxisRotation(1, b);
    m.SetRotation(0, b, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.Get(r, c), onlyY.Get(r, c));
}

TEST(Matrix4x4, DeterminantByCofactors) {
    EXPECT_FLOAT_EQ(FromRows(kA).Determinant(), -9.0f);
    // B expanded along row 0: 2 * 6 + 1 * 1.
    EXPECT_FLOAT_EQ(FromRows(kB).Determinant(), 13.0f);
    // Cofactor(0, 1) of A: minus the minor of rows 1-3, columns 0, 2, 3:
    // |0 3 0; 2 1 0; 4 6 1| = -6, so the cofactor is 6.
    EXPECT_FLOAT_EQ(FromRows(kA).Cofactor(0, 1), 6.0f);
}

TEST(Matrix4x4, InverseOfScaleAndTranslation) {
    // p' = p S + t, so p = p' S^-1 - t S^-1.
    KMatrix4x4 m;
    m.Scale(2, 4, 5);
    m.SetTranslation(1, 2, 3);
    KMatrix4x4 inverse;
    m.GetInverse(inverse);
    const float expected[4][4] = {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.2f, 0}, {-0.5f, -0.5f, -0.6f, 1}};
    ExpectNear(inverse, expected, 1e-6f);
}

TEST(Matrix4x4, ARotationsInverseIsItsTranspose) {
    KMatrix4x4 r;
    r.SetRotation(0.4f, -1.1f, 2.5f);
    KMatrix4x4 inverse = r;
    inverse.Invert();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(inverse.Get(i, j), r.Get(j, i), 1e-6);
}

TEST(Matrix4x4, AMatrixTimesItsInverseIsTheIdentity) {
    for (const auto* rows : {&kA, &kB}) {
        const KMatrix4x4 m = FromRows(*rows);
        KMatrix4x4 inverse;
        m.GetInverse(inverse);
        KMatrix4x4 product;
        ExpectNear(m.Multiply(product, inverse), kIdentityRows, 1e-5f);
        ExpectNear(inverse.Multiply(product, m), kIdentityRows, 1e-5f);
        // The output may be the matrix itself.
        KMatrix4x4 self = m;
        self.GetInverse(self);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(self.Get(r, c), inverse.Get(r, c));
    }
}

TEST(Matrix4x4, ASingularMatrixInvertsToNonFiniteElements) {
    // A zero scale on one axis: the determinant is 0 and nothing is guarded.
    KMatrix4x4 flat;
    flat.Scale(1, 0, 1);
    EXPECT_EQ(flat.Determinant(), 0.0f);
    EXPECT_TRUE(flat.IsFinite());
    flat.Invert();
    EXPECT_FALSE(flat.IsFinite());
}
