/*
 * Plays the host to an image filter: it fills the filter's record, calls its selectors in order
 * and hands it pixels piece by piece. The filter asks for rectangles in the record; the host
 * copies input from image_ and output from working_ into fresh buffers, and copies finished output
 * back before the next delivery. The record's callbacks carry no context, so they reach the host
 * through gRunning, which is set around each selector call. image_ takes over the result only when
 * the finish call succeeds. Colour questions, progress, stops and displayed pictures are answered
 * or recorded along the way.
 */
#include "host/filter_host.h"

#include "win32/win_gdi_bitmaps.h"
#include "win32/win_memory.h"
#include "win32/win_resources.h"
#include "win32/win_windows.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// The host whose selector call is running; the record's procedures take no
// context of their own.
FilterHost *gRunning = nullptr;

constexpr const char *kHostWindowClass = "EmberlineHostWindow";
// Rates are fixed point with 16 fraction bits: 0x10000 is one image pixel for each delivered
// pixel, 0x20000 is two.
constexpr std::int32_t kUnitRate = 0x10000;
// Bounds the continue loop in Run, which would otherwise not end for a filter that keeps its
// rectangles filled.
constexpr int kMaxContinueCalls = 1 << 20;

// This and the callbacks below forward to the running host. Called outside a selector call they
// find none: those with a result return a parameter error, the others do nothing, and the abort
// test says no.
std::int16_t advance_state() {
    return gRunning ? gRunning->AdvanceState() : kResultParamErr;
}

std::int16_t display_pixels(const PSPixelMap *source, const VRect *srcRect, std::int32_t dstRow, std::int32_t dstCol,
                            void *platformContext) {
    return gRunning ? gRunning->DisplayPixels(source, srcRect, dstRow, dstCol, platformContext) : kResultParamErr;
}

std::int16_t color_services(ColorServicesInfo *info) {
    return gRunning ? gRunning->ColorServices(info) : kResultParamErr;
}

void process_event(void *event) {
    if (gRunning)
        gRunning->ProcessEvent(event);
}

std::uint8_t test_abort() {
    return gRunning && gRunning->Aborted() ? 1 : 0;
}

void progress(std::int32_t done, std::int32_t total) {
    if (gRunning)
        gRunning->Progress(done, total);
}

void host_proc(std::int16_t selector, intptr_t *data) {
    if (gRunning)
        gRunning->HostProc(selector, data);
}

bool empty(const PIRect &r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Padded so that the stride always exceeds the packed row, and 8-aligned.
std::int32_t padded_row_bytes(std::int32_t packed) {
    // A multiple of 8 gets a whole 8 more: 24 gives 32, as do 25 and 31. A filter that steps by
    // the packed width instead of the stride it was given therefore goes wrong from the second row
    // on.
    return (packed + 8) / 8 * 8;
}

// Packs four letters with the first in the highest byte. The array size of 5 counts the closing
// null, so a literal of any other length does not compile.
constexpr std::uint32_t code(const char (&c)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[3]));
}
static_assert(code("EmHs") == kEmberlineHostSignature);

HWND make_host_window() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    // A window class can be registered only once under its name, so a later host in the same
    // process looks it up first.
    if (!GetClassInfoExA(instance, kHostWindowClass, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance;
        wc.lpszClassName = kHostWindowClass;
        RegisterClassExA(&wc);
    }
    return CreateWindowExA(0, kHostWindowClass, "Emberline host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                           instance, nullptr);
}

// Sets the host running for the length of one selector call (calls nest
// when a filter re-enters; the outer host is put back).
class Running {
public:
    // The previous host is kept on the stack and restored by the destructor, so an early return or
    // an exception does not leave gRunning pointing at a host whose call is over.
    explicit Running(FilterHost *host) : previous_(gRunning) { gRunning = host; }
    ~Running() { gRunning = previous_; }

private:
    FilterHost *previous_;
};

} // namespace

// working_ copies the member image_, not the parameter, which has been moved from by then. This
// relies on image_ being declared before working_.
FilterHost::FilterHost(Image image, bool protectAlpha)
    : image_(std::move(image)), working_(image_), protectAlpha_(protectAlpha) {
    window_ = make_host_window();
    platformData_.hwnd = reinterpret_cast<intptr_t>(window_);
    // The record receives the address of platformData_, a member, so the window handle must be in
    // it before a filter looks and the host must stay where it is in memory.
    FillRecord();
}

FilterHost::~FilterHost() {
    // The parameter block a filter leaves in the record is kept between runs and freed only here,
    // so it must come from GlobalAlloc.
    if (record_.parameters)
        GlobalFree(record_.parameters);
    if (window_)
        DestroyWindow(window_);
}

HWND FilterHost::HostWindow() const {
    return window_;
}

void FilterHost::FillRecord() {
    FilterRecord &r = record_;
    // The record's sizes are 16 bits wide, so neither side of the image may exceed 32767.
    const auto width = static_cast<std::int16_t>(image_.width);
    const auto height = static_cast<std::int16_t>(image_.height);
    const bool alpha = image_.channels == 4;
    r.abortProc = test_abort;
    r.progressProc = progress;
    r.imageSize = PIPoint{height, width};
    r.planes = static_cast<std::int16_t>(image_.channels);
    r.filterRect = PIRect{0, 0, height, width};
    r.background = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    r.foreground = RGBColor{0, 0, 0};
    // A limit of 1 GiB until SetMaxSpace replaces it.
    r.maxSpace = 1 << 30;
    r.backColor = FilterColor{{255, 255, 255, 255}};
    r.foreColor = FilterColor{{0, 0, 0, 255}};
    r.hostSig = kEmberlineHostSignature;
    r.hostProc = host_proc;
    r.imageMode = kImageModeRGB;
    r.imageHRes = 72 << 16;
    r.imageVRes = 72 << 16;
    r.wholeSize = r.imageSize;
    // An sRGB display: gamma 2.2 and the Rec. 709 primaries with a D65 white.
    r.monitor = PlugInMonitor{144179, 41943, 21627, 19661, 39322, 9830, 3932, 20493, 21564, 0};
    r.platformData = &platformData_;
    r.processEvent = process_event;
    r.displayPixels = display_pixels;
    // ProtectedPlane later reads this field to decide whether alpha may be written. An image
    // without a fourth channel is flat, whatever protectAlpha_ says.
    r.filterCase = alpha ? (protectAlpha_ ? kFilterCaseProtectedTransparencyNoSelection
                                          : kFilterCaseEditableTransparencyNoSelection)
                         : kFilterCaseFlatImageNoSelection;
    r.dummyPlaneValue = -1;
    r.advanceState = advance_state;
    r.supportsPadding = 1;
    r.inputPadding = kPaddingDoesNotMatter;
    r.outputPadding = kPaddingDoesNotMatter;
    r.maskPadding = kPaddingDoesNotMatter;
    r.samplingSupport = 1; // integral rates
    r.inputRate = kUnitRate;
    r.maskRate = kUnitRate;
    r.colorServices = color_services;
    // With alpha the planes are announced as three layer planes and one transparency mask; without
    // it, as three planes that belong to no layer.
    if (alpha) {
        r.inLayerPlanes = r.outLayerPlanes = r.absLayerPlanes = 3;
        r.inTransparencyMask = r.outTransparencyMask = r.absTransparencyMask = 1;
    } else {
        r.inNonLayerPlanes = r.outNonLayerPlanes = r.absNonLayerPlanes = 3;
    }
    r.inPlaneBytes = r.outPlaneBytes = 1;
}

void FilterHost::SetMaxSpace(std::int32_t bytes) {
    record_.maxSpace = bytes;
}

// Sets the answer to the filter's colour questions. It stands until replaced, or for one question
// when `once` is set.
void FilterHost::ScriptColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool once) {
    colourScript_ = ColourScript::Colour;
    colourScriptOnce_ = once;
    colour_[0] = red;
    colour_[1] = green;
    colour_[2] = blue;
}

void FilterHost::ScriptColourCancel(bool once) {
    colourScript_ = ColourScript::Cancel;
    colourScriptOnce_ = once;
}

// Queued colours are used up first, one for each question, before the script or the picker is
// consulted.
void FilterHost::ScriptColourOnce(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    colourOnce_.push_back({red, green, blue});
}

void FilterHost::SetColourPicker(ColourPicker picker) {
    picker_ = std::move(picker);
}

void FilterHost::SetProgressDisplay(std::function<void(std::int32_t, std::int32_t)> show,
                                    std::function<void(const std::string &)> status, std::function<bool()> stopped) {
    showProgress_ = std::move(show);
    showStatus_ = std::move(status);
    stopped_ = std::move(stopped);
}

void FilterHost::Progress(std::int32_t done, std::int32_t total) {
    // Once a stop was seen the counts are frozen, since a filter may go on reporting progress
    // while it winds down. The display still gets the new numbers.
    if (!stop_.stopped) {
        stop_.done = done;
        stop_.total = total;
    }
    if (showProgress_)
        showProgress_(done, total);
}

void FilterHost::HostProc(std::int16_t selector, intptr_t *data) {
    // For a status text, data holds the address of a C string. It is copied into statusLines_, so
    // the filter may reuse its buffer.
    if (selector != kHostProcStatusText || !data || !*data)
        return;
    statusLines_.emplace_back(reinterpret_cast<const char *>(*data));
    if (showStatus_)
        showStatus_(statusLines_.back());
}

bool FilterHost::Aborted() {
    // The stop is asked for afresh at each call, and without a stop function the answer is no.
    if (!stopped_ || !stopped_())
        return false;
    // Only the first yes fixes the stop point, with the last status line so far; the counts are
    // those of the last progress report before it.
    if (!stop_.stopped) {
        stop_.stopped = true;
        stop_.status = statusLines_.empty() ? std::string() : statusLines_.back();
    }
    return true;
}

std::string DescribeStop(const FilterHost::StopPoint &stop) {
    // Widened before the multiplication, as 30,000,000 rows times 100 would overflow 32 bits. 150
    // of 400 gives 37, rounded down; a total of 0 gives 0 instead of a division by zero.
    const std::int64_t percent = stop.total > 0 ? std::int64_t(std::max(0, stop.done)) * 100 / stop.total : 0;
    std::string words = "the render was stopped in its progress window at " + std::to_string(percent) + "% (" +
                        std::to_string(stop.done) + " of " + std::to_string(stop.total) + " rows done";
    if (!stop.status.empty())
        words += ", " + stop.status;
    return words + ")";
}

// Makes one of the filter's own advance calls fail with `error`. Calls are counted from 1, and Run
// does not restart the count, so a second run continues it.
void FilterHost::FailAdvanceState(int call, std::int16_t error) {
    failCall_ = call;
    failError_ = error;
}

std::int16_t FilterHost::Call(FilterEntryProc entry, std::int16_t selector) {
    Running running(this);
    // Starts as success: a filter that leaves the result alone is taken to have succeeded. `data`
    // is likewise new for each call, so nothing a filter stores there lasts to the next selector.
    std::int16_t result = 0;
    intptr_t data = 0;
    entry(selector, &record_, &data, &result);
    return result;
}

int FilterHost::ProtectedPlane() const {
    // Decided by the record's case, not by protectAlpha_. Plane 3 is alpha; -1 matches no plane,
    // so nothing is held back.
    const bool isProtected = record_.filterCase == kFilterCaseProtectedTransparencyNoSelection ||
                             record_.filterCase == kFilterCaseProtectedTransparencyWithSelection;
    return isProtected && image_.channels == 4 ? 3 : -1;
}

bool FilterHost::Refuse(const std::string &why, std::int16_t &result) {
    // Notes the reason for later reading and returns false, so that a delivery can fail in a
    // single return statement.
    complaints_.push_back(why);
    result = kResultParamErr;
    return false;
}

bool FilterHost::OutOfMemory(std::int16_t &result) {
    complaints_.push_back("out of memory");
    result = kResultMemFullErr;
    return false;
}

bool FilterHost::DeliverIn(Buffer &buffer, std::int16_t &result) {
    // A read-only view of record_ itself, not a copy.
    const FilterRecord &r = record_;
    // Cleared first, so a refused or empty request leaves no pointer to an earlier buffer. An
    // empty rectangle is a valid request that delivers nothing.
    record_.inData = nullptr;
    record_.inRowBytes = 0;
    if (empty(r.inRect))
        return true;
    if (r.inLoPlane < 0 || r.inHiPlane < r.inLoPlane || r.inHiPlane >= image_.channels)
        return Refuse("input planes out of range", result);
    // A rate below one or with a fraction is refused: 0x18000, one and a half, does not pass.
    if (r.inputRate < kUnitRate || r.inputRate % kUnitRate != 0)
        return Refuse("input rate is not a whole number of pixels", result);
    // The input rectangle is in reduced coordinates. At rate 2 its column 10 stands for image
    // columns 20 and 21.
    const int rate = r.inputRate / kUnitRate;
    const int planes = r.inHiPlane - r.inLoPlane + 1;
    const int width = r.inRect.right - r.inRect.left;
    const int height = r.inRect.bottom - r.inRect.top;
    if (r.inputPadding == kPaddingErrorOutside) {
        // The edges are scaled back to image pixels in 64 bits before the comparison. For an image
        // 101 wide at rate 2, a right edge of 50 reaches 100 and passes, while 51 reaches 102 and
        // is refused.
        const std::int64_t scaledRight = static_cast<std::int64_t>(r.inRect.right) * rate;
        const std::int64_t scaledBottom = static_cast<std::int64_t>(r.inRect.bottom) * rate;
        if (r.inRect.left < 0 || r.inRect.top < 0 || scaledRight > image_.width || scaledBottom > image_.height)
            return Refuse("input rectangle outside the image", result);
    }
    buffer.rowBytes = padded_row_bytes(width * planes);
    const std::size_t size = static_cast<std::size_t>(buffer.rowBytes) * static_cast<std::size_t>(height);
    // The trailing parentheses zero the buffer, stride padding included. nothrow turns a failed
    // allocation into a null, which becomes the filter's out-of-memory result.
    buffer.bytes.reset(new (std::nothrow) std::uint8_t[size]());
    if (!buffer.bytes)
        return OutOfMemory(result);
    // Values from 0 to 255 are themselves the fill for pixels outside the image; other padding
    // modes fill with 0 unless the edge is replicated.
    const std::uint8_t padding =
        r.inputPadding >= 0 && r.inputPadding <= 255 ? static_cast<std::uint8_t>(r.inputPadding) : 0;
    const bool replicate = r.inputPadding == kPaddingReplicateEdge;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = buffer.bytes.get() + static_cast<std::size_t>(y) * buffer.rowBytes;
        const std::int64_t y0 = (static_cast<std::int64_t>(r.inRect.top) + y) * rate;
        for (int x = 0; x < width; ++x) {
            const std::int64_t x0 = (static_cast<std::int64_t>(r.inRect.left) + x) * rate;
            // The block of image pixels behind one delivered pixel, cut to the image. At rate 4 in
            // an image 102 wide, a block starting at 100 keeps columns 100 and 101, and the
            // average is taken over those alone.
            std::int64_t cy0 = std::max<std::int64_t>(y0, 0), cy1 = std::min<std::int64_t>(y0 + rate, image_.height);
            std::int64_t cx0 = std::max<std::int64_t>(x0, 0), cx1 = std::min<std::int64_t>(x0 + rate, image_.width);
            std::uint8_t *out = row + static_cast<std::size_t>(x) * planes;
            // An empty range means that the block lies wholly outside the image.
            if (cy0 >= cy1 || cx0 >= cx1) {
                if (!replicate) {
                    std::memset(out, padding, static_cast<std::size_t>(planes));
                    continue;
                }
                // The nearest pixel of the image.
                cy0 = std::clamp<std::int64_t>(y0, 0, image_.height - 1);
                // The block shrinks to a single edge pixel, so the averaging below simply copies
                // it.
                cx0 = std::clamp<std::int64_t>(x0, 0, image_.width - 1);
                cy1 = cy0 + 1;
                cx1 = cx0 + 1;
            }
            const std::int64_t count = (cy1 - cy0) * (cx1 - cx0);
            // Read from image_, not working_, so a filter does not see its own earlier output as
            // input during a run.
            for (int p = 0; p < planes; ++p) {
                std::int64_t sum = 0;
                for (std::int64_t sy = cy0; sy < cy1; ++sy)
                    for (std::int64_t sx = cx0; sx < cx1; ++sx)
                        sum += image_.Pixel(static_cast<int>(sx), static_cast<int>(sy))[r.inLoPlane + p];
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives (10 +
                // 2) / 4 = 3. At rate 1 the count is 1 and the value passes unchanged.
                out[p] = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    record_.inData = buffer.bytes.get();
    record_.inRowBytes = buffer.rowBytes;
    record_.inColumnBytes = planes;
    return true;
}

bool FilterHost::DeliverOut(Buffer &buffer, std::int16_t &result) {
    const FilterRecord &r = record_;
    record_.outData = nullptr;
    record_.outRowBytes = 0;
    // Marks that no output is on loan, which makes WriteBackOut do nothing until this delivery
    // succeeds.
    deliveredOutHi_ = -1;
    if (empty(r.outRect))
        return true;
    if (r.outLoPlane < 0 || r.outHiPlane < r.outLoPlane || r.outHiPlane >= image_.channels)
        return Refuse("output planes out of range", result);
    // Output has no padding: each pixel is written back to working_, so the rectangle must lie
    // inside it.
    if (r.outRect.left < 0 || r.outRect.top < 0 || r.outRect.right > working_.width ||
        r.outRect.bottom > working_.height)
        return Refuse("output rectangle outside the image", result);
    const int planes = r.outHiPlane - r.outLoPlane + 1;
    const int width = r.outRect.right - r.outRect.left;
    const int height = r.outRect.bottom - r.outRect.top;
    buffer.rowBytes = padded_row_bytes(width * planes);
    buffer.bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(buffer.rowBytes) * height]());
    if (!buffer.bytes)
        return OutOfMemory(result);
    // The buffer starts with the current pixels, so those the filter leaves alone go back
    // unchanged.
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = buffer.bytes.get() + static_cast<std::size_t>(y) * buffer.rowBytes;
        for (int x = 0; x < width; ++x)
            std::memcpy(row + static_cast<std::size_t>(x) * planes,
                        working_.Pixel(r.outRect.left + x, r.outRect.top + y) + r.outLoPlane,
                        static_cast<std::size_t>(planes));
    }
    record_.outData = buffer.bytes.get();
    record_.outRowBytes = buffer.rowBytes;
    record_.outColumnBytes = planes;
    // Remembered apart from the record, because the filter overwrites the record's rectangle and
    // planes with its next request before this buffer is written back.
    deliveredOut_ = r.outRect;
    deliveredOutLo_ = r.outLoPlane;
    deliveredOutHi_ = r.outHiPlane;
    return true;
}

void FilterHost::WriteBackOut() {
    // Nothing is marked as done here, so a second call without a delivery between them copies the
    // same buffer again.
    if (!out_.bytes || deliveredOutHi_ < 0)
        return;
    const int planes = deliveredOutHi_ - deliveredOutLo_ + 1;
    const int protectedPlane = ProtectedPlane();
    for (int y = deliveredOut_.top; y < deliveredOut_.bottom; ++y) {
        const std::uint8_t *row = out_.bytes.get() + static_cast<std::size_t>(y - deliveredOut_.top) * out_.rowBytes;
        for (int x = deliveredOut_.left; x < deliveredOut_.right; ++x) {
            const std::uint8_t *from = row + static_cast<std::size_t>(x - deliveredOut_.left) * planes;
            std::uint8_t *to = working_.Pixel(x, y);
            // What the filter wrote to the protected plane is dropped without an error; the other
            // planes are kept.
            for (int p = 0; p < planes; ++p)
                if (deliveredOutLo_ + p != protectedPlane)
                    to[deliveredOutLo_ + p] = from[p];
        }
    }
}

bool FilterHost::Deliver(std::int16_t &result) {
    // Must come before the new delivery: it fills its buffer from working_, and the old buffer is
    // released below. A rectangle that overlaps the previous one then shows the filter its
    // finished output.
    WriteBackOut();
    // Fresh buffers first, then the old ones go: a filter that kept a
    // pointer into them reads freed memory.
    Buffer in, out;
    result = 0;
    const bool ok = DeliverIn(in, result) && DeliverOut(out, result);
    in_ = std::move(in);
    out_ = std::move(out);
    // A failed half takes the other with it, so the filter does not find valid input beside
    // missing output.
    if (!ok) {
        record_.inData = record_.outData = nullptr;
        record_.inRowBytes = record_.outRowBytes = 0;
        in_ = Buffer{};
        out_ = Buffer{};
        deliveredOutHi_ = -1;
    }
    return ok;
}

std::int16_t FilterHost::AdvanceState() {
    AdvanceCall call;
    // The request is noted before delivery, so refused calls are logged with what they asked for.
    call.inRect = record_.inRect;
    call.outRect = record_.outRect;
    call.inLoPlane = record_.inLoPlane;
    call.inHiPlane = record_.inHiPlane;
    call.outLoPlane = record_.outLoPlane;
    call.outHiPlane = record_.outHiPlane;
    call.inputRate = record_.inputRate;
    std::int16_t result = 0;
    // A call chosen to fail does no work at all: nothing is written back and the record keeps its
    // former pointers.
    if (++filterAdvanceCalls_ == failCall_) {
        result = failError_;
    } else {
        Deliver(result);
    }
    call.result = result;
    advanceCalls_.push_back(call);
    const long width = record_.inRect.right - record_.inRect.left;
    const long height = record_.inRect.bottom - record_.inRect.top;
    // The smallest input by area that an advance call delivered is kept as the preview. On equal
    // area the earlier one stays.
    const bool smaller = !preview_ || width * height < long(preview_->width) * preview_->height;
    if (result == 0 && record_.inData && smaller) {
        const int planes = record_.inHiPlane - record_.inLoPlane + 1;
        Image preview(int(width), int(height), planes);
        // Copied row by row, as the delivered rows are padded and those of the image are not.
        for (int y = 0; y < preview.height; ++y)
            std::memcpy(preview.Pixel(0, y), in_.bytes.get() + static_cast<std::size_t>(y) * in_.rowBytes,
                        preview.RowBytes());
        preview_ = std::move(preview);
    }
    return result;
}

RunOutcome FilterHost::Run(FilterEntryProc entry) {
    RunOutcome outcome;
    // Each run starts again from image_, so what a failed run left in working_ is lost. Any
    // failure below returns at once with the selector it came from and leaves image_ as it was.
    working_ = image_;
    const std::int16_t selectors[] = {kFilterSelectorParameters, kFilterSelectorPrepare, kFilterSelectorStart};
    for (std::int16_t selector : selectors) {
        outcome.result = Call(entry, selector);
        if (outcome.result != 0) {
            outcome.selector = selector;
            return outcome;
        }
    }
    // A filter may do its work inside the start call through advanceState. Each advance writes
    // back only the buffer before it, so the last one is still outstanding here.
    WriteBackOut();
    // The filter ends the loop by emptying both rectangles; one that did so in its start call gets
    // no continue call.
    for (int calls = 0; !empty(record_.inRect) || !empty(record_.outRect); ++calls) {
        std::int16_t result = 0;
        if (calls == kMaxContinueCalls) {
            complaints_.push_back("the filter kept asking for data");
            result = kResultParamErr;
        } else {
            Running running(this);
            Deliver(result);
        }
        // A failed delivery is not followed by a continue call, and an error in the loop means
        // that finish is not called either.
        if (result == 0)
            result = Call(entry, kFilterSelectorContinue);
        if (result != 0) {
            outcome.selector = kFilterSelectorContinue;
            outcome.result = result;
            return outcome;
        }
        WriteBackOut();
    }
    outcome.result = Call(entry, kFilterSelectorFinish);
    if (outcome.result != 0) {
        outcome.selector = kFilterSelectorFinish;
        return outcome;
    }
    // The one place where a run changes image_.
    image_ = working_;
    outcome.applied = true;
    return outcome;
}

std::int16_t FilterHost::DisplayPixels(const PSPixelMap *source, const VRect *srcRect, std::int32_t dstRow,
                                       std::int32_t dstCol, void *platformContext) {
    // Only maps with one byte for each plane are taken, in RGB or CMYK.
    if (!source || !srcRect || !source->baseAddr || source->planeBytes != 1)
        return kResultParamErr;
    if (source->imageMode != kImageModeRGB && source->imageMode != kImageModeCMYK)
        return kResultParamErr;
    const int inks = source->imageMode == kImageModeCMYK ? 4 : 3;
    // A pixel step shorter than the number of inks would make neighbouring pixels share bytes.
    if (source->colBytes < inks)
        return kResultParamErr;
    // The part of the source rectangle that lies inside the map.
    const VRect &b = source->bounds;
    const std::int32_t top = std::max(srcRect->top, b.top), left = std::max(srcRect->left, b.left);
    const std::int32_t bottom = std::min(srcRect->bottom, b.bottom), right = std::min(srcRect->right, b.right);
    if (!lastDisplay_)
        lastDisplay_.emplace();
    DisplayedPicture &shown = *lastDisplay_;
    ++displayCount_;
    shown.dstRow = dstRow;
    shown.dstCol = dstCol;
    shown.platformContext = platformContext;
    // Masks are looked at from version 1 of the map on, and only the first of them is used.
    const PSPixelMask *mask = source->version >= 1 ? source->masks : nullptr;
    shown.masked = mask && mask->maskData;
    // A rectangle entirely outside the map would give negative sizes; they become 0, and the call
    // succeeds with an empty picture.
    const int width = std::max(right - left, 0), height = std::max(bottom - top, 0);
    // The picture's storage is kept from one call to the next.
    shown.picture.width = width;
    shown.picture.height = height;
    shown.picture.channels = 4;
    shown.picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const auto *base = static_cast<const std::uint8_t *>(source->baseAddr);
    for (std::int32_t y = top; y < bottom; ++y) {
        for (std::int32_t x = left; x < right; ++x) {
            const std::uint8_t *p = base + static_cast<std::ptrdiff_t>(y - b.top) * source->rowBytes +
                                    static_cast<std::ptrdiff_t>(x - b.left) * source->colBytes;
            std::uint8_t *to = shown.picture.Pixel(x - left, y - top);
            if (inks == 4) {
                // Ink 255 is full cover, so both the colour and the black are inverted and
                // multiplied. Cyan 100 with black 55 gives red 155 * 200 / 255 = 121.
                const int k = 255 - p[3];
                for (int c = 0; c < 3; ++c)
                    to[c] = static_cast<std::uint8_t>((255 - p[c]) * k / 255);
            } else {
                to[0] = p[0];
                to[1] = p[1];
                to[2] = p[2];
            }
            to[3] = 255;
            // The mask replaces the opaque 255 as the picture's alpha. It is read at the same
            // offset from the map's corner as the pixel, with its own strides.
            if (shown.masked) {
                const auto *m = static_cast<const std::uint8_t *>(mask->maskData);
                to[3] = m[static_cast<std::ptrdiff_t>(y - b.top) * mask->rowBytes +
                          static_cast<std::ptrdiff_t>(x - b.left) * mask->colBytes];
            }
        }
    }
    // Without a device context the picture is recorded but not drawn.
    if (!platformContext || width == 0 || height == 0)
        return 0;
    return DrawShown(shown, static_cast<HDC>(platformContext)) ? 0 : kResultParamErr;
}

bool FilterHost::DrawShown(const DisplayedPicture &shown, HDC context) {
    const Image &picture = shown.picture;
    // One 32-bit value for each pixel, in a buffer kept between calls.
    shownRows_.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t *p = picture.Pixel(x, y);
            std::uint32_t rgb[3] = {p[0], p[1], p[2]};
            if (shown.masked && p[3] != 255) {
                // The grid follows destination coordinates, so it stays in line between pictures
                // drawn at different places. The blend below adds 127 to round: colour 200 at
                // alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
                const std::uint32_t under = TransparencyGrid(shown.dstCol + x, shown.dstRow + y);
                for (std::uint32_t &c : rgb)
                    c = (c * p[3] + under * (255u - p[3]) + 127u) / 255u;
            }
            shownRows_[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                       static_cast<std::size_t>(x)] = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    // A negative height tells GDI that the first row is the top one.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Both sizes are equal, so nothing is scaled; a return of 0 is taken as failure.
    return StretchDIBits(context, shown.dstCol, shown.dstRow, picture.width, picture.height, 0, 0, picture.width,
                         picture.height, shownRows_.data(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
}

std::uint32_t FilterHost::TransparencyGrid(std::int32_t column, std::int32_t row) {
    // The shift turns coordinates into square numbers, and squares with an even sum are light.
    // Left of or above zero an odd sum may give -1, which is still not 0, so the pattern continues
    // there.
    const bool light = ((column >> kGridShift) + (row >> kGridShift)) % 2 == 0;
    return light ? kGridLight : kGridDark;
}

std::int16_t FilterHost::ColorServices(ColorServicesInfo *info) {
    if (!info || info->selector != kColorServicesChooseColor)
        return kResultParamErr;
    std::string prompt;
    // The prompt is a counted string: its first byte is the length and the text follows without a
    // closing null. A null pointer gives an empty prompt.
    if (const auto *counted = static_cast<const std::uint8_t *>(info->selectorParameter))
        prompt.assign(reinterpret_cast<const char *>(counted + 1), counted[0]);
    // Recorded before any answer is chosen, so cancelled questions appear too.
    colourPrompts_.push_back(prompt);
    if (!colourOnce_.empty()) {
        for (int c = 0; c < 3; ++c)
            info->colorComponents[c] = colourOnce_.front()[size_t(c)];
        info->colorComponents[3] = 0;
        colourOnce_.pop_front();
        info->resultSpace = 0;
        return 0;
    }
    // The script is copied before a one-time script is cleared, as the choice below still needs
    // it.
    const ColourScript script = colourScript_;
    if (colourScriptOnce_)
        colourScript_ = ColourScript::None;
    // The picker is asked only when no script is set. With neither, the call succeeds and the
    // filter gets back the colour it proposed.
    if (script == ColourScript::None && picker_) {
        std::array<std::uint8_t, 3> rgb{};
        // Proposed components are brought into a byte's range first: 300 becomes 255 and -5
        // becomes 0.
        for (int c = 0; c < 3; ++c)
            rgb[size_t(c)] = static_cast<std::uint8_t>(std::clamp<int>(info->colorComponents[c], 0, 255));
        // A cancel returns before the components are written, so the proposed colour stays as it
        // was.
        if (!picker_(prompt, rgb))
            return kResultUserCanceled;
        for (int c = 0; c < 3; ++c)
            info->colorComponents[c] = rgb[size_t(c)];
        info->colorComponents[3] = 0;
        info->resultSpace = 0;
        return 0;
    }
    switch (script) {
    case ColourScript::Cancel: return kResultUserCanceled;
    case ColourScript::Colour:
        for (int c = 0; c < 3; ++c)
            info->colorComponents[c] = colour_[c];
        info->colorComponents[3] = 0;
        break;
    case ColourScript::None: break;
    }
    info->resultSpace = 0;
    return 0;
}

void FilterHost::ProcessEvent(void *) {
    // Events are counted and otherwise ignored.
    ++processEvents_;
}

} // namespace host
