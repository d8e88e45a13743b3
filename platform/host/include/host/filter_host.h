// The image editor's side of a filter run, without a screen.
//
// The host holds one image, fills a filter record for it and calls a filter
// entry per selector. Through the record it offers:
// - advanceState: delivers inData for inRect, planes inLoPlane..inHiPlane,
//   sampled at the integer rate inputRate (each pixel the rounded mean of
//   its rate x rate cell; cells outside the image take inputPadding), and
//   outData for outRect from the image as it stands. Every call writes the
//   previous outData back into a working copy, then hands out fresh buffers
//   and frees the old ones. Rows are padded: a row stride always exceeds
//   width x planes;
// - displayPixels: draws the picture it is shown into the device context it
//   is given, at the destination row and column, a masked picture blended
//   by its mask over a grid of light and dark grey squares as transparency
//   is shown; it keeps the last picture (a mask as alpha);
// - colorServices: answers from a script (a colour, or cancel) and records
//   each prompt;
// - processEvent, which records its calls, and abortProc and progressProc,
//   which go to a progress display when one is set;
// - hostProc (hostSig kEmberlineHostSignature), whose status lines go to
//   the progress display as well and are recorded;
// - platformData, whose first field is a hidden window of the host's.
// The working copy becomes the image only when Start, every Continue and
// Finish answered 0; a transparency plane protected by the filter case is
// never written.
#pragma once

#include "host/filter_record.h"
#include "host/host_image.h"
#include "win32/win_base.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

// A picture the filter showed through displayPixels, as RGBA.
struct DisplayedPicture {
    Image picture;
    std::int32_t dstRow = 0;
    std::int32_t dstCol = 0;
    void *platformContext = nullptr;
    bool masked = false;
};

// One call of advanceState by the filter: what it asked for and the answer.
struct AdvanceCall {
    PIRect inRect{};
    PIRect outRect{};
    std::int16_t inLoPlane = 0, inHiPlane = 0, outLoPlane = 0, outHiPlane = 0;
    std::int32_t inputRate = 0;
    std::int16_t result = 0;
};

// How a run ended: the selector that answered non-zero (or -1 when every
// one answered 0) and its result.
struct RunOutcome {
    std::int16_t selector = -1;
    std::int16_t result = 0;
    bool applied = false;
};

class FilterHost {
public:
    // The image must be RGB or RGBA. With protectAlpha an RGBA image is
    // offered as a layer with a protected transparency (case 6), else an
    // editable one (case 4); RGB is a flat image (case 1).
    FilterHost(Image image, bool protectAlpha);
    ~FilterHost();
    FilterHost(const FilterHost &) = delete;
    FilterHost &operator=(const FilterHost &) = delete;

    // Host memory offered to the filter (maxSpace), 1 GiB unless set.
    void SetMaxSpace(std::int32_t bytes);
    // The colour picker's answers: a colour, or cancel; with `once` the
    // first prompt no other answer takes alone, the later ones left to the
    // person's picker. Without either the picker answers with the colour it
    // was given.
    void ScriptColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool once = false);
    void ScriptColourCancel(bool once = false);
    // A colour the next prompt alone answers, before any other answer.
    void ScriptColourOnce(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Asks a person for a colour when no scripted answer is there: the
    // prompt and the colour given (changed in place); false for a cancel.
    using ColourPicker = std::function<bool(const std::string &prompt, std::array<std::uint8_t, 3> &rgb)>;
    void SetColourPicker(ColourPicker picker);
    // Shows the filter's progress (done of total) and the status line it
    // gives with it, and answers the filter's question whether the user
    // stopped it. Without them progress is not shown and nothing stops the
    // filter.
    void SetProgressDisplay(std::function<void(std::int32_t done, std::int32_t total)> show,
                            std::function<void(const std::string &line)> status, std::function<bool()> stopped);
    // Where the person stopped the filter from the progress display: the
    // progress last shown (done of total) and the status line then.
    struct StopPoint {
        bool stopped = false;
        std::int32_t done = 0, total = 0;
        std::string status;
    };
    const StopPoint &Stop() const { return stop_; }
    // The filter's `call`-th advanceState (1-based) answers `error`.
    void FailAdvanceState(int call, std::int16_t error);

    // One selector; the record persists between calls.
    std::int16_t Call(FilterEntryProc entry, std::int16_t selector);
    // Parameters, Prepare, Start, Continue while a rectangle is not empty,
    // Finish; the image takes the filter's output when all answered 0.
    RunOutcome Run(FilterEntryProc entry);

    FilterRecord &Record() { return record_; }
    const Image &Result() const { return image_; }
    HWND HostWindow() const;

    const std::vector<AdvanceCall> &AdvanceCalls() const { return advanceCalls_; }
    // The last picture shown through displayPixels, and how many were.
    const std::optional<DisplayedPicture> &LastDisplay() const { return lastDisplay_; }
    int DisplayCount() const { return displayCount_; }
    const std::vector<std::string> &ColourPrompts() const { return colourPrompts_; }
    int ProcessEventCalls() const { return processEvents_; }
    // The status lines the filter gave through hostProc, in order.
    const std::vector<std::string> &StatusLines() const { return statusLines_; }
    // The smallest input the filter was given through advanceState (the
    // first of equal ones): the reduced copy its preview works on.
    const std::optional<Image> &Preview() const { return preview_; }

    // Reasons advanceState gave for refusing a request, for diagnostics.
    const std::vector<std::string> &Complaints() const { return complaints_; }

    // The procedures the record holds; public so that the callbacks reach
    // the host whose call is running.
    std::int16_t AdvanceState();
    std::int16_t DisplayPixels(const PSPixelMap *source, const VRect *srcRect, std::int32_t dstRow, std::int32_t dstCol,
                               void *platformContext);
    std::int16_t ColorServices(ColorServicesInfo *info);
    void ProcessEvent(void *event);
    void Progress(std::int32_t done, std::int32_t total);
    void HostProc(std::int16_t selector, intptr_t *data);
    bool Aborted();

private:
    struct Buffer {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::int32_t rowBytes = 0;
    };

    void FillRecord();
    bool Deliver(std::int16_t &result);
    bool DeliverIn(Buffer &buffer, std::int16_t &result);
    bool DeliverOut(Buffer &buffer, std::int16_t &result);
    void WriteBackOut();
    bool Refuse(const std::string &why, std::int16_t &result);
    bool OutOfMemory(std::int16_t &result);
    int ProtectedPlane() const;
    bool DrawShown(const DisplayedPicture &shown, HDC context);
    // The grey of the transparency grid under a pixel of the context.
    static std::uint32_t TransparencyGrid(std::int32_t column, std::int32_t row);
    static constexpr int kGridShift = 3; // squares of 8 pixels
    static constexpr std::uint32_t kGridLight = 0xFF, kGridDark = 0xCC;

    Image image_;
    Image working_;
    bool protectAlpha_;
    FilterRecord record_{};
    PlatformData platformData_{};
    HWND window_ = nullptr;
    Buffer in_;
    Buffer out_;
    PIRect deliveredOut_{};
    std::int16_t deliveredOutLo_ = 0, deliveredOutHi_ = -1;
    int filterAdvanceCalls_ = 0;
    int failCall_ = 0;
    std::int16_t failError_ = 0;
    enum class ColourScript {
        None,
        Colour,
        Cancel
    } colourScript_ = ColourScript::None;
    bool colourScriptOnce_ = false;
    std::uint8_t colour_[3]{};
    std::deque<std::array<std::uint8_t, 3>> colourOnce_;
    ColourPicker picker_;
    std::function<void(std::int32_t, std::int32_t)> showProgress_;
    std::function<void(const std::string &)> showStatus_;
    std::function<bool()> stopped_;
    StopPoint stop_;
    std::vector<std::string> statusLines_;
    std::vector<AdvanceCall> advanceCalls_;
    std::optional<DisplayedPicture> lastDisplay_;
    int displayCount_ = 0;
    std::vector<std::uint32_t> shownRows_;
    std::vector<std::string> colourPrompts_;
    std::vector<std::string> complaints_;
    std::optional<Image> preview_;
    int processEvents_ = 0;
};

// Where a stopped render stopped, in words: "the render was stopped in its
// progress window at 37% (2220 of 6000 rows done, the status line)".
std::string DescribeStop(const FilterHost::StopPoint &stop);

} // namespace host
