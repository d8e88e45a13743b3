// The help page: its text, and its drawing in the dialogs' font through a
// memory context, with the tool buttons' faces beside their paragraphs.
#include "app/resources/HelpPage.h"

#include "app/resources/DialogTextCanvas.h"
#include "app/resources/KestrelResourceTables.h"
#include "app/resources/ResourceIds.h"
#include "win32/win32.h"

#include <algorithm>
#include <vector>

namespace {

constexpr COLORREF kHeadingInk = RGB(0x14, 0x20, 0x60);
constexpr COLORREF kBodyInk = RGB(0, 0, 0);

// The array's order is the page's order from top to bottom. A face of 0 means a paragraph without
// a button; LayOut tests `heading` first, so a heading's face is not looked at.
constexpr HelpPiece kPieces[] = {
    {true, 0, "Quintara 3D EmberlineFilter Help"},
    {false, 0,
     "EmberlineFilter puts three-dimensional text into your image. Type the text, lay it along a "
     "path, give it depth, colours and lights, look at it from any side in the view, and press OK: "
     "the text is rendered over the image and blended with it through its transparency."},

    {true, 0, "The tabs"},
    {false, 0,
     "Text: type the words in the Text field and choose their font from the Font list; TrueType "
     "and Type 1 fonts are offered."},
    {false, 0,
     "Path: choose the line the text follows from the Path list. The two fields after it shape "
     "the path (Height and Width, Amplitude and Wavelength, or Pitch and Radius, from 0 to 100): "
     "type a value or step it with the arrows. Convert... turns the path into one you edit point "
     "by point with the path tools, which show below the other tools while this tab is open."},
    {false, 0,
     "Surface: choose Color for plain colours, or a texture (Clouds, Leopard Skin, Neon, "
     "Sunflower), or New Texture... to load a picture file. The Faces and Sides buttons pick the "
     "colours of the letters' fronts and sides; Link keeps the two alike. Transparency lets the "
     "image show through the letters."},
    {false, 0,
     "Scene: Ambient picks the colour of the light that falls on everything and Intensity its "
     "strength. Renderer chooses what renders the final image; Options... sets that renderer up "
     "when it has settings."},

    {true, 0, "The view"},
    {false, 0,
     "The large view shows the scene over your image, framed as it will be rendered. Drag in it "
     "with the chosen tool. The switches right of the view show or hide the Path, the Image, the "
     "Lights, the Text and the Grid. Preview renders the scene into the view as OK will; the next "
     "change goes back to the quick view."},

    {true, 0, "The tools"},
    {false, 0,
     "Click a button to choose its tool; it stays pressed while the tool is in use. Double-click "
     "a text or camera tool to type its values in the Numeric Controls panel."},
    {false, res::kBitmapLightMove,
     "Select and move (V): click a light or the text to select it, and drag a light to move it."},
    {false, res::kBitmapLightAdd,
     "Add a light (L): click in the view to place a point light; a scene holds up to 5 lights."},
    {false, res::kBitmapTextMove,
     "Move text along the path (W): drag to slide the text along its path. Up or Right and Down "
     "or Left slide it by 1; with Ctrl they change the spacing of the letters."},
    {false, res::kBitmapTextRotate,
     "Rotate text (R): drag to turn the text around its path. Up and Down revolve it, Left and "
     "Right rotate it, Ctrl with Left and Right tilt it, 5 degrees a press."},
    {false, res::kBitmapTextScale,
     "Width and height (S): drag to stretch the text. Up and Down change its height, Left and "
     "Right its width, Shift with an arrow both."},
    {false, res::kBitmapTextDepth,
     "Depth (D): drag to make the letters deeper or flatter; Up or Right and Down or Left change "
     "the depth by 1."},
    {false, res::kBitmapCameraPan, "Move camera (M): move the camera parallel to the screen."},
    {false, res::kBitmapCameraTruck,
     "Truck camera (T): move the camera towards the scene or away from it."},
    {false, res::kBitmapCameraRoll, "Roll camera (C): turn the camera around its line of sight."},
    {false, res::kBitmapCameraOrbit, "Orbit camera (O): swing the camera around the scene."},
    {false, res::kBitmapPathDragPoint,
     "Drag point: select a control point of the path and drag it to reshape the path."},
    {false, res::kBitmapPathDragHandle, "Drag handle: drag a curve handle to bend the path."},
    {false, res::kBitmapPathAddPoint, "Add point: click on the path to add a control point."},
    {false, res::kBitmapPathDeletePoint,
     "Delete point: click a control point to take it out of the path."},
    {false, res::kBitmapPathDraw, "Draw a new path: draw the points of a path of your own."},
    {false, res::kBitmapPathEllipse, "Ellipse: drag in the view to make an elliptical path."},
    {false, res::kBitmapPathPolygon,
     "Polygon: drag to make a polygonal path. Double-click the button to choose its number of "
     "sides, or a star instead."},
    {false, res::kBitmapPathStar,
     "Star: drag to make a star-shaped path; double-click the button for its number of points."},

    {true, 0, "Keys"},
    {false, 0,
     "The letters V, L, W, R, S, D, M, T, C and O choose the tools, except while you type in a "
     "field or a list is open. In an open list the arrow keys, Page Up, Page Down, Home, End "
     "and letters move the highlight, and Return chooses. The arrow keys change the values of "
     "the text tool in use, as above. Delete or "
     "Backspace removes what is selected; with a point tool, the selected control point. "
     "Ctrl+Delete removes all the lights. Esc asks whether to quit."},

    {true, 0, "The buttons"},
    {false, 0,
     "Options... sets the size of the light icons and whether tool tips show; its Reset button "
     "returns every setting to its default. Controls... opens the Numeric Controls panel, where "
     "the text's Slide, Spacing, Rotate, Revolve, Tilt, Width, Height and Depth and the camera's "
     "Move X, Move Y, Truck, Angle, Roll, Orbit X and Orbit Y are typed as numbers. Help... shows "
     "this page. Click the logo at the top left to see the about box."},
    {false, 0,
     "Cancel closes the window and leaves the image as it was. OK renders the text into the "
     "image and keeps the settings, the camera and your paths for the next time; the views you "
     "set last until the window closes."},

    {true, 0, "Paths"},
    {false, 0,
     "Line, Ellipse, Wave, Decaying Wave, Bump, Helix, Spherical Helix and Vortex are built in. "
     "New Path... names a path you draw or convert and adds it to the list; Delete Path... takes "
     "the paths you no longer need off it."},

    {true, 0, "Views"},
    {false, 0,
     "The View list puts the camera at Home, Front, Top, Bottom, Left Side or Right Side. Set "
     "View... keeps the present camera under a name (up to 4 views of your own; a fifth replaces "
     "the oldest). A camera you moved yourself shows as Custom View."},
};

// The painter of a button face among the filter's bitmaps.
W32BitmapPainter FacePainter(int id) {
    // A resource name is either a small integer or a string pointer, so IS_INTRESOURCE is tested
    // before the value is compared with the id.
    for (const W32BitmapResource& b : KestrelBitmaps())
        if (IS_INTRESOURCE(b.name) &&
            reinterpret_cast<uintptr_t>(b.name) == static_cast<uintptr_t>(id))
            return b.paint;
    // With no painter DrawHelpPage skips the face, but the paragraph keeps its indent.
    return nullptr;
}

} // namespace

std::span<const HelpPiece> HelpPageText() {
    // The span views a static array, so it stays valid for the whole run and callers own nothing.
    return kPieces;
}

namespace {

// A face to paint beside a tool's paragraph, and the top of its row.
struct Face {
    W32BitmapPainter paint;
    // Counted in page rows from the top of the picture, and taken before the paragraph's height is
    // added.
    int top;
};

// Lays the page out on the canvas, `width` pixels wide: the headings with
// their rules and the paragraphs, drawn when `faces` is given (which then
// gets the faces to paint); answers the bottom of the last line.
int LayOut(DialogTextCanvas& canvas, INT width, INT height, std::vector<Face>* faces) {
    // Measuring and drawing share this one walk over the pieces, so HelpPageHeight and
    // DrawHelpPage break lines and space paragraphs alike at the same width. A change to the
    // spacing here reaches both.
    const int line = canvas.LineHeight();
    const bool drawing = faces != nullptr;
    int y = kHelpMargin;
    const int right = width - kHelpMargin;
    // Takes y by reference, so each call uses the current row. Both branches answer the same
    // height for the same text and bounds, since DrawWrapped itself returns what WrappedHeight
    // measures; y therefore moves equally in both modes.
    auto words = [&](const char* text, int left, COLORREF ink) {
        return drawing ? canvas.DrawWrapped(text, left, y, right, ink)
                       : canvas.WrappedHeight(text, left, right);
    };
    for (const HelpPiece& piece : kPieces) {
        if (piece.heading) {
            // Half a line of extra space parts a heading from the section before it; the first
            // heading, still at the top margin, gets none.
            if (y > kHelpMargin) y += line / 2;
            y += words(piece.text, kHelpMargin, kHeadingInk);
            if (drawing) { // a rule under the heading
                // Bits() flushes the heading's text before the rule is written straight into the
                // pixels.
                DWORD* dib = canvas.Bits();
                // y is already below the heading here. A heading at row 12 that takes 13 rows
                // leaves y at 25, so the rule lies on row 26 and the next paragraph starts at row
                // 29. The test against height keeps the rule inside the buffer when the text runs
                // past the bottom of the picture.
                for (int x = kHelpMargin; x < right && y + 1 < height; ++x)
                    dib[(y + 1) * width + x] = 0x142060u;
            }
            y += 4;
        } else if (piece.face) {
            // Faces are only noted here, not painted. They go into the caller's pixels after
            // CopyTo, which would otherwise overwrite them.
            if (drawing) faces->push_back({FacePainter(piece.face), y});
            // With the present constants the text starts at 12 + 33 + 8 = 53, and its wrapped
            // lines keep that indent too.
            const int text = kHelpMargin + kHelpFaceWidth + kHelpFaceGap;
            // The row is at least 16 pixels high, the height of a face, so that a one-line
            // paragraph in a small font does not let the next face overlap this one. A 13-pixel
            // line takes 16 rows, a 39-pixel paragraph 39.
            y += std::max(words(piece.text, text, kBodyInk), 16);
            y += line / 3;
        } else {
            y += words(piece.text, kHelpMargin, kBodyInk);
            y += line / 3;
        }
    }
    // The page ends with a plain paragraph, so the answer includes the third of a line added after
    // it, but not the bottom margin.
    return y;
}

} // namespace

// The order matters: white page, canvas, text, copy back, faces. The canvas copies the pixels when
// it is built, so the white has to be there first, and the copy back replaces the whole picture,
// so the faces have to come last.
int DrawHelpPage(DWORD* pixels, INT width, INT height) {
    std::fill(pixels, pixels + static_cast<size_t>(width) * height, 0xFFFFFFu);
    DialogTextCanvas canvas(pixels, width, height);
    // The caller is left with a blank white page and a height of 0.
    if (!canvas.Ready()) return 0;
    std::vector<Face> faces;
    const int y = LayOut(canvas, width, height, &faces);
    canvas.CopyTo(pixels);

    // One buffer of 33 x 16 pixels serves all the faces in turn; each is copied out before the
    // next is painted.
    std::vector<DWORD> face(static_cast<size_t>(kHelpFaceWidth) * 16);
    for (const Face& f : faces) {
        // A face that would cross the bottom edge is left out whole. In a picture 100 rows high a
        // face at row 84 fills rows 84 to 99 and is drawn; one at row 85 is skipped.
        if (!f.paint || f.top + 16 > height) continue;
        f.paint(face.data(), kHelpFaceWidth, 16);
        // Copied row by row because the face's rows are 33 pixels apart and the page's are `width`
        // apart. The left edge is the page margin, in the space the paragraph's indent left free.
        for (int row = 0; row < 16; ++row)
            std::copy_n(&face[static_cast<size_t>(row) * kHelpFaceWidth], kHelpFaceWidth,
                        &pixels[static_cast<size_t>(f.top + row) * width + kHelpMargin]);
    }
    // May be greater than height: the layout runs to the last piece even when the page is too
    // short to show it.
    return y;
}

int HelpPageHeight(INT width) {
    const DWORD pixel = 0xFFFFFFu;
    // A single pixel is enough, since this canvas only supplies the context and the font for
    // measuring; no text is drawn on it. The page's real width goes to LayOut instead.
    DialogTextCanvas canvas(&pixel, 1, 1);
    if (!canvas.Ready() || width <= 0) return 0;
    // The null faces choose measuring, and the height of 1 is then unused, as only the rule under
    // a heading looks at it. LayOut already starts at the top margin, so just the bottom one is
    // added.
    return LayOut(canvas, width, 1, nullptr) + kHelpMargin;
}

// Drops the height that DrawHelpPage answers, leaving the three-argument form in which LayOut's
// face painters are called too.
void PaintHelpPage(DWORD* pixels, INT width, INT height) {
    DrawHelpPage(pixels, width, height);
}
