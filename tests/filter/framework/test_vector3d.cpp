// tuple_3d, vector_3d and KVector3D: arithmetic against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"

namespace {

// Compares with EXPECT_EQ and no tolerance, so callers must choose inputs whose results are exact
// in float, such as small integers and halves. Taking the base type by reference lets vector_3d
// and KVector3D results go through the same check.
void ExpectExactly(const tuple_3d& t, float x, float y, float z, float w) {
    EXPECT_EQ(t.x, x);
    EXPECT_EQ(t.y, y);
    EXPECT_EQ(t.z, z);
    EXPECT_EQ(t.w, w);
}

// A point record shaped like the 3D system's TQ3Point3D.
struct PointRecord {
    // There is no w here, so a conversion from this record has to supply one.
    float x, y, z;
};

}  // namespace

TEST(Vector3D, DefaultsAreTheOrigin) {
    KVector3D v;
    ExpectExactly(v, 0, 0, 0, 1);
    ExpectExactly(KVector3D(1, 2, 3), 1, 2, 3, 1);
    // An array can only be filled by the default constructor, so this shows that each element gets
    // w = 1 without arguments.
    KVector3D* array = new KVector3D[3];
    for (int i = 0; i < 3; ++i) ExpectExactly(array[i], 0, 0, 0, 1);
    delete[] array;
}

TEST(Vector3D, FloatsFollowTheVirtualTablePointer) {
    KVector3D v;
    // The expected offset is the size of one pointer, 8 in a 64-bit build and 4 in a 32-bit one. A
    // second base with virtual functions or a field placed before x would shift the floats and
    // fail here.
    const auto offset = reinterpret_cast<const char*>(&v.x) - reinterpret_cast<const char*>(&v);
    EXPECT_EQ(offset, static_cast<std::ptrdiff_t>(sizeof(void*)));
}

TEST(Vector3D, PointRecordsGiveWOne) {
    const PointRecord p{4, 5, 6};
    ExpectExactly(KVector3D(p), 4, 5, 6, 1);
    // Starts with nines so that a component the call leaves alone would show; w has to change from
    // 9 to 1.
    tuple_3d t(9, 9, 9, 9);
    ExpectExactly(t.SetFromPoint(&p), 4, 5, 6, 1);
    PointRecord q{};
    SetPoint3D(&q, 7, 8, 9);
    EXPECT_EQ(q.x, 7);
    EXPECT_EQ(q.y, 8);
    EXPECT_EQ(q.z, 9);
}

TEST(Vector3D, CopiesKeepAllFourComponents) {
    // w is 2 so that a copy which reset w to 1, or divided by it and gave (1, 2, 3, 1), would be
    // noticed.
    const KVector3D v(2, 4, 6, 2);
    ExpectExactly(KVector3D(v), 2, 4, 6, 2);
    const vector_3d plain(2, 4, 6, 2);
    ExpectExactly(KVector3D(plain), 2, 4, 6, 2);
    tuple_3d t;
    t = v;
    ExpectExactly(t, 2, 4, 6, 2);
    const tuple_3d copied(t);
    ExpectExactly(copied, 2, 4, 6, 2);
}

TEST(Vector3D, HomogenizingDividesByW) {
    struct Case {
        float x, y, z, w;
        float ex, ey, ez;
    };
    const Case cases[] = {
        {2, 4, 6, 2, 1, 2, 3},
        {1, 2, 3, 1, 1, 2, 3},
        {-3, 6, 9, -3, 1, -2, -3},
        {1, 1, 1, 0.5f, 2, 2, 2},
    };
    // The three routes, in place, from four numbers and from another tuple, must agree. With w =
    // -3 the signs turn: (-3, 6, 9) gives (1, -2, -3). With w = 0.5 the division doubles.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        KVector3D v(c.x, c.y, c.z, c.w);
        ExpectExactly(v.Homogenize(), c.ex, c.ey, c.ez, 1);
        tuple_3d t;
        ExpectExactly(t.SetHomogenized(c.x, c.y, c.z, c.w), c.ex, c.ey, c.ez, 1);
        tuple_3d u;
        ExpectExactly(u.SetHomogenizedFrom(tuple_3d(c.x, c.y, c.z, c.w)), c.ex, c.ey, c.ez, 1);
    }
}

TEST(Vector3D, ComparisonsAreStrictOnBothSidesOfTheTolerance) {
    struct Case {
        float difference;
        bool equal;
        bool unequal;
    };
    // At exactly the tolerance neither comparison holds.
    const Case cases[] = {
        {0.0f, true, false},
        {0.000009f, true, false},
        {1e-5f, false, false},
        {0.000011f, false, true},
        {-0.000011f, false, true},
        {1.0f, false, true},
    };
    for (const Case& c : cases) {
        // Puts the difference into one component at a time, w included. Equality therefore needs
        // all four within the tolerance, while a single component beyond it is enough for
        // inequality. The base is zero so that subtracting adds no rounding to the borderline
        // value.
        for (int component = 0; component < 4; ++component) {
            SCOPED_TRACE(testing::Message() << "difference " << c.difference << " in " << component);
            const tuple_3d base(0, 0, 0, 0);
            float d[4] = {0, 0, 0, 0};
            d[component] = c.difference;
            const tuple_3d other(d[0], d[1], d[2], d[3]);
            EXPECT_EQ(base == other, c.equal);
            EXPECT_EQ(base != other, c.unequal);
        }
    }
}

TEST(Vector3D, ResultsArePointsAndInPlaceOperationsKeepW) {
    // The two w values, 0 and 7, differ from the expected 1, so a result that copied or added them
    // would fail.
    const vector_3d a(1, 2, 3, 0);
    const vector_3d b(4, 5, 6, 7);
    ExpectExactly(a + b, 5, 7, 9, 1);
    ExpectExactly(a - b, -3, -3, -3, 1);
    // The cast makes the left operand a tuple_3d, so the subtraction is looked up from the base
    // type and must give the same point.
    ExpectExactly(static_cast<const tuple_3d&>(a) - b, -3, -3, -3, 1);
    ExpectExactly(a.Scaled(2), 2, 4, 6, 1);
    ExpectExactly(a.Divided(2), 0.5f, 1, 1.5f, 1);
    ExpectExactly(a.Negate(), -1, -2, -3, 1);
    vector_3d out;
    // The sum is the plain 5, 7, 9: neither w scales its vector, and the total is not divided by 0
    // + 7.
    ExpectExactly(a.SumHomogenized(out, b), 5, 7, 9, 1);

    // c takes over w = 0 from a. It must still be 0 after adding b, whose w is 7, unlike the
    // result of a + b.
    vector_3d c = a;
    c += b;
    ExpectExactly(c, 5, 7, 9, 0);
    c -= b;
    ExpectExactly(c, 1, 2, 3, 0);

    KVector3D k(1, 2, 3, 4);
    k *= 2;
    ExpectExactly(k, 2, 4, 6, 4);
    k /= 4;
    ExpectExactly(k, 0.5f, 1, 1.5f, 4);
}

TEST(Vector3D, CrossDotAndLength) {
    // The three cyclic products fix the sign convention: x cross y is +z. Swapped operands inside
    // Cross would give -1 in each.
    const vector_3d x(1, 0, 0, 1), y(0, 1, 0, 1), z(0, 0, 1, 1);
    ExpectExactly(x.Cross(y), 0, 0, 1, 1);
    ExpectExactly(y.Cross(z), 1, 0, 0, 1);
    ExpectExactly(z.Cross(x), 0, 1, 0, 1);
    // (1,2,3) x (4,5,6) = (2*6-3*5, 3*4-1*6, 1*5-2*4).
    vector_3d a(1, 2, 3, 0);
    const vector_3d b(4, 5, 6, 0);
    ExpectExactly(a.Cross(b), -3, 6, -3, 1);
    // The output may be the vector itself.
    a.Cross(a, b);
    // Writing x before the other components were computed would spoil y: 3*4 - (-3)*6 = 30 instead
    // of 6. Cross therefore has to finish reading its inputs before it stores.
    ExpectExactly(a, -3, 6, -3, 1);

    // Dot leaves w out: 4 + 10 + 18 = 32, where the two nines would add 81. Dot4 counts it: 5 + 12
    // + 21 + 32 = 70. Length ignores it too, as 3, 4, 0 gives 5.
    EXPECT_EQ(vector_3d(1, 2, 3, 9).Dot(vector_3d(4, 5, 6, 9)), 32.0f);
    EXPECT_EQ(tuple_3d(1, 2, 3, 4).Dot4(tuple_3d(5, 6, 7, 8)), 70.0f);
    EXPECT_EQ(vector_3d(3, 4, 0, 9).Length(), 5.0f);
}

TEST(Vector3D, NormalizeKeepsWAndAZeroVectorGivesNaN) {
    vector_3d v(3, 0, 4, 7);
    // The length is sqrt(9 + 16) = 5, taken without w, and w is not divided by it.
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_EQ(v.w, 7.0f);
    vector_3d zero(0, 0, 0, 1);
    // Zero divided by a zero length is NaN, with no error raised, so a caller has to rule out the
    // zero vector beforehand. isnan is needed because NaN compares unequal even to itself.
    zero.Normalize();
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

TEST(Vector3D, MaxAndMinAxisTieRules) {
    struct Case {
        float x, y, z;
        // Axes count 0, 1, 2 for x, y, z, and components are compared by size without sign. In (0,
        // -5, 5) y and z tie for the largest, so the answer is 1; in (2, 2, 3) x and y tie for the
        // smallest, so it is also 1.
        int maxAxis, minAxis;
    };
    // Max keeps the earlier axis on a tie, min takes the later one.
    const Case cases[] = {
        {1, -1, 0.5f, 0, 2},
        {2, 2, 3, 2, 1},
        {1, 1, 1, 0, 2},
        {-3, 1, 2, 0, 1},
        {0, -5, 5, 1, 0},
        {1, -4, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        const vector_3d v(c.x, c.y, c.z, 1);
        EXPECT_EQ(v.MaxAxis(), c.maxAxis);
        EXPECT_EQ(v.MinAxis(), c.minAxis);
    }
}

TEST(Vector3D, TransformIsTheRowVectorTimesTheMatrix) {
    KMatrix4x4 move;
    // For row vectors the translation sits in row 3. A point with w = 1 picks it up, a direction
    // with w = 0 does not. The other rows stay as constructed, and the second check relies on row
    // 0 being (1, 0, 0, 0).
    move.SetRow(3, 5, 6, 7, 1);
    ExpectExactly(KVector3D(0, 0, 0, 1).Transform(move), 5, 6, 7, 1);
    ExpectExactly(KVector3D(1, 0, 0, 0).Transform(move), 1, 0, 0, 0);

    // A general matrix: (1,2,3,1) x A, worked by hand column by column.
    KMatrix4x4 a;
    // The columns give x = 1 + 0 + 6 + 4 = 11, y = 2 + 2 + 0 + 5 = 9, z = 0 + 6 + 3 + 6 = 15 and w
    // = 1 + 0 + 0 + 1 = 2.
    a.SetRow(0, 1, 2, 0, 1);
    a.SetRow(1, 0, 1, 3, 0);
    a.SetRow(2, 2, 0, 1, 0);
    a.SetRow(3, 4, 5, 6, 1);
    // No homogenizing: w stays 2.
    ExpectExactly(KVector3D(1, 2, 3, 1).Transform(a), 11, 9, 15, 2);
}

TEST(Vector3D, IsZeroIgnoresW) {
    EXPECT_TRUE(KVector3D(0, 0, 0, 5).IsZero());
    // Negative zero compares equal to zero, so its sign bit does not matter.
    EXPECT_TRUE(KVector3D(-0.0f, 0, 0, 0).IsZero());
    // 1e-30 is far inside the tolerance that == allows, yet it is not zero here: IsZero tests
    // exactly.
    EXPECT_FALSE(KVector3D(0, 1e-30f, 0, 1).IsZero());
}
