// The about picture: the dusk artwork with the filter's name, what it is,
// its version and how to close the box written on it in the dialogs' font.
#include "app/resources/AboutPicture.h"

#include "app/resources/DialogTextCanvas.h"
#include "app/resources/FilterVersion.h"
#include "app/resources/IconCanvas.h"

#include <algorithm>
#include <string>

namespace {

constexpr DWORD kDusk = kAboutPanel;
constexpr DWORD kGlow = 0xE89040; // the dusk's lowest row and the strip below it
constexpr DWORD kBand = 0xF8E0A0;
constexpr DWORD kBlock = 0x2050C0;

constexpr COLORREF kNameInk = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kWordsInk = RGB(0xF8, 0xE0, 0xA0);
constexpr COLORREF kClosingInk = RGB(0x14, 0x20, 0x60);

constexpr const char* kName = "Quintara 3D EmberlineFilter";
constexpr const char* kWhatItIs =
    "Photorealistic three-dimensional text for your images: type it, shape it, light it and "
    "render it into the picture.";
constexpr const char* kClosing = "Click anywhere to close this box.";

std::string VersionLine() {
    return "Version " + std::to_string(kFilterVersionMajor) + "." +
           std::to_string(kFilterVersionMinor);
}

// Solid rows [top, bottom) of the colour.
void FillRows(DWORD* pixels, INT width, int top, int bottom, DWORD colour) {
    std::fill(pixels + static_cast<size_t>(top) * width,
              pixels + static_cast<size_t>(bottom) * width, colour);
}

} // namespace

AboutLayout DrawAboutPicture(DWORD* pixels, INT width, INT height) {
    std::fill(pixels, pixels + static_cast<size_t>(width) * height, kDusk);
    AboutLayout layout;
    DialogTextCanvas canvas(pixels, width, height);
    if (!canvas.Ready()) return layout;
    const int right = width - kAboutMargin;
    const int line = canvas.LineHeight();
    const std::string version = VersionLine();

    // Where the words go: the name, what it is and the version on the panel
    // at the top, the closing line on a strip at the bottom.
    int y = kAboutMargin;
    const int nameTop = y;
    y += canvas.WrappedHeight(kName, kAboutMargin, right) + line / 2;
    const int whatTop = y;
    y += canvas.WrappedHeight(kWhatItIs, kAboutMargin, right) + line / 3;
    const int versionTop = y;
    y += canvas.WrappedHeight(version.c_str(), kAboutMargin, right);
    layout.wordsBottom = y;
    const int closingHeight = canvas.WrappedHeight(kClosing, kAboutMargin, right);
    layout.closingBottom = height - kAboutMargin / 2;
    layout.closingTop = layout.closingBottom - closingHeight;

    // The artwork between the panel and the strip.
    const int panelBottom = std::min(height, layout.wordsBottom + kAboutMargin);
    const int stripTop = std::max(panelBottom, layout.closingTop - kAboutMargin / 2);
    DWORD* dib = canvas.Bits();
    FillRows(dib, width, 0, panelBottom, kDusk);
    if (stripTop > panelBottom) {
        IconCanvas dusk(dib + static_cast<size_t>(panelBottom) * width, width,
                        stripTop - panelBottom);
        dusk.VerticalGradient(kDusk, kGlow);
        dusk.Line(0.0f, 0.85f, 1.0f, 0.3f, 6.0f, kBand);
        dusk.Rect(0.36f, 0.2f, 0.64f, 0.75f, kBlock);
    }
    FillRows(dib, width, stripTop, height, kGlow);

    canvas.DrawWrapped(kName, kAboutMargin, nameTop, right, kNameInk);
    canvas.DrawWrapped(kWhatItIs, kAboutMargin, whatTop, right, kWordsInk);
    canvas.DrawWrapped(version.c_str(), kAboutMargin, versionTop, right, kWordsInk);
    canvas.DrawWrapped(kClosing, kAboutMargin, layout.closingTop, right, kClosingInk);
    canvas.CopyTo(pixels);
    return layout;
}

void PaintAboutPicture(DWORD* pixels, INT width, INT height) {
    DrawAboutPicture(pixels, width, height);
}
