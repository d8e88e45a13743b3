// Wrapper base: the failure model, vertices with their own attribute sets, and
// the class-tree questions.
#include <cstring>
#include <string>

#include "Q3FrameworkTest.h"
#include "framework/DObject.h"
#include "framework/DObjectHierarchy.h"
#include "framework/DScopedReference.h"
#include "framework/DVertex3D.h"
#include "framework/FailureCodes.h"
#include "framework/KMatrix4x4.h"

namespace {

using WrapperBase = Q3FrameworkTest;

TEST_F(WrapperBase, CheckStatusThrowsOnFailureAndTakesThePendingError) {
    // ThrownCode gives 0 when nothing was thrown.
    EXPECT_EQ(ThrownCode([] { CheckStatus(kQ3Success); }), 0);
    // A refused call leaves an error on the queue.
    EXPECT_EQ(Q3Object_Dispose(nullptr), kQ3Failure);
    EXPECT_EQ(ThrownCode([] { CheckStatus(kQ3Failure); }), 0x7133466C);
    // Reading the queue gives no error because CheckStatus has already taken it. Left there, it
    // could be blamed on a later call that has nothing to do with it.
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone) << "the error was left pending";

    int value = 0;
    EXPECT_EQ(ThrownCode([&] { DObject::CheckNil(&value); }), 0);
    EXPECT_EQ(ThrownCode([] { DObject::CheckNil(nullptr); }), kFailNil);
}

TEST_F(WrapperBase, ACopiedVertexOwnsAnotherSetWithTheSameContents) {
    DScopedReference set(Q3AttributeSet_New());
    const TQ3ColorRGB red{1.0f, 0.0f, 0.0f};
    ASSERT_EQ(Q3AttributeSet_Add(set.Get(), kQ3AttributeTypeDiffuseColor, &red), kQ3Success);

    // The original is on the heap so that it can be destroyed while the copy lives on. If both
    // shared one set without a second reference, the read after the delete would fail.
    auto* original = new DVertex3D(1.0f, 2.0f, 3.0f, set.Get());
    set.Reset(); // the vertex keeps its own reference
    const DVertex3D copy(*original);
    ASSERT_NE(copy.attributeSet, nullptr);
    EXPECT_NE(copy.attributeSet, original->attributeSet);
    EXPECT_EQ(copy.point.x, 1.0f);
    EXPECT_EQ(copy.point.z, 3.0f);
    delete original;

    TQ3ColorRGB colour{};
    ASSERT_EQ(Q3AttributeSet_Get(copy.attributeSet, kQ3AttributeTypeDiffuseColor, &colour),
              kQ3Success)
        << "the copy's attributes went with the original";
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 0.0f);

    // The w of 2 is dropped, not divided by: x, y and z come back as given, and GetPoint writes w
    // as 1 over the 7 already there.
    const DVertex3D bare(KVector3D(4.0f, 5.0f, 6.0f, 2.0f));
    EXPECT_EQ(bare.attributeSet, nullptr);
    const DVertex3D bareCopy(bare);
    EXPECT_EQ(bareCopy.attributeSet, nullptr);
    KVector3D p(0.0f, 0.0f, 0.0f, 7.0f);
    bare.GetPoint(p);
    EXPECT_EQ(p, KVector3D(4.0f, 5.0f, 6.0f, 1.0f));
}

TEST_F(WrapperBase, VertexTransformMovesThePoint) {
    DVertex3D v(1.0f, 0.0f, 0.0f);
    KMatrix4x4 m;
    m.SetAxisRotation(2, 1.5707963f); // (1, 0, 0) turns to (0, 1, 0)
    // The translation is set after the rotation and leaves it in place. The point turns first and
    // then moves, giving (10, 1, 0); moving first would give (0, 11, 0).
    m.SetTranslation(10.0f, 0.0f, 0.0f);
    v.Transform(m);
    EXPECT_NEAR(v.point.x, 10.0f, 1e-5f);
    EXPECT_NEAR(v.point.y, 1.0f, 1e-5f);
    EXPECT_NEAR(v.point.z, 0.0f, 1e-5f);
}

TEST_F(WrapperBase, HierarchyNamesAndTypesOfRendererClasses) {
    DObjectHierarchy hierarchy;
    {
        DSubClassData renderers;
        hierarchy.GetSubClassData(kQ3SharedTypeRenderer, renderers.Get());
        bool interactive = false;
        for (std::uint32_t i = 0; i < renderers.GetCount(); ++i)
            interactive = interactive || renderers.GetType(i) == kQ3RendererTypeInteractive;
        EXPECT_TRUE(interactive);
        // Left filled: the holder gives the array back itself.
    }
    // Here the array is released by hand before the holder goes out of scope, so the holder must
    // cope with being emptied already and not release it twice.
    DSubClassData emptied;
    hierarchy.GetSubClassData(kQ3SharedTypeRenderer, emptied.Get());
    hierarchy.EmptySubClassData(emptied.Get());
    EXPECT_EQ(emptied.GetCount(), 0u);

    char name[kQ3StringMaximumLength];
    // Filling the buffer with 'x' first shows that the bytes after the name are really written as
    // zeros and were not zero by chance.
    std::memset(name, 'x', sizeof name);
    hierarchy.GetStringFromType(kQ3RendererTypeInteractive, name);
    TQ3ObjectType type = 0;
    hierarchy.GetTypeFromString(name, &type);
    EXPECT_EQ(type, kQ3RendererTypeInteractive);
    for (std::size_t i = std::strlen(name); i < sizeof name; ++i)
        ASSERT_EQ(name[i], '\0') << "byte " << i << " after the name";

    EXPECT_EQ(ThrownCode([&] { hierarchy.GetStringFromType(0x7ffffff0, name); }), kFailQ3Status);
    EXPECT_EQ(ThrownCode([&] { hierarchy.GetTypeFromString("No such class", &type); }),
              kFailQ3Status);
}

// The name and its terminator take 1024 bytes, the largest that fits. One character too few
// copied, or a terminator written one byte late, would show here.
TEST_F(WrapperBase, ANameOf1023CharactersFillsTheWholeBuffer) {
    const std::string longName(1023, 'n');
    TQ3ObjectType type = 0;
    TQ3XObjectClass cls = Q3XObjectHierarchy_RegisterClass(
        kQ3ObjectTypeShared, &type, longName.c_str(), nullptr, nullptr, 0, 0);
    ASSERT_NE(cls, nullptr);
    DObjectHierarchy hierarchy;
    char name[kQ3StringMaximumLength];
    hierarchy.GetStringFromType(type, name);
    EXPECT_EQ(std::string(name, 1023), longName);
    EXPECT_EQ(name[1023], '\0');
    TQ3ObjectType back = 0;
    hierarchy.GetTypeFromString(longName.c_str(), &back);
    EXPECT_EQ(back, type);
    // The class is registered for the whole process, so it is taken out again to keep the class
    // tree as it was for other tests.
    EXPECT_EQ(Q3XObjectHierarchy_UnregisterClass(cls), kQ3Success);
}

} // namespace
