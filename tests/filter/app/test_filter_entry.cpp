// The entry and the selectors other than Start: dispatch, the guard, the
// parameter block and its run state, Prepare's memory check, Continue,
// About, and the trampolines.
#include "app/host/CKestrelPlugin.h"
#include "app/host/FilterEntry.h"
#include "app/host/FilterParameterBlock.h"
#include "start_fixture.h"
#include "win32/win32.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Records which handler ran; DoFinish throws when asked to.
class RecordingPlugin : public CFilterPlugin {
public:
    // Handler names in the order they ran, so a test can tell both which handler was reached and
    // that it was the only one.
    std::vector<std::string> ran;
    bool throwInFinish = false;
    std::int16_t DoAbout(void*) override { return Ran("about", 10); }
    std::int16_t DoParameters(void*) override { return Ran("parameters", 11); }
    std::int16_t DoPrepare(void*) override { return Ran("prepare", 12); }
    std::int16_t DoStart(void*) override { return Ran("start", 13); }
    std::int16_t DoContinue(void*) override { return Ran("continue", 14); }
    std::int16_t DoFinish(void*) override {
        // Throws a bare integer, not a std::exception, so the guard has to catch more than the
        // standard exception types.
        if (throwInFinish) throw std::int32_t{0x6E696C50}; // 'nilP'
        return Ran("finish", 15);
    }

private:
    // Each handler passes a result of its own, 10 to 15, so the value alone tells which one
    // answered.
    std::int16_t Ran(const char* name, std::int16_t result) {
        ran.push_back(name);
        return result;
    }
};

TEST(FilterEntry, SelectorsReachTheirHandlersAndOthersAreRefused) {
    struct Case {
        std::int16_t selector;
        const char* handler; // null: none runs
        std::int16_t result;
    };
    const Case cases[] = {
        {0, "about", 10},     {1, "parameters", 11}, {2, "prepare", 12},
        {3, "start", 13},     {4, "continue", 14},   {5, "finish", 15},
        {6, nullptr, -30100}, {-1, nullptr, -30100}, {SHRT_MIN, nullptr, -30100},
    };
    for (const Case& c : cases) {
        // A new plugin for each case keeps `ran` down to the calls of that one selector.
        RecordingPlugin plugin;
        std::int16_t result = 0;
        // The null record and data are fine here because the recording handlers ignore their
        // argument.
        RunGuarded(plugin, c.selector, nullptr, nullptr, &result);
        EXPECT_EQ(result, c.result) << c.selector;
        if (c.handler) {
            ASSERT_EQ(plugin.ran.size(), 1u);
            EXPECT_EQ(plugin.ran[0], c.handler);
        } else {
            EXPECT_TRUE(plugin.ran.empty()) << c.selector;
        }
    }
}

TEST(FilterEntry, AnExceptionBecomesResultMinusOne) {
    RecordingPlugin plugin;
    plugin.throwInFinish = true;
    // Starts at 0, the success value, so -1 can only come from the guard.
    std::int16_t result = 0;
    RunGuarded(plugin, kFilterSelectorFinish, nullptr, nullptr, &result);
    EXPECT_EQ(result, -1);
    // Through the exported entry: a missing record throws below it.
    result = 0;
    ENTRYPOINT(kFilterSelectorStart, nullptr, nullptr, &result);
    EXPECT_EQ(result, -1);
    ENTRYPOINT(kFilterSelectorParameters, nullptr, nullptr, &result);
    EXPECT_EQ(result, -1);
}

using Selectors = StartFixture;

TEST_F(Selectors, ParametersKeepsTheBlockAndCountsItsCalls) {
    // Has to be set before MakeRecord, which otherwise puts the run state back to 0 after its
    // Parameters call.
    showWindow = true; // the run state as Parameters leaves it
    MakeRecord(100, 100);
    ASSERT_NE(record.parameters, nullptr);
    EXPECT_EQ(GlobalSize(record.parameters), sizeof(FilterParameterBlock));
    auto* block = static_cast<FilterParameterBlock*>(record.parameters);
    EXPECT_EQ(gParameterBlock, block);
    // A newly allocated block starts at 1. A Parameters call that finds a block already in the
    // record sets 2, whether the state was 1 or 0 before, and keeps the same block.
    EXPECT_EQ(block->runState, 1);
    EXPECT_EQ(block->platformData, &platform);
    EXPECT_EQ(block->imageMode, kImageModeRGB);
    EXPECT_EQ(Select(kFilterSelectorParameters), 0);
    EXPECT_EQ(block->runState, 2);
    EXPECT_EQ(record.parameters, block);
    block->runState = 0; // after a run
    EXPECT_EQ(Select(kFilterSelectorParameters), 0);
    EXPECT_EQ(block->runState, 2);
}

TEST_F(Selectors, ParametersAnswersOutOfMemoryWhenTheBlockCannotBeHad) {
    // An empty record has no block, which forces the allocation that is then made to fail.
    // MakeRecord cannot be used, as it asserts that Parameters succeeds.
    record = FilterRecord{};
    w32::headless::FailGlobalAlloc(1);
    EXPECT_EQ(Select(kFilterSelectorParameters), kResultMemFullErr);
    EXPECT_EQ(record.parameters, nullptr);
}

// The need is width x height x 4 bytes. For 1000 x 1000 that is 4000000, so a host space of
// exactly 4000000 is refused and 4000001 is enough; bufferSpace then reports the need.
TEST_F(Selectors, PrepareNeedsStrictlyLessThanTheHostsSpace) {
    struct Case {
        std::int16_t width, height;
        std::int32_t maxSpace;
        std::int16_t result;
        std::int32_t bufferSpace;
    };
    const Case cases[] = {
        {1000, 1000, 4000000, kResultMemFullErr, 0},
        {1000, 1000, 4000001, 0, 4000000},
        {10, 10, 401, 0, 400},
        // 32767 x 32767 x 4 is more than 32 bits hold; it must not wrap into
        // a small need.
        {32767, 32767, INT32_MAX, kResultMemFullErr, 0},
    };
    // The largest case needs 4294705156 bytes, which would read as -262140 in a signed 32-bit
    // integer and so pass as less than the host's space.
    for (const Case& c : cases) {
        MakeRecord(c.width, c.height);
        record.maxSpace = c.maxSpace;
        // A value that neither outcome produces, so the 0 expected on refusal must have been
        // written by Prepare.
        record.bufferSpace = -7;
        // Alerts add up over the cases, so each one is measured against the count just before its
        // call.
        const std::size_t before = AlertsShown();
        EXPECT_EQ(Select(kFilterSelectorPrepare), c.result) << c.width << " " << c.maxSpace;
        EXPECT_EQ(record.bufferSpace, c.bufferSpace);
        if (c.result == 0) {
            EXPECT_EQ(AlertsShown(), before);
        } else {
            ASSERT_EQ(AlertsShown(), before + 1);
            const auto& box = w32::headless::MessageBoxes().back();
            EXPECT_EQ(box.text,
                      "Quintara 3D EmberlineFilter can't complete your request.  Try relaunching "
                      "your application.");
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_TASKMODAL | MB_ICONHAND));
        }
        GlobalFree(record.parameters);
        // MakeRecord frees a block it finds in the record, so the pointer must not outlive the
        // block into the next case.
        record.parameters = nullptr;
    }
}

TEST_F(Selectors, ContinueEmptiesTheRectanglesAndFinishAnswersZero) {
    MakeRecord(50, 40);
    // Every edge starts non-zero, so each zero read below was written by Continue.
    record.inRect = PIRect{1, 2, 3, 4};
    record.outRect = PIRect{5, 6, 7, 8};
    EXPECT_EQ(Select(kFilterSelectorContinue), 0);
    EXPECT_EQ(record.inRect.bottom, 0);
    EXPECT_EQ(record.inRect.right, 0);
    EXPECT_EQ(record.outRect.top, 0);
    EXPECT_EQ(record.outRect.right, 0);
    EXPECT_EQ(Select(kFilterSelectorFinish), 0);
}

TEST_F(Selectors, AboutShowsThePictureOverThePlatformWindowWhenThereIsOne) {
    // About gets this record in place of the filter record. Zeroed, it has no platform data, which
    // covers the case without an owner window.
    AboutRecord about{};
    w32::headless::ScriptDialog("#156", {w32::headless::Ok()});
    EXPECT_EQ(Select(kFilterSelectorAbout, &about), 0);
    ASSERT_EQ(w32::headless::DialogRuns().size(), 1u);
    EXPECT_EQ(w32::headless::DialogRuns().back().result, IDOK);

    HWND window =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PlatformData data{reinterpret_cast<std::intptr_t>(window)};
    about.platformData = &data;
    // The scripted call runs while the box is open and writes through this reference; the Ok step
    // has to come after it, because it ends the dialog.
    bool ownedByWindow = false;
    w32::headless::ScriptDialog(
        "#156",
        {w32::headless::Call([&](HWND box) { ownedByWindow = GetWindow(box, GW_OWNER) == window; }),
         w32::headless::Ok()});
    EXPECT_EQ(Select(kFilterSelectorAbout, &about), 0);
    EXPECT_TRUE(ownedByWindow);
    EXPECT_EQ(AlertsShown(), 0u);
    DestroyWindow(window);
}

TEST_F(Selectors, TrampolinesCallTheBlocksProceduresAndNeverNull) {
    // A zeroed block has no host procedures, so those trampolines that return a value must answer
    // with an error instead of calling through null.
    FilterParameterBlock block{};
    gParameterBlock = &block;
    EXPECT_NE(HostAdvanceState(), 0);
    EXPECT_NE(HostColorServices(nullptr), 0);
    EXPECT_NE(HostDisplayPixels(nullptr, nullptr, 0, 0, nullptr), 0);
    HostProcessEvent(nullptr); // nothing to call, nothing happens

    MakeRecord(50, 40);
    record.colorServices = ColourServices;
    InstallHostProcedures(block, record);
    // MakeRecord's Parameters call made the record's own block the current one. The trampolines
    // read this global, so it must point back at the local block before they are called.
    gParameterBlock = &block;
    // The trampoline must hand the host's answer through unchanged: the script gives -5 and the
    // caller sees -5.
    answers = {-5};
    EXPECT_EQ(block.callAdvanceState(), -5);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(block.callColorServices(nullptr), 0);
    EXPECT_NE(block.callDisplayPixels(nullptr, nullptr, 0, 0, nullptr), 0); // none offered
    // Covers the case of no block at all, and also keeps the global from pointing at a local that
    // is about to go.
    gParameterBlock = nullptr;
    EXPECT_NE(HostAdvanceState(), 0);
}

} // namespace
