// Attribute sets: adding, reading, inheriting and the one-sided comparison.
#include <functional>
#include <string>

#include "Q3FrameworkTest.h"
#include "framework/DAttributeSet.h"
#include "framework/FailureCodes.h"

namespace {

using AttributeSets = Q3FrameworkTest;

// Fills DAttributeSet wrappers and checks what Get, Clear, Empty, Inherit and IsEqual then report.
// AddColour feeds most tests: it packs three floats into one record and hands Add its address, so
// the type argument alone decides how those floats are read. Where the wrapper shares or replaces
// its object, the tests also go to the Quesa object underneath, and there the order of taking and
// disposing references matters. The equality test runs a table of set pairs, each built by a pair
// of small fill functions.
void AddColour(DAttributeSet& set, TQ3AttributeType type, float r, float g, float b) {
    const TQ3ColorRGB colour{r, g, b};
    set.Add(type, &colour);
}

TEST_F(AttributeSets, TheLatestValueOfATypeIsInEffect) {
    DAttributeSet set;
    AddColour(set, kQ3AttributeTypeDiffuseColor, 1.0f, 0.0f, 0.0f);
    AddColour(set, kQ3AttributeTypeDiffuseColor, 0.0f, 0.5f, 0.0f);
    TQ3ColorRGB colour{};
    ASSERT_TRUE(set.Get(kQ3AttributeTypeDiffuseColor, &colour));
    EXPECT_EQ(colour.g, 0.5f);
    EXPECT_EQ(colour.r, 0.0f);
    // A type that was never added makes Get return false, just as a cleared one does below.
    EXPECT_FALSE(set.Get(kQ3AttributeTypeNormal, &colour));
    set.Clear(kQ3AttributeTypeDiffuseColor);
    EXPECT_FALSE(set.Get(kQ3AttributeTypeDiffuseColor, &colour));
    AddColour(set, kQ3AttributeTypeSpecularColor, 1.0f, 1.0f, 1.0f);
    set.Empty();
    EXPECT_FALSE(set.Get(kQ3AttributeTypeSpecularColor, &colour));
}

TEST_F(AttributeSets, SharingTakesAReferenceOfItsOwn) {
    TQ3AttributeSet made = Q3AttributeSet_New();
    {
        // The inner scope ends the wrapper's life before the set is read again. Had the wrapper
        // taken over the caller's reference instead of adding its own, the set would be gone by
        // then.
        DAttributeSet shared(made);
        EXPECT_EQ(shared.GetQ3Object(), made);
        AddColour(shared, kQ3AttributeTypeDiffuseColor, 0.25f, 0.0f, 0.0f);
    }
    TQ3ColorRGB colour{};
    EXPECT_EQ(Q3AttributeSet_Get(made, kQ3AttributeTypeDiffuseColor, &colour), kQ3Success);
    EXPECT_EQ(colour.r, 0.25f);
    Q3Object_Dispose(made);
}

TEST_F(AttributeSets, InheritLaysTheChildOverTheParent) {
    DAttributeSet parent;
    AddColour(parent, kQ3AttributeTypeDiffuseColor, 1.0f, 0.0f, 0.0f);
    AddColour(parent, kQ3AttributeTypeSpecularColor, 0.0f, 0.0f, 1.0f);
    DAttributeSet child;
    AddColour(child, kQ3AttributeTypeDiffuseColor, 0.0f, 1.0f, 0.0f);
    const TQ3Object before = parent.GetQ3Object();
    // The extra reference keeps the old set alive through Inherit. Without it the old set could be
    // freed and its address handed to the new one, and the pointer comparison below would prove
    // nothing.
    Q3Shared_GetReference(before);
    parent.Inherit(child);
    EXPECT_NE(parent.GetQ3Object(), before) << "the wrapper holds the new set";
    Q3Object_Dispose(before);
    TQ3ColorRGB colour{};
    ASSERT_TRUE(parent.Get(kQ3AttributeTypeDiffuseColor, &colour));
    EXPECT_EQ(colour.g, 1.0f);
    // Specular is absent from the child, so the parent's blue has to survive; diffuse is in both,
    // and there the child's green wins.
    ASSERT_TRUE(parent.Get(kQ3AttributeTypeSpecularColor, &colour));
    EXPECT_EQ(colour.b, 1.0f);
}

TEST_F(AttributeSets, IsEqualComparesTheSharedStandardAttributes) {
    struct Case {
        std::string what;
        std::function<void(DAttributeSet&)> fillOwn;
        std::function<void(DAttributeSet&)> fillOther;
        bool equal;
    };
    const auto nothing = [](DAttributeSet&) {};
    const auto red = [](DAttributeSet& s) {
        AddColour(s, kQ3AttributeTypeDiffuseColor, 1.0f, 0.0f, 0.0f);
    };
    const auto green = [](DAttributeSet& s) {
        AddColour(s, kQ3AttributeTypeDiffuseColor, 0.0f, 1.0f, 0.0f);
    };
    const auto normal = [](float z) {
        // A normal is three floats as well, so the colour helper can carry it: r, g and b land in
        // x, y and z.
        return [z](DAttributeSet& s) { AddColour(s, kQ3AttributeTypeNormal, 0.0f, 1.0f, z); };
    };
    const auto ambient = [](float a) {
        // Add gets the address of the lambda's own copy of the float, which lives as long as the
        // lambda does.
        return [a](DAttributeSet& s) { s.Add(kQ3AttributeTypeAmbientCoefficient, &a); };
    };
    const auto uv = [](float u) {
        return [u](DAttributeSet& s) {
            const TQ3Param2D p{u, 0.5f};
            s.Add(kQ3AttributeTypeSurfaceUV, &p);
        };
    };
    // An attribute that only one side has never makes a pair unequal here; a difference counts
    // only where both hold the type. Zero and minus zero differ in the sign bit alone, which tells
    // a byte comparison from a float comparison.
    const Case cases[] = {
        {"two empty sets", nothing, nothing, true},
        {"empty against a set with a colour", nothing, red, true},
        {"a colour against a set without one", red, nothing, true},
        {"the same colour", red, red, true},
        {"different diffuse colours", red, green, false},
        {"normals 0.0 and -0.0 compare bytewise", normal(0.0f), normal(-0.0f), false},
        {"ambient coefficients 0.0 and -0.0 compare as floats", ambient(0.0f), ambient(-0.0f),
         true},
        {"different ambient coefficients", ambient(0.5f), ambient(0.25f), false},
        {"different surface parameters", uv(0.0f), uv(1.0f), false},
    };
    for (const Case& c : cases) {
        // Fresh sets for each row keep one case's attributes out of the next.
        DAttributeSet own;
        DAttributeSet other;
        c.fillOwn(own);
        c.fillOther(other);
        EXPECT_EQ(own.IsEqual(other), c.equal) << c.what;
    }
}

TEST_F(AttributeSets, IsEqualComparesShadersByReference) {
    TQ3ShaderObject shader = Q3PhongIllumination_New();
    ASSERT_NE(shader, nullptr);
    DAttributeSet own;
    DAttributeSet same;
    DAttributeSet none;
    // The value of a shader attribute is the object reference itself, so Add gets the address of
    // the variable that holds it.
    own.Add(kQ3AttributeTypeSurfaceShader, &shader);
    same.Add(kQ3AttributeTypeSurfaceShader, &shader);
    EXPECT_TRUE(own.IsEqual(same));
    EXPECT_TRUE(own.IsEqual(none));
    Q3Object_Dispose(shader);
}

} // namespace
