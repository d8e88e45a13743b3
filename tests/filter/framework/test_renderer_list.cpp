// The renderer list: one renderer per class, the kernel renderer found by
// its nickname alone, classes without a nickname under their class name.
#include <gtest/gtest.h>

#include <cstring>

#include "KernelRendererDouble.h"
#include "Q3FrameworkTest.h"
#include "framework/DRendererObject.h"
#include "framework/FailureCodes.h"
#include "framework/QRendererList.h"
#include "qd3d/q3_recording_renderer.h"

namespace {

// Recording renderer classes registered around a test, unregistered after
// the list that made renderers of them has gone.
class RendererListTest : public Q3FrameworkTest {
protected:
    // Answers the object type and keeps the class, so that TearDown can unregister it.
    TQ3ObjectType Register(const char* className, const char* nickname) {
        TQ3ObjectType type = 0;
        TQ3XObjectClass made = Q3RecordingRenderer_Register(className, nickname, nullptr, 0, &type);
        EXPECT_NE(made, nullptr);
        classes_.push_back(made);
        return type;
    }
    // A list made in a test body is already destroyed here. The classes go before the base tears
    // down, while the calls that unregister them still work. Unbind runs after every test,
    // including those that never bound the double.
    void TearDown() override {
        for (TQ3XObjectClass c : classes_) EXPECT_EQ(Q3RecordingRenderer_Unregister(c), kQ3Success);
        KernelRendererDouble::Unbind();
        Q3FrameworkTest::TearDown();
    }
    // The index of the class among the renderer classes.
    static std::int32_t IndexOf(const QRendererList& list, TQ3ObjectType type) {
        // An entry may be null and is then skipped, so an index counts classes and not usable
        // renderers. A type that is not found gives -1.
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            if (list.GetEntry(i) != nullptr && list.GetEntry(i)->GetType() == type) return i;
        return -1;
    }

private:
    std::vector<TQ3XObjectClass> classes_;
};

// Building the list switches transparency affecting alpha on for the renderer with the kernel
// nickname. The single recorded call, with value 1, shows that the other renderer was left out.
TEST_F(RendererListTest, OnlyTheKernelNicknameGetsTransparencyAffectsAlpha) {
    // The double has to be bound before the list is made, since the calls it records happen during
    // construction.
    KernelRendererDouble::Bind();
    const TQ3ObjectType kernel = Register("Test:Kernel", kKernelRendererNickname);
    const TQ3ObjectType other = Register("Test:Other", "Other renderer");
    QRendererList list;
    ASSERT_NE(list.Find(kernel), nullptr);
    ASSERT_NE(list.Find(other), nullptr);
    ASSERT_EQ(gKernelDouble.alphaRenderers.size(), 1u);
    EXPECT_EQ(gKernelDouble.alphaRenderers[0], list.Find(kernel)->GetQ3Object());
    EXPECT_EQ(gKernelDouble.alphaValues[0], 1);
    TQ3ObjectType found = 0;
    EXPECT_TRUE(list.FindTypeByName(kKernelRendererNickname, found));
    EXPECT_EQ(found, kernel);
}

// Two classes share the kernel nickname, so the recorded alpha calls reveal the order in which
// entries are built: the later class first. The finished list still has them in order of
// registration, and a lookup by name answers the earlier one.
TEST_F(RendererListTest, EntriesAreBuiltFromTheLastClassToTheFirstAndLookupsTakeTheFirst) {
    KernelRendererDouble::Bind();
    const TQ3ObjectType first = Register("Test:KernelA", kKernelRendererNickname);
    const TQ3ObjectType second = Register("Test:KernelB", kKernelRendererNickname);
    QRendererList list;
    const std::int32_t a = IndexOf(list, first), b = IndexOf(list, second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_LT(a, b) << "classes registered in order are listed in order";
    ASSERT_EQ(gKernelDouble.alphaRenderers.size(), 2u);
    // Construction made the call for b before the one for a, although a has the lower index.
    EXPECT_EQ(gKernelDouble.alphaRenderers[0], list.GetEntry(b)->GetQ3Object()) << "last first";
    EXPECT_EQ(gKernelDouble.alphaRenderers[1], list.GetEntry(a)->GetQ3Object());
    TQ3ObjectType found = 0;
    EXPECT_TRUE(list.FindTypeByName(kKernelRendererNickname, found));
    EXPECT_EQ(found, first);
}

TEST_F(RendererListTest, NicknamesAreComparedExactlyAndMissingOnesBecomeTheClassName) {
    const TQ3ObjectType named = Register("Test:Named", "Corvane Brisa for Emberline");
    const TQ3ObjectType empty = Register("Test:EmptyNickname", "");
    const TQ3ObjectType none = Register("Test:NoNickname", nullptr);
    QRendererList list;
    // An arbitrary start value that shows whether a failed lookup writes to its output.
    TQ3ObjectType found = 12345;
    // The first try differs from the registered name only in case, the second only in a trailing
    // space. Neither may match.
    EXPECT_FALSE(list.FindTypeByName("corvane brisa for emberline", found));
    EXPECT_FALSE(list.FindTypeByName("Corvane Brisa for Emberline ", found));
    EXPECT_EQ(found, 12345u) << "untouched";
    EXPECT_TRUE(list.FindTypeByName("Corvane Brisa for Emberline", found));
    EXPECT_EQ(found, named);
    char nickname[DRendererObject::kNickNameSize];
    ASSERT_TRUE(list.GetNickName(empty, nickname));
    EXPECT_STREQ(nickname, "Test:EmptyNickname");
    // This class was registered with a null nickname, so its entry carries the class name and can
    // still be shown and looked up.
    ASSERT_TRUE(list.GetNickName(none, nickname));
    EXPECT_STREQ(nickname, "Test:NoNickname");
    // For a type outside the list, the lookups answer false or null and do not throw.
    EXPECT_FALSE(list.GetNickName(FourCharCode("none"), nickname));
    EXPECT_EQ(list.Find(FourCharCode("none")), nullptr);
    EXPECT_FALSE(list.IsInteractive(FourCharCode("none")));
}

TEST_F(RendererListTest, TheInteractiveRendererIsListedAndInteractive) {
    QRendererList list;
    // No recording class is registered in this test, so the entries come from the renderers the
    // library itself has.
    EXPECT_GT(list.GetCount(), 0);
    DRendererObject* interactive = list.Find(kInteractiveRendererType);
    ASSERT_NE(interactive, nullptr);
    EXPECT_TRUE(list.IsInteractive(kInteractiveRendererType));
    EXPECT_TRUE(interactive->IsInteractive());
    EXPECT_FALSE(list.HasModalConfigure(kInteractiveRendererType));
}

TEST_F(RendererListTest, NicknamesAreCutAtTheBufferAndConfigurationCallsReachTheRenderer) {
    const TQ3ObjectType type = Register("Test:Config", "Config");
    // A renderer object can be made directly from a registered type, without a list.
    DRendererObject renderer(type);
    // Longer than the nickname buffer. The copy must stop one short of kNickNameSize to leave room
    // for the terminating zero.
    std::string longName(2000, 'n');
    renderer.SetNickName(longName.c_str());
    EXPECT_EQ(std::strlen(renderer.GetNickName()), DRendererObject::kNickNameSize - 1);
    unsigned char block[4] = {1, 2, 3, 4};
    EXPECT_EQ(renderer.SetConfigurationData(block, 4), kQ3Success);
    // Twice the size of the stored block, so a reported size of 4 is the length of the data and
    // not of the buffer.
    unsigned char back[8] = {};
    TQ3Uns32 size = 0;
    EXPECT_EQ(renderer.GetConfigurationData(back, sizeof back, &size), kQ3Success);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(back, block, 4), 0);
    EXPECT_TRUE(renderer.HasModalConfigure());
    // Starts as true, so the false expected below must have been written by the call.
    bool cancelled = true;
    renderer.ModalConfigure(cancelled, TQ3DialogAnchor{nullptr});
    EXPECT_FALSE(cancelled);
}

TEST_F(RendererListTest, AnUnknownClassNameThrowsAndAKnownOneMakesItsRenderer) {
    DRendererList list;
    EXPECT_GT(list.GetCount(), 0);
    // NewRenderer throws before there is anything to delete. The delete only matters if it should
    // return a renderer after all, which would otherwise leak.
    EXPECT_EQ(ThrownCode([&] { delete list.NewRenderer("No:Such:Renderer"); }), kFailQ3Status);
    // The class name is asked from the library by type, so the test does not depend on its
    // spelling.
    TQ3ObjectClassNameString name{};
    ASSERT_EQ(Q3ObjectHierarchy_GetStringFromType(kInteractiveRendererType, name), kQ3Success);
    DRendererObject* made = list.NewRenderer(name);
    EXPECT_EQ(made->GetType(), kInteractiveRendererType);
    // NewRenderer hands ownership to the caller.
    delete made;
}

} // namespace
