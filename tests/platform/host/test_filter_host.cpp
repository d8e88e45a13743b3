// The host stand-in driven by test plug-ins (entries written here) and by the
// filter's own entry: sampling, padding, fresh buffers, write-back and its
// protection, the Continue loop, failures, and what the host records of
// displayPixels and colorServices.
#include "app/host/FilterEntry.h"
#include "host/filter_host.h"
#include "support/test_paths.h"
#include "win32/win_headless.h"
#include "win32/win_controls.h"
#include "win32/win_gdi_bitmaps.h"
#include "win32/win_gdi_objects.h"
#include "win32/win_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using host::FilterHost;
using host::Image;

// The behaviour of the test plug-in for the running test.
std::function<std::int16_t(std::int16_t selector, FilterRecord &record)> gPlugin;

// Run takes a plain entry function, which can capture nothing, so the behaviour of each test comes
// through the global gPlugin. With none installed each selector is answered with 0, which the host
// takes as success. The third argument is ignored.
void TestEntry(std::int16_t selector, void *record, intptr_t *, std::int16_t *result) {
    *result = gPlugin ? gPlugin(selector, *static_cast<FilterRecord *>(record)) : 0;
}

// The tests share gPlugin and the headless window state, so both are put back before each test.
// The lambdas put into gPlugin mostly capture a test's locals by reference. TearDown drops them so
// that none outlives the variables it points to.
class FilterHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        cvtest::use_own_settings_folder(); // OK saves the filter's settings
        w32::headless::Reset();
        gPlugin = nullptr;
        // The filter's main window gets a user who presses its OK button
        // (control 1017) once.
        w32::headless::SetIdleHook([pressed = false]() mutable {
            HWND dialog = GetActiveWindow();
            HWND ok = dialog ? GetDlgItem(dialog, 1017) : nullptr;
            // The flag lives in the closure, so the press is posted at most once for each SetUp,
            // however often the hook runs. Until a window with that control is active the hook
            // does nothing and is simply asked again.
            if (pressed || !ok)
                return false;
            pressed = true;
            // As with a real click, the focus moves to the button before its command arrives, so a
            // field that had the focus loses it first.
            SetFocus(ok);
            // Posted, not sent: the command waits in the queue and is handled by the message loop
            // after this hook has returned.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1017, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
            return true;
        });
    }
    void TearDown() override {
        w32::headless::SetIdleHook(nullptr);
        gPlugin = nullptr;
    }
};

// A 4 x 4 RGB image whose red plane counts 0..15 row by row, green is 10 x
// red and blue 200.
Image Counting() {
    Image image(4, 4, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t *p = image.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(y * 4 + x);
            // The largest value is 10 * 15 = 150, which fits a byte, so green never wraps and the
            // mean of a cell's green is exactly ten times the unrounded mean of its red.
            p[1] = static_cast<std::uint8_t>(10 * (y * 4 + x));
            p[2] = 200;
        }
    return image;
}

// At Start: asks for inRect at `rate` with `padding` and copies what came.
struct Sampled {
    // One entry for each row, holding only the bytes of the pixels; whatever the host leaves
    // between rows is dropped.
    std::vector<std::vector<std::uint8_t>> rows;
    std::int32_t rowBytes = 0;
};
// Installs a plug-in, runs the host once over Counting() and returns what Start copied. The lambda
// refers to this function's parameters and locals, so it is good only until the return: a later
// run needs a gPlugin of its own.
Sampled Sample(PIRect inRect, int rate, std::int16_t padding) {
    Sampled sampled;
    gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
        if (selector != kFilterSelectorStart)
            return 0;
        // The rectangle counts in cells of the reduced picture, in the order top, left, bottom,
        // right. At rate 2, {0, 0, 2, 2} therefore covers all 4 x 4 pixels.
        r.inRect = inRect;
        r.inLoPlane = 0;
        // The plane range includes both ends, so 0 to 2 asks for three planes and each pixel takes
        // 3 bytes.
        r.inHiPlane = 2;
        r.outRect = PIRect{};
        // The rate is 16.16 fixed point: 2 becomes 0x20000.
        r.inputRate = rate << 16;
        r.inputPadding = padding;
        if (std::int16_t result = r.advanceState())
            return result;
        sampled.rowBytes = r.inRowBytes;
        const int width = inRect.right - inRect.left;
        for (int y = 0; y < inRect.bottom - inRect.top; ++y) {
            // Rows are found by the host's stride, not by width * 3, as a row may be longer than
            // its pixels.
            const auto *row = static_cast<const std::uint8_t *>(r.inData) + y * r.inRowBytes;
            sampled.rows.emplace_back(row, row + width * 3);
        }
        // With both rectangles empty at the end of Start the host has no Continue call to make.
        r.inRect = PIRect{};
        return 0;
    };
    FilterHost host(Counting(), false);
    // EXPECT and not ASSERT: a fatal assertion returns from the function without a value, which
    // one that returns Sampled cannot do.
    EXPECT_TRUE(host.Run(TestEntry).applied);
    return sampled;
}

TEST_F(FilterHostTest, RateTwoGivesTheRoundedMeanOfEachCell) {
    const Sampled s = Sample(PIRect{0, 0, 2, 2}, 2, 255);
    ASSERT_EQ(s.rows.size(), 2u);
    // Two RGB pixels need 6 bytes. The host must give a longer row, so that a plug-in that steps
    // by the width instead of inRowBytes reads wrong pixels here.
    EXPECT_GT(s.rowBytes, 2 * 3);
    // Red cells: {0,1,4,5} 2.5 -> 3, {2,3,6,7} 4.5 -> 5, {8,9,12,13} 10.5 -> 11,
    // {10,11,14,15} 12.5 -> 13; green is ten times as much, exactly.
    EXPECT_EQ(s.rows[0], (std::vector<std::uint8_t>{3, 25, 200, 5, 45, 200}));
    EXPECT_EQ(s.rows[1], (std::vector<std::uint8_t>{11, 105, 200, 13, 125, 200}));
}

TEST_F(FilterHostTest, CellsOutsideTheImageTakeThePadding) {
    // Cells 1 and 2 each way, two pixels wide: cell (1, 1) holds pixels 2 and 3 of both
    // directions, red 10, 11, 14 and 15, mean 12.5, rounded to 13. The other three start at pixel
    // 4, past the edge, and take 255 in every plane, blue too.
    Sampled s = Sample(PIRect{1, 1, 3, 3}, 2, 255);
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0], (std::vector<std::uint8_t>{13, 125, 200, 255, 255, 255}));
    EXPECT_EQ(s.rows[1], (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 255}));
    // Edge replication takes the nearest pixel of the image.
    s = Sample(PIRect{-1, 0, 0, 1}, 1, kPaddingReplicateEdge);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0], (std::vector<std::uint8_t>{0, 0, 200}));
}

// Two calls to advanceState within one Start. The first buffer's change must show in the second
// buffer, and the second's must reach the result although no further call follows it.
TEST_F(FilterHostTest, EachCallHandsOutFreshBuffersAndWritesTheLastBack) {
    const void *first = nullptr;
    const void *second = nullptr;
    gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
        if (selector != kFilterSelectorStart)
            return 0;
        r.inRect = r.outRect = r.filterRect;
        r.inHiPlane = r.outHiPlane = 2;
        r.inputRate = 0x10000;
        EXPECT_EQ(r.advanceState(), 0);
        first = r.outData;
        static_cast<std::uint8_t *>(r.outData)[0] = 99; // written back by the next call
        EXPECT_EQ(r.advanceState(), 0);
        second = r.outData;
        EXPECT_EQ(static_cast<const std::uint8_t *>(r.outData)[0], 99);
        static_cast<std::uint8_t *>(r.outData)[r.outRowBytes + 3] = 77; // pixel (1, 1), red
        // The rectangles are emptied after the last write, yet pixel (1, 1) is still expected in
        // the result: the last write-back goes by the rectangle the buffer was handed out for, not
        // by what the record says now.
        r.inRect = r.outRect = PIRect{};
        return 0;
    };
    FilterHost host(Counting(), false);
    ASSERT_TRUE(host.Run(TestEntry).applied);
    EXPECT_NE(first, second);
    EXPECT_EQ(host.Result().Pixel(0, 0)[0], 99);
    EXPECT_EQ(host.Result().Pixel(1, 1)[0], 77);
    // Red there is 2 * 4 + 2 = 10 as in Counting(): a pixel not written keeps its value through
    // both write-backs.
    EXPECT_EQ(host.Result().Pixel(2, 2)[0], 10);
}

// The buffer is changed and outRect is left filled, so only the non-zero result of Start can keep
// the 99 out of the picture. The outcome must name the selector that failed and pass on its result
// unchanged.
TEST_F(FilterHostTest, NothingIsWrittenWhenStartFails) {
    gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
        if (selector != kFilterSelectorStart)
            return 0;
        r.outRect = r.filterRect;
        r.outHiPlane = 2;
        EXPECT_EQ(r.advanceState(), 0);
        static_cast<std::uint8_t *>(r.outData)[0] = 99;
        return 1;
    };
    FilterHost host(Counting(), false);
    const host::RunOutcome outcome = host.Run(TestEntry);
    EXPECT_FALSE(outcome.applied);
    EXPECT_EQ(outcome.selector, kFilterSelectorStart);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(host.Result(), Counting());
}

TEST_F(FilterHostTest, AProtectedTransparencyIsNeverWritten) {
    Image rgba(2, 1, 4);
    rgba.pixels = {1, 2, 3, 40, 5, 6, 7, 80};
    gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
        if (selector != kFilterSelectorStart)
            return 0;
        EXPECT_EQ(r.filterCase, kFilterCaseProtectedTransparencyNoSelection);
        EXPECT_EQ(r.inLayerPlanes, 3);
        EXPECT_EQ(r.inTransparencyMask, 1);
        r.outRect = r.filterRect;
        // Plane 3 is the transparency. Asking for it is allowed even when it is protected; the
        // protection acts at the write-back, which leaves that plane out.
        r.outHiPlane = 3;
        EXPECT_EQ(r.advanceState(), 0);
        auto *out = static_cast<std::uint8_t *>(r.outData);
        // One row of two pixels with four planes is 8 bytes, so the stride plays no part.
        for (int i = 0; i < 8; ++i)
            out[i] = 200;
        r.outRect = PIRect{};
        return 0;
    };
    FilterHost host(rgba, true);
    ASSERT_TRUE(host.Run(TestEntry).applied);
    EXPECT_EQ(host.Result().pixels, (std::vector<std::uint8_t>{200, 200, 200, 40, 200, 200, 200, 80}));

    // Editable, the same write reaches the transparency.
    gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
        if (selector != kFilterSelectorStart)
            return 0;
        EXPECT_EQ(r.filterCase, kFilterCaseEditableTransparencyNoSelection);
        r.outRect = r.filterRect;
        r.outHiPlane = 3;
        EXPECT_EQ(r.advanceState(), 0);
        static_cast<std::uint8_t *>(r.outData)[3] = 1;
        r.outRect = PIRect{};
        return 0;
    };
    FilterHost editable(rgba, false);
    ASSERT_TRUE(editable.Run(TestEntry).applied);
    EXPECT_EQ(editable.Result().Pixel(0, 0)[3], 1);
}

// Start only sets outRect and never calls advanceState itself. The host must fetch the buffer
// before each Continue and write it back after, until the plug-in leaves the rectangles empty.
TEST_F(FilterHostTest, ContinueRunsUntilTheRectanglesAreEmpty) {
    std::vector<std::int16_t> selectors;
    int continues = 0;
    gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
        selectors.push_back(selector);
        if (selector == kFilterSelectorStart) {
            r.outRect = PIRect{0, 0, 1, 4};
            r.outHiPlane = 2;
        } else if (selector == kFilterSelectorContinue) {
            // A row at a time: each delivered row is made white.
            auto *out = static_cast<std::uint8_t *>(r.outData);
            for (int i = 0; i < 12; ++i)
                out[i] = 255;
            ++continues;
            // The rectangle moves through rows 0-1, 1-2, 2-3 and 3-4. At the fourth, bottom is 4
            // and it is emptied, which gives the four Continue calls expected below.
            if (r.outRect.bottom == 4) {
                r.outRect = PIRect{};
            } else {
                ++r.outRect.top;
                ++r.outRect.bottom;
            }
        }
        return 0;
    };
    FilterHost host(Counting(), false);
    ASSERT_TRUE(host.Run(TestEntry).applied);
    EXPECT_EQ(continues, 4);
    EXPECT_EQ(selectors.front(), kFilterSelectorParameters);
    EXPECT_EQ(selectors.back(), kFilterSelectorFinish);
    // Blue of column 3 is the last of the 12 bytes of a row and was 200, so 255 shows that the row
    // was written to its end.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(host.Result().Pixel(3, y)[2], 255);
}

// Each request is refused with the parameter error, gets no buffers and leaves one complaint. The
// plug-in returns the refusal as its own result, so the run is not applied.
TEST_F(FilterHostTest, BadRequestsAreRefused) {
    struct Case {
        const char *what;
        std::function<void(FilterRecord &)> request;
    };
    const Case cases[] = {
        {"planes beyond the image",
         [](FilterRecord &r) {
             r.inRect = r.filterRect;
             r.inHiPlane = 3;
         }},
        {"a fractional rate",
         [](FilterRecord &r) {
             r.inRect = r.filterRect;
             r.inHiPlane = 2;
             // 0x18000 is 1.5 in 16.16 fixed point; the host takes whole rates only.
             r.inputRate = 0x18000;
         }},
        {"output outside the image",
         [](FilterRecord &r) {
             r.outRect = PIRect{0, 0, 5, 4};
             r.outHiPlane = 2;
         }},
        {"input outside when padding asks for an error",
         [](FilterRecord &r) {
             // Three cells at rate 2 reach pixel 5, but the image ends at pixel 3. With another
             // padding this would be filled, as in the padding test above.
             r.inRect = PIRect{0, 0, 3, 3};
             r.inHiPlane = 2;
             r.inputRate = 0x20000;
             r.inputPadding = kPaddingErrorOutside;
         }},
    };
    for (const Case &c : cases) {
        // Stays 0 until Start is refused, so the selectors before it succeed and the run gets that
        // far.
        std::int16_t answer = 0;
        gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
            if (selector == kFilterSelectorStart) {
                c.request(r);
                answer = r.advanceState();
                EXPECT_EQ(r.inData, nullptr);
                EXPECT_EQ(r.outData, nullptr);
            }
            return answer;
        };
        FilterHost host(Counting(), false);
        EXPECT_FALSE(host.Run(TestEntry).applied) << c.what;
        EXPECT_EQ(answer, kResultParamErr) << c.what;
        EXPECT_EQ(host.Complaints().size(), 1u) << c.what;
    }
}

TEST_F(FilterHostTest, DisplayPixelsDrawsThePictureThroughItsMaskAndKeepsTheLast) {
    // A 3 x 2 map, 4 bytes a pixel, row stride 16; the mask is its byte 3:
    // opaque, clear and half in the three columns.
    std::uint8_t pixels[2 * 16] = {};
    const std::uint8_t alphas[3] = {255, 0, 128};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint8_t *p = pixels + y * 16 + x * 4;
            p[0] = static_cast<std::uint8_t>(10 * x);
            p[1] = static_cast<std::uint8_t>(10 * y);
            p[2] = 7;
            p[3] = alphas[x];
        }
    // The mask lies within the picture's own buffer: it starts at byte 3 and steps 4 bytes a pixel
    // and 16 a row, like the colours.
    PSPixelMask mask{nullptr, pixels + 3, 16, 4, 0};
    PSPixelMap map{};
    map.version = 1;
    map.bounds = VRect{0, 0, 2, 3};
    map.imageMode = kImageModeRGB;
    map.rowBytes = 16;
    map.colBytes = 4;
    map.planeBytes = 1;
    map.baseAddr = pixels;
    map.masks = &mask;

    // The device context: a 16 x 12 bitmap painted blue.
    HDC context = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    // Made from the screen's context, since a new memory context holds a monochrome bitmap and one
    // compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 12);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ previous = SelectObject(context, bitmap);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT all{0, 0, 16, 12};
    FillRect(context, &all, blue);
    int calls = 0;
    gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
        if (selector != kFilterSelectorStart)
            return 0;
        // An earlier, larger picture elsewhere, then the map at row 5,
        // column 6; a pointer that is no device context is refused.
        const VRect whole{0, 0, 2, 3};
        ++calls;
        if (std::int16_t e = r.displayPixels(&map, &whole, 0, 0, context))
            return e;
        int notAContext = 0;
        // 99 is a failure of the test's own: returned from Start, it makes the run not applied and
        // the assertion below fail.
        if (r.displayPixels(&map, &whole, 0, 0, &notAContext) != kResultParamErr)
            return 99;
        const VRect source{0, 0, 2, 3};
        return r.displayPixels(&map, &source, 5, 6, context);
    };
    FilterHost host(Counting(), false);
    ASSERT_TRUE(host.Run(TestEntry).applied);
    ASSERT_EQ(calls, 1);
    // The refused call counts too: one drawn at (0, 0), one refused, one drawn at row 5, column 6.
    EXPECT_EQ(host.DisplayCount(), 3);
    ASSERT_TRUE(host.LastDisplay());
    const host::DisplayedPicture &shown = *host.LastDisplay();
    EXPECT_TRUE(shown.masked);
    EXPECT_EQ(shown.dstRow, 5);
    EXPECT_EQ(shown.dstCol, 6);
    EXPECT_EQ(shown.platformContext, context);
    ASSERT_EQ(shown.picture.width, 3);
    ASSERT_EQ(shown.picture.height, 2);
    // The record keeps the colours unblended with the mask as fourth channel: the clear column is
    // still 10, 0, 7 with 0, though nothing of it shows in the context.
    EXPECT_EQ(shown.picture.pixels, (std::vector<std::uint8_t>{0, 0,  7, 255, 10, 0,  7, 0, 20, 0,  7, 128, //
                                                               0, 10, 7, 255, 10, 10, 7, 0, 20, 10, 7, 128}));

    // Drawn at column 6, row 5: the opaque column as it is, the clear one
    // the grid's light square (columns 0-7), the half one half way between
    // its colour and the grid's dark square (columns 8-15): 20 * 128/255 +
    // 204 * 127/255 = 111.6 red, 101.6 green, 105.1 blue.
    struct Expected {
        int x, y;
        COLORREF colour;
    };
    // The points around the 3 x 2 area must still be blue, so the drawing stays within its bounds.
    // The two in row 0 come from the first call and show that the later one left it in place.
    const Expected expected[] = {
        {6, 5, RGB(0, 0, 7)},       {7, 5, RGB(255, 255, 255)}, {8, 5, RGB(112, 102, 105)}, {6, 6, RGB(0, 10, 7)},
        {7, 6, RGB(255, 255, 255)}, {8, 6, RGB(112, 107, 105)}, {5, 5, RGB(0, 0, 255)},     {9, 5, RGB(0, 0, 255)},
        {6, 4, RGB(0, 0, 255)},     {6, 7, RGB(0, 0, 255)},     {0, 0, RGB(0, 0, 7)},       {1, 0, RGB(255, 255, 255)},
    };
    for (const Expected &e : expected)
        EXPECT_EQ(GetPixel(context, e.x, e.y), e.colour) << e.x << "," << e.y;
    // A bitmap cannot be deleted while it is selected into a context, so the earlier one goes back
    // first.
    SelectObject(context, previous);
    DeleteObject(bitmap);
    DeleteObject(blue);
    DeleteDC(context);
}

// The plug-in offers red 9. A scripted colour replaces it, while a cancel and an empty script
// leave it; only the result tells those two apart. The prompt is recorded in all three cases.
TEST_F(FilterHostTest, ColourServicesAnswerFromTheScriptAndRecordThePrompt) {
    struct Case {
        const char *what;
        std::function<void(FilterHost &)> script;
        std::int16_t result;
        std::int16_t red;
    };
    const Case cases[] = {
        {"a scripted colour", [](FilterHost &h) { h.ScriptColour(255, 1, 2); }, 0, 255},
        {"cancel", [](FilterHost &h) { h.ScriptColourCancel(); }, kResultUserCanceled, 9},
        {"no script keeps the colour", [](FilterHost &) {}, 0, 9},
    };
    for (const Case &c : cases) {
        // Starting values that no case expects, so a run that never reaches colorServices fails.
        std::int16_t result = 99;
        std::int16_t red = -1;
        gPlugin = [&](std::int16_t selector, FilterRecord &r) -> std::int16_t {
            if (selector != kFilterSelectorStart)
                return 0;
            // A Pascal string: the first byte is the length, 13 for " Select color" with its
            // leading space. The host records the text without that byte.
            std::uint8_t prompt[256] = {13, ' ', 'S', 'e', 'l', 'e', 'c', 't', ' ', 'c', 'o', 'l', 'o', 'r'};
            ColorServicesInfo info{};
            info.infoSize = 36;
            info.colorComponents[0] = 9;
            info.selectorParameter = prompt;
            result = r.colorServices(&info);
            red = info.colorComponents[0];
            return 0;
        };
        FilterHost host(Counting(), false);
        c.script(host);
        ASSERT_TRUE(host.Run(TestEntry).applied);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(red, c.red) << c.what;
        ASSERT_EQ(host.ColourPrompts().size(), 1u);
        EXPECT_EQ(host.ColourPrompts()[0], " Select color");
    }
}

// The status lines a filter gives through hostProc (under this host's
// signature) reach the progress display beside the progress, in order, and
// are recorded; other selectors and empty data are not lines.
TEST_F(FilterHostTest, StatusLinesGoToTheProgressDisplayBesideTheProgress) {
    gPlugin = [](std::int16_t selector, FilterRecord &r) -> std::int16_t {
        if (selector != kFilterSelectorStart)
            return 0;
        EXPECT_EQ(r.hostSig, kEmberlineHostSignature);
        auto line = [&r](std::int16_t which, const char *text) {
            // hostProc gets a pointer to a value that holds the address of the text, not the text
            // itself.
            auto data = reinterpret_cast<intptr_t>(text);
            r.hostProc(which, &data);
        };
        r.progressProc(0, 4);
        line(kHostProcStatusText, "Making the maps of light 1.");
        line(kHostProcStatusText + 1, "not a status line");
        // The two forms of empty data: no pointer at all, then a pointer to a zero address.
        // Neither may add a line.
        r.hostProc(kHostProcStatusText, nullptr);
        line(kHostProcStatusText, nullptr);
        r.progressProc(2, 4);
        line(kHostProcStatusText, "Maps of light 1 done.");
        r.progressProc(4, 4);
        return 0;
    };
    FilterHost host(Counting(), false);
    std::vector<std::string> shown;
    // Both callbacks append to the same list, so the comparison also checks the order of lines and
    // progress among each other.
    host.SetProgressDisplay(
        [&](std::int32_t done, std::int32_t total) {
            shown.push_back(std::to_string(done) + "/" + std::to_string(total));
        },
        [&](const std::string &line) { shown.push_back(line); }, [] { return false; });
    ASSERT_TRUE(host.Run(TestEntry).applied);
    const std::vector<std::string> expected = {"0/4", "Making the maps of light 1.", "2/4", "Maps of light 1 done.",
                                               "4/4"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(host.StatusLines(), (std::vector<std::string>{expected[1], expected[3]}));
}

// Nothing is run here: the record and its window must be ready once the host is constructed.
TEST_F(FilterHostTest, PlatformDataHoldsAHiddenHostWindow) {
    FilterHost host(Counting(), false);
    const auto *platform = static_cast<const PlatformData *>(host.Record().platformData);
    ASSERT_NE(platform, nullptr);
    const HWND window = reinterpret_cast<HWND>(platform->hwnd);
    EXPECT_EQ(window, host.HostWindow());
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
}

// The filter's own entry.

TEST_F(FilterHostTest, OkRendersIntoRgbAndRgbaImagesAtFullSize) {
    Image rgba(40, 30, 4);
    for (size_t i = 0; i < rgba.pixels.size(); ++i)
        rgba.pixels[i] = static_cast<std::uint8_t>(i * 7);
    Image rgb(40, 30, 3);
    for (size_t i = 0; i < rgb.pixels.size(); ++i)
        rgb.pixels[i] = static_cast<std::uint8_t>(i * 5);
    for (const Image &image : {rgb, rgba}) {
        FilterHost host(image, false);
        const host::RunOutcome outcome = host.Run(ENTRYPOINT);
        EXPECT_TRUE(outcome.applied);
        EXPECT_NE(host.Result(), image); // the default text over it
        EXPECT_EQ(host.Result().channels, image.channels);
        // Start's full request and its preview, then the render's full request.
        ASSERT_EQ(host.AdvanceCalls().size(), 3u);
        // A 40 x 30 picture is previewed at rate 1, 0x10000 in fixed point; the small desktop test
        // below gets rate 2 for the same size.
        EXPECT_EQ(host.AdvanceCalls()[1].inputRate, 0x10000);
        EXPECT_EQ(host.AdvanceCalls()[2].inputRate, 0x10000);
        EXPECT_EQ(host.AdvanceCalls()[2].inRect.right, 40);
    }
}

TEST_F(FilterHostTest, OutOfMemoryAtTheSecondAdvanceIsReportedOnceAndEndsStart) {
    // Boxes are counted as a difference, so that exactly one more is asked for whatever the list
    // held before.
    const size_t boxes = w32::headless::MessageBoxes().size();
    FilterHost host(Image(40, 30, 3), false);
    // The second advance is the preview request within Start, so the full request before it has
    // already succeeded.
    host.FailAdvanceState(2, kResultMemFullErr);
    // The selectors are called one by one, not through Run, so that Start's own result and the
    // record it leaves can be looked at.
    ASSERT_EQ(host.Call(ENTRYPOINT, kFilterSelectorParameters), 0);
    // The filter shows the alert itself and answers 1, not the host's memory error. It must also
    // leave both rectangles empty.
    EXPECT_EQ(host.Call(ENTRYPOINT, kFilterSelectorStart), 1);
    const FilterRecord &r = host.Record();
    EXPECT_EQ(r.inRect.right - r.inRect.left, 0);
    EXPECT_EQ(r.outRect.bottom - r.outRect.top, 0);
    EXPECT_EQ(r.inRect.top, 0);
    EXPECT_EQ(r.outRect.left, 0);
    ASSERT_EQ(w32::headless::MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(w32::headless::MessageBoxes().back().text,
              "Quintara 3D EmberlineFilter can't complete your request.  Try relaunching your application.");
    EXPECT_EQ(w32::headless::MessageBoxes().back().caption, "Emberline Alert");
}

TEST_F(FilterHostTest, TheFilterAsksForAReducedPreviewOnASmallDesktop) {
    w32::headless::SetDesktopSize(240 + 20, 180 + 20);
    Image image(40, 30, 3);
    FilterHost host(image, false);
    ASSERT_TRUE(host.Run(ENTRYPOINT).applied);
    ASSERT_EQ(host.AdvanceCalls().size(), 3u);
    // Rate 2 halves both sides, 40 x 30 to the 20 x 15 checked below. Only the preview is reduced.
    EXPECT_EQ(host.AdvanceCalls()[1].inputRate, 2 << 16);
    EXPECT_EQ(host.AdvanceCalls()[2].inputRate, 0x10000); // the final render at full size
    ASSERT_TRUE(host.Preview().has_value());
    EXPECT_EQ(host.Preview()->width, 20);
    EXPECT_EQ(host.Preview()->height, 15);
}

} // namespace
