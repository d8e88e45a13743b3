// The renderer choice on a scene view, with recording renderer classes: the
// menu, switching by quality and nickname, a render with the render type,
// the configuration dialog and the kernel renderer's three settings in its
// configuration block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Q3FrameworkTest.h"
#include "ScopedSceneView.h"
#include "framework/DRendererObject.h"
#include "framework/DViewerObject.h"
#include "framework/FailureCodes.h"
#include "framework/KernelRendererBinding.h"
#include "framework/QRenderer.h"
#include "framework/QRendererConfig.h"
#include "framework/WList.h"
#include "qd3d/q3_recording_renderer.h"

namespace {

// A scene view whose render records the renderer installed at that moment,
// the models' fill style and its flags.
class RenderingView : public VC3DView {
public:
    using VC3DView::VC3DView;
    // The order matters here. The renderer, fill style and flags are stored before the possible
    // throw, so a failing render still leaves one entry in each of the three vectors. The
    // reference that GetRenderer hands out is disposed of as soon as the pointer is recorded.
    void Render(bool flag, bool flag2) override {
        TQ3RendererObject renderer = nullptr;
        GetViewer()->GetRenderer(&renderer);
        rendered.push_back(renderer);
        if (renderer != nullptr) Q3Object_Dispose(renderer);
        fills.push_back(GetVCSceneManager()->GetFillStyle());
        flags.push_back({flag, flag2});
        if (fails) ThrowFailure(kFailQ3Status);
    }
    // When set, every Render ends by throwing kFailQ3Status, after it has recorded its state.
    bool fails = false;
    // Bare pointers without a reference of their own, so they serve for comparison and not for
    // calls on the renderer.
    std::vector<TQ3RendererObject> rendered;
    std::vector<TQ3FillStyle> fills;
    std::vector<std::pair<bool, bool>> flags;
};

// The kernel renderer's configuration block: 'CrVn', version, 0, flags,
// zeros to the size; words little-endian.
std::vector<unsigned char> KernelBlock(std::uint32_t flags, std::size_t size = 56) {
    std::vector<unsigned char> block(size, 0);
    // The fourth word lands in bytes 12 to 15, which is where FlagsOf reads it. The size must be
    // at least 16, because the four words are written without a check against it.
    const std::uint32_t words[4] = {0x4372566Eu, 0x00010030u, 0u, flags};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            block[4 * w + b] = static_cast<unsigned char>(words[w] >> (8 * b));
    // From byte 16 on, each byte holds its own index cut to eight bits, so byte 20 holds 20. A
    // rewrite that drops, clears or shifts the tail therefore fails a comparison of whole blocks.
    for (std::size_t i = 16; i < size; ++i) block[i] = static_cast<unsigned char>(i);
    return block;
}

// Puts the little-endian word at bytes 12 to 15 back together, so the block must have at least 16
// bytes. The top byte is widened to unsigned before its shift, since a value of 128 or more
// shifted by 24 would not fit an int.
std::uint32_t FlagsOf(const std::vector<unsigned char>& block) {
    return block[12] | block[13] << 8 | block[14] << 16 |
           static_cast<std::uint32_t>(block[15]) << 24;
}

// Fixture with two recording renderer classes, one under the kernel nickname and one under another
// name, and a QRenderer on the test's view. Tests drive the chooser and then compare three things:
// the renderer installed in the viewer, what RenderingView recorded, and the log of each recording
// renderer.
class RendererChoice : public SceneViewTest {
protected:
    // The base comes first because the chooser needs its view. Both classes are registered before
    // the chooser is made, so that its list contains them. The asserts stop a test early, since
    // RendererOf uses the result of Find without a check.
    void SetUp() override {
        SceneViewTest::SetUp();
        kernel = Register("Test:Kernel", kKernelRendererNickname);
        other = Register("Test:Other", "Other renderer");
        chooser = std::make_unique<QRenderer>(&view());
        ASSERT_NE(chooser->GetList().Find(kernel), nullptr);
        ASSERT_NE(chooser->GetList().Find(other), nullptr);
    }
    // The chooser was given a pointer to the view, so it goes before the base class takes the view
    // down.
    void TearDown() override {
        chooser.reset();
        SceneViewTest::TearDown();
    }
    // Counterpart of Register: each class it kept has to unregister with kQ3Success, so a class
    // that cannot go fails the test that used it.
    void BeforeSystemCloses() override {
        for (TQ3XObjectClass c : classes_) EXPECT_EQ(Q3RecordingRenderer_Unregister(c), kQ3Success);
    }
    // Every view of this fixture is a RenderingView, which is what makes the cast in rendering()
    // valid.
    std::unique_ptr<VC3DView> MakeView(HWND window) override {
        auto made = std::make_unique<RenderingView>(window);
        made->ResetView();
        return made;
    }

    // Answers the object type and keeps the class for unregistering. The check is an EXPECT
    // because the fatal ASSERT macros only work in functions returning void.
    TQ3ObjectType Register(const char* className, const char* nickname) {
        TQ3ObjectType type = 0;
        TQ3XObjectClass made = Q3RecordingRenderer_Register(className, nickname, nullptr, 0, &type);
        EXPECT_NE(made, nullptr);
        classes_.push_back(made);
        return type;
    }
    RenderingView& rendering() { return static_cast<RenderingView&>(view()); }
    // The type must be in the chooser's list, as the entry is used without a null check.
    TQ3RendererObject RendererOf(TQ3ObjectType type) {
        return chooser->GetList().Find(type)->GetQ3Object();
    }
    // The reference from GetRenderer is given back before returning. The result is meant for
    // comparison with RendererOf and is null when nothing is installed.
    TQ3RendererObject Installed() {
        TQ3RendererObject renderer = nullptr;
        view().GetViewer()->GetRenderer(&renderer);
        if (renderer != nullptr) Q3Object_Dispose(renderer);
        return renderer;
    }
    // Answers the log by reference, so a test can assign its configuration as well as read it. The
    // chooser then reads that block as the renderer's configuration.
    Q3RecordingLog& LogOf(TQ3ObjectType type) { return *Q3RecordingRenderer_Log(RendererOf(type)); }

    TQ3ObjectType kernel = 0;
    TQ3ObjectType other = 0;
    std::unique_ptr<QRenderer> chooser;

private:
    std::vector<TQ3XObjectClass> classes_;
};

// The expected names are gathered by walking the renderer list from its last entry to its first,
// skipping null entries and the generic renderer. The menu must match that sequence exactly, so
// its order is checked along with its content.
TEST_F(RendererChoice, TheMenuListsEveryRendererButTheGenericOneInTheListsOrder) {
    WList menu(sizeof(char*));
    EXPECT_EQ(chooser->FillRendererMenu(&menu), 0);
    std::vector<std::string> names;
    // Menu items count from 1, while the renderer list below counts from 0.
    for (std::uint32_t i = 1; i <= menu.GetCount(); ++i) {
        char* item = nullptr;
        ASSERT_TRUE(menu.GetItem(i, &item));
        names.emplace_back(item);
        // The menu holds pointers to character arrays that the caller has to free, here once the
        // text is copied.
        delete[] item;
    }
    std::vector<std::string> expected;
    const QRendererList& list = chooser->GetList();
    for (std::int32_t i = list.GetCount() - 1; i >= 0; --i) {
        const DRendererObject* entry = list.GetEntry(i);
        if (entry == nullptr) continue;
        EXPECT_NE(names.size(), 0u);
        if (entry->GetType() != kQ3RendererTypeGeneric) expected.emplace_back(entry->GetNickName());
    }
    EXPECT_EQ(names, expected);
    // Without a generic renderer in the list, the comparison above would pass without showing that
    // the menu leaves it out.
    ASSERT_NE(list.Find(kQ3RendererTypeGeneric), nullptr) << "the list has one to leave out";
    for (const std::string& name : names) {
        TQ3ObjectType type = 0;
        ASSERT_TRUE(list.FindTypeByName(name.c_str(), type));
        EXPECT_NE(type, kQ3RendererTypeGeneric);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), kKernelRendererNickname), names.end());
    EXPECT_EQ(ThrownCode([&] { chooser->FillRendererMenu(nullptr); }), kFailNil);
}

// Level 1 acts in two ways. The first call switches to the interactive renderer and leaves the
// fill alone; a later call, with the view type already interactive, only sets the fill to filled.
TEST_F(RendererChoice, LevelOneWhileInteractiveSetsTheModelsFilledAndInstallsNothing) {
    ASSERT_NE(chooser->GetList().Find(kInteractiveRendererType), nullptr);
    scene().SetFillStyle(kQ3FillStyleEdges);
    EXPECT_FALSE(chooser->SetRendererForQuality(nullptr, 1)) << "answers false in every case";
    EXPECT_EQ(chooser->GetViewType(), kInteractiveRendererType);
    EXPECT_EQ(Installed(), RendererOf(kInteractiveRendererType));
    EXPECT_EQ(scene().GetFillStyle(), kQ3FillStyleEdges) << "switching leaves the fill";

    // Another renderer is put into the viewer without telling the chooser, whose view type stays
    // interactive. If the next call installed anything, this renderer would be replaced.
    view().GetViewer()->SetRenderer(RendererOf(other));
    chooser->SetRendererForQuality(nullptr, 1);
    EXPECT_EQ(Installed(), RendererOf(other)) << "nothing installed";
    EXPECT_EQ(scene().GetFillStyle(), kQ3FillStyleFilled);
    // Edges are set again so that a change of fill by level 0 would show.
    scene().SetFillStyle(kQ3FillStyleEdges);
    chooser->SetRendererForQuality(nullptr, 0);
    EXPECT_EQ(scene().GetFillStyle(), kQ3FillStyleEdges) << "other levels leave it";
}

// At level 100 the nickname decides. A name that is not found keeps the earlier view type, and
// that renderer is installed again.
TEST_F(RendererChoice, AnUnknownNicknameAtLevelOneHundredReinstallsThePreviousRenderer) {
    EXPECT_FALSE(chooser->SetRendererForQuality("Other renderer", 100));
    EXPECT_EQ(chooser->GetViewType(), other);
    EXPECT_EQ(Installed(), RendererOf(other));
    // The kernel renderer is installed past the chooser, so the check below can tell a real
    // reinstall from a viewer that was left alone.
    view().GetViewer()->SetRenderer(RendererOf(kernel));
    EXPECT_FALSE(chooser->SetRendererForQuality("No such renderer", 100));
    EXPECT_EQ(chooser->GetViewType(), other);
    EXPECT_EQ(Installed(), RendererOf(other));
}

// The chooser keeps two types: SetRendererForQuality sets the view type, SelectByName and
// SetRenderType the render type. ApplyToView installs the second for one render and then goes back
// to the first.
TEST_F(RendererChoice, ApplyToViewInstallsTheRenderTypeRendersAndReinstallsTheViewType) {
    chooser->SetRendererForQuality("Other renderer", 100);
    EXPECT_TRUE(chooser->SelectByName(kKernelRendererNickname));
    EXPECT_EQ(chooser->GetRenderType(), kernel);
    // The answer is true for an unknown nickname too, so only GetRenderType shows whether the
    // selection changed.
    EXPECT_TRUE(chooser->SelectByName("No such renderer"));
    EXPECT_EQ(chooser->GetRenderType(), kernel) << "an unknown nickname changes nothing";

    EXPECT_TRUE(chooser->ApplyToView(true));
    ASSERT_EQ(rendering().rendered.size(), 1u);
    EXPECT_EQ(rendering().rendered[0], RendererOf(kernel));
    // The argument of ApplyToView arrives as Render's first flag; the second is false.
    EXPECT_EQ(rendering().flags[0], std::make_pair(true, false));
    EXPECT_EQ(Installed(), RendererOf(other));

    // The interactive renderer renders the models filled and gives their
    // fill back.
    chooser->SetRenderType(kInteractiveRendererType);
    // Starting from edges makes the filled style during the render distinguishable from the style
    // restored after it.
    scene().SetFillStyle(kQ3FillStyleEdges);
    EXPECT_TRUE(chooser->ApplyToView(false));
    ASSERT_EQ(rendering().rendered.size(), 2u);
    EXPECT_EQ(rendering().rendered[1], RendererOf(kInteractiveRendererType));
    EXPECT_EQ(rendering().fills[1], kQ3FillStyleFilled);
    EXPECT_EQ(scene().GetFillStyle(), kQ3FillStyleEdges);
    EXPECT_EQ(Installed(), RendererOf(other));
}

// The exception from Render does not leave ApplyToView but becomes its false answer. View renderer
// and fill have to be restored on this path as well, or a failed render would leave the view
// showing another renderer.
TEST_F(RendererChoice, AFailedRenderAnswersFalseAndStillPutsTheViewRendererAndFillBack) {
    chooser->SetRendererForQuality("Other renderer", 100);
    chooser->SetRenderType(kInteractiveRendererType);
    scene().SetFillStyle(kQ3FillStyleEdges);
    rendering().fails = true;
    EXPECT_FALSE(chooser->ApplyToView(false));
    ASSERT_EQ(rendering().rendered.size(), 1u);
    EXPECT_EQ(rendering().rendered[0], RendererOf(kInteractiveRendererType));
    EXPECT_EQ(Installed(), RendererOf(other));
    EXPECT_EQ(scene().GetFillStyle(), kQ3FillStyleEdges);
}

TEST_F(RendererChoice, DefaultRendererAndConfigurationDialogs) {
    // With true the wire frame renderer is installed and no view type is needed. With false the
    // view type's renderer is used, so the call fails until SetRendererForQuality has set one.
    EXPECT_TRUE(chooser->UseDefaultRenderer(true));
    EXPECT_EQ(Installed(), RendererOf(kQ3RendererTypeWireFrame));
    EXPECT_FALSE(chooser->UseDefaultRenderer(false)) << "no view type yet";
    chooser->SetRendererForQuality("Other renderer", 100);
    EXPECT_TRUE(chooser->UseDefaultRenderer(false));
    EXPECT_EQ(Installed(), RendererOf(other));

    // Only the view type has been set so far. The render type is still 0, so there is nothing to
    // configure and the next call opens no dialog.
    EXPECT_FALSE(chooser->CurrentHasConfigure());
    chooser->ConfigureCurrent(TQ3DialogAnchor{nullptr}); // type 0: nothing
    chooser->SelectByName(kKernelRendererNickname);
    EXPECT_TRUE(chooser->CurrentHasConfigure());
    EXPECT_TRUE(chooser->ViewHasConfigure());
    chooser->ConfigureCurrent(TQ3DialogAnchor{nullptr});
    chooser->ConfigureViewRenderer(TQ3DialogAnchor{nullptr});
    // Counts the logged calls of the method 'rdmc', the one by which a renderer shows its modal
    // configuration.
    auto dialogs = [](const Q3RecordingLog& log) {
        return std::count_if(log.calls.begin(), log.calls.end(), [](const Q3RecordedCall& c) {
            return c.method == static_cast<TQ3XMethodType>(FourCharCode("rdmc"));
        });
    };
    // One each: ConfigureCurrent goes to the render type, here the kernel renderer, and
    // ConfigureViewRenderer to the view type, here the other one.
    EXPECT_EQ(dialogs(LogOf(kernel)), 1);
    EXPECT_EQ(dialogs(LogOf(other)), 1);
}

// Bit 1 is shadows, bit 2 anti-aliasing and bit 4 transparency, and transparency reads true only
// with both 2 and 4 set. The flags go from 0 to 6 with transparency on, to 4 with anti-aliasing
// off, to 5 with shadows on, then to 7 and finally 3.
TEST_F(RendererChoice, TransparencyNeedsAntiAliasingAndKeepsItsBitWhenThatGoes) {
    chooser->SelectByName(kKernelRendererNickname);
    LogOf(kernel).configuration = KernelBlock(0);
    EXPECT_FALSE(chooser->GetShadows());
    chooser->SetTransparency(true);
    EXPECT_EQ(FlagsOf(LogOf(kernel).configuration), 2u | 4u);
    EXPECT_TRUE(chooser->GetTransparency());
    EXPECT_TRUE(chooser->GetAntiAliasing());
    chooser->SetAntiAliasing(false);
    EXPECT_FALSE(chooser->GetTransparency());
    EXPECT_FALSE(chooser->GetAntiAliasing());
    EXPECT_EQ(FlagsOf(LogOf(kernel).configuration), 4u) << "bit 4 kept";
    chooser->SetShadows(true);
    EXPECT_TRUE(chooser->GetShadows());
    EXPECT_EQ(FlagsOf(LogOf(kernel).configuration), 5u);
    EXPECT_EQ(LogOf(kernel).configuration, KernelBlock(5)) << "the rest written back as read";
    // Bit 4 is set but bit 2 is not, so transparency already reads false and the setter leaves the
    // flags at 5.
    chooser->SetTransparency(false);
    EXPECT_EQ(FlagsOf(LogOf(kernel).configuration), 5u) << "already reads false";
    // Adding bit 2 gives 7, and the bit 4 kept from before makes transparency read true again.
    // Clearing it now changes 7 to 3 and keeps anti-aliasing.
    chooser->SetAntiAliasing(true);
    EXPECT_TRUE(chooser->GetTransparency());
    chooser->SetTransparency(false);
    EXPECT_EQ(FlagsOf(LogOf(kernel).configuration), 3u);
}

// The settings apply only to a renderer with the kernel nickname whose block has the right tag and
// reaches past the flags. Otherwise the getters answer false and the setters leave the block as it
// was.
TEST_F(RendererChoice, OnlyAKernelBlockOfTheKernelRendererIsReadOrChanged) {
    // Another renderer with a kernel block.
    chooser->SelectByName("Other renderer");
    // The block is valid and has all three bits set, so the false answer comes from the nickname
    // alone.
    LogOf(other).configuration = KernelBlock(7);
    EXPECT_FALSE(chooser->GetShadows());
    chooser->SetShadows(false);
    EXPECT_EQ(LogOf(other).configuration, KernelBlock(7));

    // The kernel renderer with a foreign, a short and no block.
    chooser->SelectByName(kKernelRendererNickname);
    std::vector<unsigned char> foreign = KernelBlock(7);
    // Byte 0 belongs to the tag word, so the block no longer counts as the kernel renderer's
    // although its flags still read 7.
    foreign[0] = 'x';
    std::vector<unsigned char> shortBlock = KernelBlock(7);
    // Twelve bytes end just before the flags word, so reading the flags would run past the block.
    shortBlock.resize(12);
    for (const std::vector<unsigned char>& block :
         {foreign, shortBlock, std::vector<unsigned char>()}) {
        LogOf(kernel).configuration = block;
        EXPECT_FALSE(chooser->GetShadows());
        EXPECT_FALSE(chooser->GetAntiAliasing());
        chooser->SetShadows(false);
        EXPECT_EQ(LogOf(kernel).configuration, block);
    }
}

// The configuration object asks for the real size and grows its buffer to it. With 200 bytes both
// sizes must read 200, and a change of one flag must write back all 200 instead of a first part.
TEST_F(RendererChoice, ABlockLargerThanTheFirstBufferIsReadWholeAfterRegrowing) {
    LogOf(kernel).configuration = KernelBlock(3, 200);
    QRendererConfig config(chooser->GetList().Find(kernel));
    EXPECT_EQ(config.GetActualSize(), 200u);
    EXPECT_EQ(config.GetBufferSize(), 200u);
    ASSERT_TRUE(config.IsLoaded());
    EXPECT_EQ(std::memcmp(config.GetData(), LogOf(kernel).configuration.data(), 200), 0);
    EXPECT_TRUE(config.GetShadows());
    // The setter writes to the renderer at once, without a separate save. Clearing bit 1 turns the
    // flags from 3 to 2.
    config.SetShadows(false);
    EXPECT_EQ(LogOf(kernel).configuration.size(), 200u) << "the whole block written back";
    EXPECT_EQ(FlagsOf(LogOf(kernel).configuration), 2u);
}

} // namespace
