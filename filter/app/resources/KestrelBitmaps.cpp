// The pictures of the dialogs, drawn here: tool button faces (the size of
// a tool button, 33 x 16 pixels), the logo, the help page and the about
// picture. The built-in textures join the same table.
#include "app/resources/AboutPicture.h"
#include "app/resources/HelpPage.h"
#include "app/resources/IconCanvas.h"
#include "app/resources/KestrelResourceTables.h"
#include "app/resources/ResourceIds.h"
#include "app/resources/TextureBitmaps.h"

namespace {

// Colours here are written 0xRRGGBB, with red in the high byte: 0xB02020 is the red of the paths.
// That is the reverse of a Win32 COLORREF, so a value made with RGB() would come out with red and
// blue swapped.
constexpr DWORD kFace = 0xD4D0C8;  // button face
constexpr DWORD kInk = 0x202830;   // symbols
constexpr DWORD kLight = 0xE8A317; // lights: amber
constexpr DWORD kText = 0x2050C0;  // text: blue
constexpr DWORD kPath = 0xB02020;  // paths: red
// The stroke is not a fraction of the picture, unlike the coordinates in the painters, which run
// from 0 to 1 across and down. On a 33 x 16 face the point (0.3, 0.5) lies about 10 pixels in and
// 8 down.
constexpr float kStroke = 1.6f;

// A face with the letter-like glyph of 3D text: a slanted block "A".
void TextGlyph(IconCanvas& c, float cx) {
    // The legs spread 0.08 either side of cx, and at height 0.6 they stand about 0.05 from it,
    // which is why the crossbar runs from cx - 0.05 to cx + 0.05. With cx at 0.3 the glyph ends at
    // 0.38 and leaves the right half of the face to an arrow.
    c.Line(cx - 0.08f, 0.85f, cx, 0.2f, kStroke, kText);
    c.Line(cx, 0.2f, cx + 0.08f, 0.85f, kStroke, kText);
    c.Line(cx - 0.05f, 0.6f, cx + 0.05f, 0.6f, kStroke, kText);
}

void PaintTextMove(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    // The face colour goes down before the shapes, here and in the other tool painters, because a
    // later fill would cover them.
    c.Fill(kFace);
    TextGlyph(c, 0.3f);
    c.Arrow(0.5f, 0.5f, 0.9f, 0.5f, kStroke, kInk);
}

void PaintTextRotate(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    TextGlyph(c, 0.5f);
    c.Circle(0.5f, 0.5f, 0.38f, kStroke, kInk);
}

void PaintTextScale(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    TextGlyph(c, 0.3f);
    c.Arrow(0.55f, 0.8f, 0.85f, 0.2f, kStroke, kInk);
}

void PaintTextDepth(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    // The front of a block, whose right side is drawn by the three lines below: each right-hand
    // corner is shifted by 0.15 across and 0.2 up, then the shifted corners are joined.
    c.Rect(0.3f, 0.35f, 0.55f, 0.85f, kText);
    c.Line(0.55f, 0.35f, 0.7f, 0.15f, kStroke, kInk);
    c.Line(0.55f, 0.85f, 0.7f, 0.65f, kStroke, kInk);
    c.Line(0.7f, 0.15f, 0.7f, 0.65f, kStroke, kInk);
}

void PaintCameraPan(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    // The arms differ in fraction because the face is wider than high: 0.3 of 33 pixels is about
    // 10, and 0.4 of 16 is about 6.
    c.Arrow(0.5f, 0.5f, 0.8f, 0.5f, kStroke, kInk);
    c.Arrow(0.5f, 0.5f, 0.2f, 0.5f, kStroke, kInk);
    c.Arrow(0.5f, 0.5f, 0.5f, 0.1f, kStroke, kInk);
    c.Arrow(0.5f, 0.5f, 0.5f, 0.9f, kStroke, kInk);
}

void PaintCameraTruck(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    c.Arrow(0.3f, 0.8f, 0.7f, 0.2f, kStroke, kInk);
    c.Rect(0.2f, 0.7f, 0.35f, 0.9f, kInk);
}

void PaintCameraRoll(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    c.Circle(0.5f, 0.5f, 0.35f, kStroke, kInk);
    // At the ring's upper right the arrow points right and down, so the turn reads as clockwise.
    c.Arrow(0.62f, 0.18f, 0.72f, 0.28f, kStroke, kInk);
}

void PaintCameraOrbit(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    c.Circle(0.5f, 0.5f, 0.12f, 0.0f, kInk);
    c.Circle(0.5f, 0.5f, 0.4f, kStroke, kInk);
}

void PaintLightMove(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    c.Circle(0.35f, 0.5f, 0.22f, 0.0f, kLight);
    c.Arrow(0.55f, 0.5f, 0.9f, 0.5f, kStroke, kInk);
}

void PaintLightAdd(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    c.Circle(0.35f, 0.5f, 0.22f, 0.0f, kLight);
    // The two strokes cross at (0.75, 0.5) as a plus sign, clear of the lamp on the left.
    c.Line(0.65f, 0.5f, 0.85f, 0.5f, kStroke, kInk);
    c.Line(0.75f, 0.2f, 0.75f, 0.8f, kStroke, kInk);
}

// The path buttons: a curve in red with the action's mark.
void PathCurve(IconCanvas& c) {
    // The three strokes share their end points, so the curve is unbroken. Its first corner, (0.35,
    // 0.3), is also where the drag painters put their marks: the square of PaintPathDragPoint
    // surrounds it and the handle of PaintPathDragHandle has its middle there. Move the corner and
    // those marks must move too.
    c.Line(0.1f, 0.8f, 0.35f, 0.3f, kStroke, kPath);
    c.Line(0.35f, 0.3f, 0.6f, 0.7f, kStroke, kPath);
    c.Line(0.6f, 0.7f, 0.9f, 0.2f, kStroke, kPath);
}

void PaintPathDragPoint(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    PathCurve(c);
    c.Rect(0.31f, 0.2f, 0.4f, 0.4f, kInk);
}

void PaintPathDragHandle(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    PathCurve(c);
    c.Line(0.2f, 0.3f, 0.5f, 0.3f, 1.0f, kInk);
    c.Circle(0.2f, 0.3f, 0.08f, 0.0f, kInk);
}

void PaintPathAddPoint(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    PathCurve(c);
    // The plus sits in the lower right, under the curve's last rising stroke. PaintPathDeletePoint
    // draws the same horizontal bar without the vertical one, so the two buttons differ only in
    // that stroke.
    c.Line(0.7f, 0.75f, 0.9f, 0.75f, kStroke, kInk);
    c.Line(0.8f, 0.55f, 0.8f, 0.95f, kStroke, kInk);
}

void PaintPathDeletePoint(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    PathCurve(c);
    c.Line(0.7f, 0.75f, 0.9f, 0.75f, kStroke, kInk);
}

void PaintPathEllipse(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    c.Circle(0.5f, 0.5f, 0.36f, kStroke, kPath);
}

void PaintPathPolygon(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    // The corners go clockwise from the top. The modulo in the loop closes the outline: at i = 4
    // the next corner is 5 % 5 = 0. The loop bound, the modulus and both array lengths have to
    // agree.
    const float xs[] = {0.5f, 0.7f, 0.62f, 0.38f, 0.3f};
    const float ys[] = {0.1f, 0.45f, 0.9f, 0.9f, 0.45f};
    for (int i = 0; i < 5; ++i)
        c.Line(xs[i], ys[i], xs[(i + 1) % 5], ys[(i + 1) % 5], kStroke, kPath);
}

void PaintPathDraw(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    PathCurve(c);
    c.Line(0.75f, 0.1f, 0.9f, 0.2f, 2.5f, kInk);
}

void PaintPathStar(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.Fill(kFace);
    // Even entries are the tips and odd entries the notches between them, so joining neighbours in
    // order gives the star's outline. As in the polygon, the last stroke, from entry 9, wraps
    // round to entry 0.
    const float xs[] = {0.5f, 0.58f, 0.72f, 0.6f, 0.64f, 0.5f, 0.36f, 0.4f, 0.28f, 0.42f};
    const float ys[] = {0.05f, 0.38f, 0.4f, 0.6f, 0.95f, 0.75f, 0.95f, 0.6f, 0.4f, 0.38f};
    for (int i = 0; i < 10; ++i)
        c.Line(xs[i], ys[i], xs[(i + 1) % 10], ys[(i + 1) % 10], 1.2f, kPath);
}

// The logo: a dusk gradient with a blue "3D" block standing in it.
void PaintLogo(DWORD* p, INT w, INT h) {
    IconCanvas c(p, w, h);
    c.VerticalGradient(0x142060, 0xE89040);
    // The block's front, with the side shifted 0.1 right and 0.05 up and edged in a lighter blue.
    c.Rect(0.2f, 0.35f, 0.8f, 0.65f, kText);
    c.Line(0.8f, 0.35f, 0.9f, 0.3f, 2.0f, 0x6080E0);
    c.Line(0.8f, 0.65f, 0.9f, 0.6f, 2.0f, 0x6080E0);
    c.Line(0.9f, 0.3f, 0.9f, 0.6f, 2.0f, 0x6080E0);
}

// The id becomes an integer resource name through MAKEINTRESOURCEA, so the picture is looked up by
// number. The painter is stored as a function pointer and is not run here.
#define BITMAP(id, w, h, painter) \
    { MAKEINTRESOURCEA(id), w, h, painter }

// Sizes are pixels and match the dialog units of the controls that show the pictures: the help
// page's 332 x 1154 units give 332 * 1.5 = 498 and 1154 * 1.625 = 1875. A change on one side needs
// the same change on the other. The textures take consecutive ids in the order in which the
// Surface list names them.
const W32BitmapResource kBitmaps[] = {
    BITMAP(res::kBitmapTextRotate, 33, 16, PaintTextRotate),
    BITMAP(res::kBitmapTextDepth, 33, 16, PaintTextDepth),
    BITMAP(res::kBitmapTextScale, 33, 16, PaintTextScale),
    BITMAP(res::kBitmapTextMove, 33, 16, PaintTextMove),
    BITMAP(res::kBitmapCameraPan, 33, 16, PaintCameraPan),
    BITMAP(res::kBitmapCameraTruck, 33, 16, PaintCameraTruck),
    BITMAP(res::kBitmapCameraRoll, 33, 16, PaintCameraRoll),
    BITMAP(res::kBitmapCameraOrbit, 33, 16, PaintCameraOrbit),
    BITMAP(res::kBitmapLightMove, 33, 16, PaintLightMove),
    BITMAP(res::kBitmapLightAdd, 33, 16, PaintLightAdd),
    BITMAP(res::kBitmapLogo, 33, 68, PaintLogo),
    BITMAP(res::kBitmapHelpPage, 498, 1875, PaintHelpPage),
    BITMAP(res::kBitmapAboutPicture, 300, 195, PaintAboutPicture),
    BITMAP(res::kBitmapPathDragPoint, 33, 16, PaintPathDragPoint),
    BITMAP(res::kBitmapPathDragHandle, 33, 16, PaintPathDragHandle),
    BITMAP(res::kBitmapPathDeletePoint, 33, 16, PaintPathDeletePoint),
    BITMAP(res::kBitmapPathAddPoint, 33, 16, PaintPathAddPoint),
    BITMAP(res::kBitmapPathEllipse, 33, 16, PaintPathEllipse),
    BITMAP(res::kBitmapPathPolygon, 33, 16, PaintPathPolygon),
    BITMAP(res::kBitmapPathDraw, 33, 16, PaintPathDraw),
    BITMAP(res::kBitmapPathStar, 33, 16, PaintPathStar),
    BITMAP(kFirstTextureBitmap + 0, kTextureBitmapSize, kTextureBitmapSize, PaintCloudsTexture),
    BITMAP(kFirstTextureBitmap + 1, kTextureBitmapSize, kTextureBitmapSize, PaintLeopardTexture),
    BITMAP(kFirstTextureBitmap + 2, kTextureBitmapSize, kTextureBitmapSize, PaintNeonTexture),
    BITMAP(kFirstTextureBitmap + 3, kTextureBitmapSize, kTextureBitmapSize, PaintSunflowerTexture),
};

#undef BITMAP

} // namespace

// The span points at a constant array that lives as long as the module, so callers may keep its
// data pointer.
std::span<const W32BitmapResource> KestrelBitmaps() {
    return kBitmaps;
}
