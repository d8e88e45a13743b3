// Start: the checks before any request, the planes chosen per filter case,
// the two requests to the host with the preview reduction between them, the
// failures of advanceState, and the image parameters left for the window.
#include "app/host/FilterParameterBlock.h"
#include "app/host/ImageParameters.h"
#include "app/host/ReductionFactor.h"
#include "app/host/StartSeams.h"
#include "start_fixture.h"
#include "win32/win_headless.h"
#include "win32/win_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Start = StartFixture;

// Stricter than having no area: all four edges must be zero, so a rectangle such as {3, 3, 3, 3}
// does not count.
bool Empty(const PIRect& r) {
    return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0;
}

// The margin of 240 x 180 leaves 784 x 588 on this desktop. Each side's ratio is rounded up and
// the larger one wins: 3000 / 784 and 2000 / 588 both give 4, 1568 / 784 is exactly 2, 1569 gives
// 3, and 32767 gives 42 across and 56 down.
TEST_F(Start, ReductionFactorOnA1024By768Desktop) {
    struct Case {
        std::int16_t width, height, factor;
    };
    const Case cases[] = {
        {784, 588, 1}, {785, 588, 2}, {784, 589, 2}, {3000, 2000, 4},
        {40, 30, 1},   {1568, 1, 2},  {1569, 1, 3},  {32767, 32767, 56},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeReductionFactor(c.width, c.height), c.factor)
            << c.width << "x" << c.height;
}

TEST_F(Start, ADesktopNoLargerThanTheMarginStillGivesAFactor) {
    // 240 x 180 and less leave no room; each available size counts as 1.
    for (auto [w, h] : {std::pair{240, 180}, std::pair{200, 100}, std::pair{1, 1}}) {
        w32::headless::SetDesktopSize(w, h);
        // With one pixel available each way the factor is simply the larger side: 40 for 40 x 30,
        // 9 for 7 x 9.
        EXPECT_EQ(ComputeReductionFactor(40, 30), 40) << w << "x" << h;
        EXPECT_EQ(ComputeReductionFactor(7, 9), 9) << w << "x" << h;
    }
    // Available sizes of 0 and -3 both count as 1, so the result is 100 and there is no division
    // by zero. The last case shows the height deciding: 100 / 100 is 1, 50 / 5 is 10.
    EXPECT_EQ(CeilingRatio(100, 50, 0, -3), 100);
    EXPECT_EQ(CeilingRatio(100, 50, 10, 10), 10);
    EXPECT_EQ(CeilingRatio(100, 50, 100, 5), 10);
}

TEST_F(Start, AFullRequestThenTheReducedPreview) {
    MakeRecord(200, 110);
    // The filter rectangle is moved off the origin to show that its position is reduced along with
    // its size.
    record.filterRect = PIRect{10, 10, 110, 200};
    // Factor 3 from a rectangle of 190 x 100 on 70 x 40 pixels to spare.
    w32::headless::SetDesktopSize(240 + 70, 180 + 40);
    ASSERT_EQ(Select(kFilterSelectorStart), 0);
    // The third request is the final render's (run state 0 renders at once).
    ASSERT_EQ(seen.size(), 3u);
    // The last request is back at a rate of 1, written 0x10000 in 16.16 fixed point, after the
    // preview had raised it to 3.
    EXPECT_EQ(seen[2].rate, 0x10000);
    EXPECT_EQ(seen[2].inRect.right, 200);
    EXPECT_EQ(seen[2].outRect.bottom, 110);
    const AdvanceSeen& full = seen[0];
    EXPECT_EQ(full.inRect.top, 10);
    EXPECT_EQ(full.inRect.right, 200);
    EXPECT_EQ(full.outRect.bottom, 110);
    EXPECT_EQ(full.inHi, 2);
    EXPECT_EQ(full.outHi, 2);
    const AdvanceSeen& reduced = seen[1];
    // Each edge is divided by 3 on its own and the remainder dropped: 10 gives 3, 110 gives 36 and
    // 200 gives 66. The preview size follows from these edges: 66 - 3 = 63 by 36 - 3 = 33.
    EXPECT_EQ(reduced.inRect.top, 3);
    EXPECT_EQ(reduced.inRect.left, 3);
    EXPECT_EQ(reduced.inRect.bottom, 36);
    EXPECT_EQ(reduced.inRect.right, 66);
    EXPECT_EQ(reduced.rate, 0x30000);
    EXPECT_EQ(reduced.padding, 255);
    EXPECT_EQ(reduced.outRect.bottom, 110); // the output stays full size
    EXPECT_EQ(reduced.outRect.right, 200);
    EXPECT_TRUE(Empty(record.maskRect));
    EXPECT_EQ(static_cast<FilterParameterBlock*>(record.parameters)->reductionFactor, 3);
    EXPECT_EQ(gPreviewWidth, 63);
    EXPECT_EQ(gPreviewHeight, 33);
    EXPECT_EQ(gImageWidth, 190);
    EXPECT_EQ(gImageHeight, 100);
    EXPECT_EQ(gReduced, 1);
    EXPECT_EQ(gFilterRecord, &record);
    EXPECT_EQ(gBackViewUsesHostBuffers, 1);
}

// Plane numbers count from 0 and the high one is included, so three planes end at 2. With
// transparency the alpha plane comes right after the layer planes, number 3 here, and -1 means
// there is none. In the refused rows the columns after the result are not looked at.
TEST_F(Start, PlanesPerFilterCase) {
    struct Case {
        const char* what;
        std::int16_t filterCase, mode, planes, layerPlanes, transparencyMask;
        std::int16_t result, inHi, outHi, planeCount, alphaPlane;
        std::uint8_t protectedAlpha;
    };
    const Case cases[] = {
        {"flat RGB", 1, kImageModeRGB, 3, 0, 0, 0, 2, 2, 3, -1, 0},
        {"floating selection", 3, kImageModeRGB, 3, 0, 0, 0, 2, 2, 3, -1, 0},
        {"flat CMYK", 1, kImageModeCMYK, 4, 0, 0, 0, 3, 3, 4, -1, 0},
        {"editable transparency", 4, kImageModeRGB, 4, 3, 1, 0, 3, 3, 4, 3, 0},
        {"protected transparency", 6, kImageModeRGB, 4, 3, 1, 0, 3, 2, 4, 3, 1},
        {"no case from the host", 0, kImageModeRGB, 3, 0, 0, 0, 2, 2, 3, -1, 0},
        {"editable without a mask", 4, kImageModeRGB, 4, 3, 0, kResultBadMode, 0, 0, 0, 0, 0},
        {"flat with two planes", 1, kImageModeRGB, 2, 0, 0, kResultBadMode, 0, 0, 0, 0, 0},
        {"protected with two planes", 7, kImageModeRGB, 2, 1, 1, kResultBadMode, 0, 0, 0, 0, 0},
        {"an unknown case", 8, kImageModeRGB, 3, 0, 0, kResultBadMode, 0, 0, 0, 0, 0},
        {"greyscale", 1, 1, 3, 0, 0, kResultBadMode, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MakeRecord(40, 30);
        record.filterCase = c.filterCase;
        record.imageMode = c.mode;
        record.planes = c.planes;
        record.inLayerPlanes = c.layerPlanes;
        record.inTransparencyMask = c.transparencyMask;
        // Clearing the log makes index 0 this case's full request again.
        seen.clear();
        EXPECT_EQ(Select(kFilterSelectorStart), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_TRUE(seen.empty()) << c.what;
        } else {
            ASSERT_EQ(seen.size(), 3u) << c.what; // Start's two, then the final render's
            EXPECT_EQ(seen[0].inLo, 0);
            EXPECT_EQ(seen[0].outLo, 0);
            EXPECT_EQ(seen[0].inHi, c.inHi) << c.what;
            EXPECT_EQ(seen[0].outHi, c.outHi) << c.what;
            EXPECT_EQ(gProtectedAlpha, c.protectedAlpha) << c.what;
            // Start reads four planes to get the host's alpha but writes only three. The globals
            // are read after the final render, so they show its three colour planes and no alpha,
            // not the values Start first chose.
            if (c.protectedAlpha) {
                // The final render works on the three colour planes only.
                EXPECT_EQ(seen[2].inHi, 2) << c.what;
                EXPECT_EQ(gPlaneCount, 3) << c.what;
                EXPECT_EQ(gAlphaPlane, -1) << c.what;
            } else {
                EXPECT_EQ(seen[2].inHi, c.inHi) << c.what;
                EXPECT_EQ(gPlaneCount, c.planeCount) << c.what;
                EXPECT_EQ(gAlphaPlane, c.alphaPlane) << c.what;
            }
        }
        GlobalFree(record.parameters);
        record.parameters = nullptr;
    }
}

TEST_F(Start, RefusalsBeforeAnyRequest) {
    MakeRecord(40, 30);
    void* parameters = record.parameters;
    // The block is only hidden from the record, then put back so that the next check gets past
    // this one and TearDown can free it.
    record.parameters = nullptr;
    EXPECT_EQ(Select(kFilterSelectorStart), 1);
    record.parameters = parameters;

    record.advanceState = nullptr;
    EXPECT_EQ(Select(kFilterSelectorStart), 1);
    // The count runs from SetUp, so a single alert also shows that the missing block was refused
    // without one.
    ASSERT_EQ(AlertsShown(), 1u); // the host-suite warning
    EXPECT_NE(w32::headless::MessageBoxes().back().text.find("3.0"), std::string::npos);
    EXPECT_TRUE(seen.empty());
}

// The full-size render's buffers hold rows of at most 8191 pixels: a wider
// image is told (its width and the limit) before anything is asked of the
// host, whatever its height; the widest taken goes on to its requests.
TEST_F(Start, AnImageWiderThanTheRenderTakesIsToldBeforeAnyRequest) {
    struct Case {
        std::int16_t width, height;
        bool refused;
    };
    const Case cases[] = {
        {8192, 6, true}, {8200, 600, true}, {10000, 7500, true}, {8191, 800, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        MakeRecord(c.width, c.height);
        seen.clear();
        // For the width that is accepted, the second answer fails the preview request, so the test
        // ends there without running a full-size render. The refused widths need no script, since
        // the host is never asked.
        answers = c.refused ? std::vector<std::int16_t>{}
                            : std::vector<std::int16_t>{0, kResultMemFullErr};
        const std::size_t before = AlertsShown();
        const std::int16_t result = Select(kFilterSelectorStart);
        if (c.refused) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(seen.empty());
            ASSERT_EQ(AlertsShown() - before, 1u);
            const std::string& said = w32::headless::MessageBoxes().back().text;
            EXPECT_NE(said.find(std::to_string(c.width) + " pixels wide"), std::string::npos)
                << said;
            EXPECT_NE(said.find("at most 8191 pixels wide"), std::string::npos) << said;
        } else {
            // Asked for the full image, then for the preview (refused here).
            EXPECT_EQ(seen.size(), 2u);
            // The line below indexes the log, so an empty one has to stop the test here.
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen[0].inRect.right - seen[0].inRect.left, c.width);
        }
        GlobalFree(record.parameters);
        record.parameters = nullptr;
    }
}

// Running out of memory is told to the user and answered with 1, while any other host error goes
// back unchanged and without an alert.
TEST_F(Start, FailuresOfAdvanceState) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> answers;
        std::int16_t result;
        std::size_t alerts;
    };
    const Case cases[] = {
        {"out of memory at the full request", {kResultMemFullErr}, 1, 1},
        {"out of memory at the preview", {0, kResultMemFullErr}, 1, 1},
        {"another error at the full request", {-50}, -50, 0},
        {"another error at the preview", {0, -9999}, -9999, 0},
    };
    for (const Case& c : cases) {
        MakeRecord(40, 30);
        answers = c.answers;
        seen.clear();
        const std::size_t before = AlertsShown();
        EXPECT_EQ(Select(kFilterSelectorStart), c.result) << c.what;
        // The failing answer is the last in each script, so equal counts prove that no request
        // follows a failure.
        EXPECT_EQ(seen.size(), c.answers.size()) << c.what;
        // MakeRecord and the requests leave these rectangles filled or not, but after a failure
        // both must be empty whichever request failed.
        EXPECT_TRUE(Empty(record.inRect)) << c.what;
        EXPECT_TRUE(Empty(record.outRect)) << c.what;
        EXPECT_EQ(AlertsShown() - before, c.alerts) << c.what;
        GlobalFree(record.parameters);
        record.parameters = nullptr;
    }
}

// At factor 1 the preview is as wide as the image, so a width of 5 is refused even though the
// height is 100. The one logged call shows that the check comes between the two requests; 6 x 6 is
// the smallest size accepted.
TEST_F(Start, APreviewOfFivePixelsOrLessIsRefusedAfterTheFullRequest) {
    MakeRecord(5, 100);
    EXPECT_EQ(Select(kFilterSelectorStart), 1);
    EXPECT_EQ(seen.size(), 1u);
    GlobalFree(record.parameters);
    MakeRecord(6, 6);
    seen.clear();
    EXPECT_EQ(Select(kFilterSelectorStart), 0);
    EXPECT_EQ(seen.size(), 3u); // with the final render's request
}

// The block holds each host procedure twice over: the host's own pointer, and a trampoline that
// callers use and that looks the pointer up in the current block.
TEST_F(Start, TheHostsProceduresGoIntoTheBlockBehindTrampolines) {
    MakeRecord(40, 30);
    // Must be set before Start, which installs the host's picker only when the record offers
    // colour services.
    record.colorServices = ColourServices;
    ASSERT_EQ(Select(kFilterSelectorStart), 0);
    auto* block = static_cast<FilterParameterBlock*>(record.parameters);
    EXPECT_EQ(block->advanceState, &AdvanceState);
    EXPECT_EQ(block->colorServices, &ColourServices);
    EXPECT_EQ(block->callAdvanceState, &HostAdvanceState);
    EXPECT_EQ(block->callColorServices, &HostColorServices);
    EXPECT_EQ(block->callDisplayPixels, &HostDisplayPixels);
    EXPECT_EQ(block->callProcessEvent, &HostProcessEvent);
    VColorPicker picker;
    EXPECT_EQ(picker.GetPicker(), &HostColorServices);
    EXPECT_EQ(picker.GetDivisor(), 256);
}

} // namespace
