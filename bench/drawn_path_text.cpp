// drawn_path_text: draws a closed path with the curve draw tool in a
// headless 800 x 600 scene view of the application (scripted clicks and
// handle drags through the view's tool handler), writes the view with the
// path's markers and curve as a PNG, then lays a text along the drawn path
// as solid 3D letters and writes a second PNG.
//
//   drawn_path_text [--out-dir DIR] [--font NAME] [--text TEXT]
//
// Writes DIR/drawn-path.png and DIR/drawn-path-text.png (each through the
// shared output writer); DIR is made when it is missing.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/scene/VKestrelSceneManager.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/DDisplayGroup.h"
#include "framework/VC3DSystem.h"
#include "framework/VC3DView.h"
#include "framework/VCLight.h"
#include "host/ending_signals.h"
#include "host/output_files.h"
#include "host/png_io.h"
#include "model/curvetools/CurveDrawTool.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/text/VAlignedText.h"
#include "out_dir.h"
#include "text_scene.h"
#include "win32/win32.h"

namespace {

// Scripts a drawing session without a user: it feeds mouse presses and drags to the curve tool of
// a 3D view, saves the pixels, sets text along the resulting path and saves again. main parses the
// options, selects the font, checks both outputs and makes the glyph outlines before Run builds
// the window and scene. PathView supplies the scene manager and the tool, and DrawTool forwards
// the points it is given to a Bezier model in that scene. DrawClosedPath returns that model, whose
// path then places the letters.
const char *kProgram = "drawn_path_text";
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::int16_t kDrawTool = 15;
constexpr VColour16 kSideColour{0, 0, 34952};

// The draw tool as the application wires it: each path is a Bezier path
// model of the view's scene.
class DrawTool : public k3DNurbsCurDrawManipulator {
 public:
  void CreateModel() override {
    auto &scene = dynamic_cast<VKestrelSceneManager &>(
        *dynamic_cast<VC3DView &>(*fDrawView).GetSceneManager());
    fModel = scene.NewBezierCurveModel(new DDisplayGroup());
  }
  // Null when no model has been made or it is of another type. The overrides below use the result
  // untested, so DrawClosedPath checks it before sending any mouse event.
  VCBezierCurveModel *Model() const { return dynamic_cast<VCBezierCurveModel *>(fModel); }
  bool AppendSegmentPoints(int32_t count, const KVector3D *points) override {
    return Model()->AppendSegment(count, points);
  }
  bool ShowPoints(int32_t count, const KVector3D *points) override {
    Model()->ShowPointMarkers(count, points);
    return true;
  }
  bool ShowFeedback(int32_t count, DObject *const *objects) override {
    Model()->SetFeedbackObjects(count, objects);
    return true;
  }
  bool UpdateSegmentPoints(int32_t count, const KVector3D *points) override {
    Model()->SetCurrentSegmentPoints(count, points);
    return true;
  }
};

class PathView : public VC3DView {
 public:
  using VC3DView::VC3DView;
  // CreateModel and Run cast the view's scene manager to this type by reference, which would throw
  // std::bad_cast for any other.
  VCSceneManager *NewSceneManager() override { return new VKestrelSceneManager(); }
  void CreateTools() override {
    VC3DView::CreateTools();
    // Set after the base class has made its own tools, so that this one ends up in the slot.
    SetToolAt(kDrawTool, new KTool(new DrawTool(), nullptr));
  }
};

struct Options {
  std::string outDir = ".";
  std::string font = "DejaVu Sans";
  std::string text = "Quintara 3D";
};

void Usage(FILE *to) {
  std::fprintf(to,
               "usage: %s [--out-dir DIR] [--font NAME] [--text TEXT]\n"
               "Draws a closed path with the curve draw tool and lays the text along it;\n"
               "writes DIR/drawn-path.png and DIR/drawn-path-text.png.\n",
               kProgram);
}

// An option that lacks its value, such as a final --font, falls through to the error branch.
// Whatever follows a value option is taken as its value, even if it starts with a dash. Parsing
// goes on after --help, so a later bad option still fails.
bool ParseOptions(int argc, char **argv, Options &o, bool &help) {
  for (int i = 1; i < argc; ++i) {
    const char *a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      help = true;
    } else if (i + 1 < argc && std::strcmp(a, "--out-dir") == 0) {
      o.outDir = argv[++i];
    } else if (i + 1 < argc && std::strcmp(a, "--font") == 0) {
      o.font = argv[++i];
    } else if (i + 1 < argc && std::strcmp(a, "--text") == 0) {
      o.text = argv[++i];
    } else {
      std::fprintf(stderr, "%s: unknown or incomplete option \"%s\"\n", kProgram, a);
      return false;
    }
  }
  return true;
}

WPoint WindowOf(VC3DSystem &system, VC3DView &view, const KVector3D &p) {
  KVector3D q = p;
  K3DViewMatrix &matrices = *system.GetViewMatrix();
  // The matrices belong to the system, not to the view, so the viewer is set before each
  // conversion.
  matrices.SetViewer(&view);
  matrices.WorldToWindow(q);
  // Rounded to the nearest pixel, with y given before x, whereas the mouse calls take h before v.
  return WPoint{static_cast<std::int16_t>(std::lround(q.y)),
                static_cast<std::int16_t>(std::lround(q.x))};
}

// The window's pixels, as the view drew them, into a PNG.
bool WriteView(HWND window, const std::string &path) {
  W32Pixels pixels{};
  // The window's class has CS_OWNDC, so GetDC returns the window's one lasting context and no
  // release is needed.
  if (!W32GetDCPixels(GetDC(window), &pixels)) {
    std::fprintf(stderr, "%s: the view's pixels could not be read\n", kProgram);
    return false;
  }
  host::Image image(pixels.width, pixels.height, 3);
  for (int y = 0; y < pixels.height; ++y) {
    // rowBytes counts bytes, so the row's address is worked out on a byte pointer before the
    // pixels are read as 32-bit values.
    const auto *row =
        reinterpret_cast<const std::uint32_t *>(static_cast<const std::uint8_t *>(pixels.bits) +
                                                static_cast<std::ptrdiff_t>(y) * pixels.rowBytes);
    for (int x = 0; x < pixels.width; ++x) {
      std::uint8_t *p = image.Pixel(x, y);
      // A pixel 0x00112233 is stored as red 0x11, green 0x22, blue 0x33; the top byte is dropped.
      p[0] = static_cast<std::uint8_t>(row[x] >> 16);
      p[1] = static_cast<std::uint8_t>(row[x] >> 8);
      p[2] = static_cast<std::uint8_t>(row[x]);
    }
  }
  std::string error;
  if (!host::WritePng(path, image, error)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Clicks the anchors counter-clockwise, pulling each one's outgoing handle along the
// way to the next, and ends on the first anchor; then closes the path.
VCBezierCurveModel *DrawClosedPath(VC3DSystem &system, PathView &view) {
  // The tool has to be selected before its model is asked for; a null model is reported by Run as
  // no path made.
  view.SelectTool(kDrawTool);
  auto &tool = dynamic_cast<DrawTool &>(*view.GetToolAt(kDrawTool)->GetManipulator());
  VCBezierCurveModel *model = tool.Model();
  if (model == nullptr) return nullptr;
  struct Anchor {
    KVector3D point, handle;
  };
  // Five distinct anchors, with the first repeated at the end so that the last click lands on the
  // start of the path.
  const Anchor anchors[] = {
      {{-11, 0, 0}, {-11, -4, 0}}, {{0, -6, 0}, {5, -6, 0}}, {{11, -1, 0}, {11, 2, 0}},
      {{6, 3, 0}, {4, 4, 0}},      {{-2, 6, 0}, {-6, 6, 0}}, {{-11, 0, 0}, {-11, -4, 0}},
  };
  for (const Anchor &a : anchors) {
    const WPoint at = WindowOf(system, view, a.point);
    const WPoint to = WindowOf(system, view, a.handle);
    view.MouseDown(at.h, at.v);
    // Multiplying before dividing keeps the integer steps even: from 100 to 110 the drag visits
    // 102, 105, 107 and 110, ending exactly on the handle.
    for (int step = 1; step <= 4; ++step) {
      view.MouseDrag(static_cast<std::int16_t>(at.h + (to.h - at.h) * step / 4),
                     static_cast<std::int16_t>(at.v + (to.v - at.v) * step / 4));
    }
    view.MouseUp(to.h, to.v);
  }
  model->ClosePath();
  model->ClearFeedbackGroup();
  model->RebuildDisplay();
  model->BeginPointEditing();
  model->BuildPath();
  return model;
}

int Run(const Options &o, const GlyphOutline *glyphs) {
  VC3DSystem system;
  WNDCLASSA viewClass{};
  viewClass.style = CS_OWNDC | CS_DBLCLKS;
  viewClass.lpfnWndProc = DefWindowProcA;
  viewClass.lpszClassName = "qd3d";
  RegisterClassA(&viewClass);
  // A popup without a border has a client area of the full kWidth x kHeight.
  HWND window = CreateWindowExA(0, "qd3d", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, nullptr, nullptr);
  int result = 0;
  {
    // The inner block ends the view's life while its window still exists; DestroyWindow follows
    // it.
    PathView view(window);
    view.ResetView();
    view.SetBackgroundColor(0.96f, 0.95f, 0.92f);
    // The path lies in the plane z = 0, so a camera on the z axis aimed at the origin sees it face
    // on.
    view.GetCamera()->SetLocation(KVector3D(0, 0, 30));
    view.GetCamera()->SetPointOfInterest(KVector3D(0, 0, 0));
    view.ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kReset, KVector3D(), false);
    K3DView::SetCurrent(&view);
    auto &scene = dynamic_cast<VKestrelSceneManager &>(*view.GetSceneManager());
    scene.SetShowFloor(false);

    VCBezierCurveModel *model = DrawClosedPath(system, view);
    if (model == nullptr || model->GetPath() == nullptr) {
      std::fprintf(stderr, "%s: the draw tool made no path\n", kProgram);
      result = 1;
    } else {
      view.Draw();
      // A failed first picture sets the result but the text is still built and drawn; the second
      // picture is then not written.
      if (!WriteView(window, o.outDir + "/drawn-path.png")) result = 1;

      VAlignedText text;
      text.SetDiffuseColor(0.0f, 0.4f, 1.0f);
      VCurveData placement(model->GetPath());
      // glyphs may be null here, though main lets that through just for an empty text.
      text.Build(glyphs, placement, false, 1.0f, &kSideColour);
      scene.NewModelFromGroup(text);
      if (VCLight *light = scene.AddLight(&view)) light->Translate(KVector3D(-8, 10, 20));
      model->ShowMarkers(false);
      view.Draw();
      if (result == 0 && !WriteView(window, o.outDir + "/drawn-path-text.png")) result = 1;
    }
    // Cleared before the view is destroyed, so the current-view pointer does not outlast it.
    K3DView::SetCurrent(nullptr);
  }
  DestroyWindow(window);
  return result;
}

} // namespace

int main(int argc, char **argv) {
  host::TakeEndingSignals("drawn_path_text");
  Options o;
  bool help = false;
  if (!ParseOptions(argc, argv, o, help)) {
    Usage(stderr);
    return 2;
  }
  if (help) {
    Usage(stdout);
    return 0;
  }
  if (!textscene::SelectFontNamed(o.font.c_str())) {
    std::fprintf(stderr, "%s: no font named \"%s\" is installed\n", kProgram, o.font.c_str());
    FreeFontList();
    return 1;
  }
  // The folder is made first, since the outputs are checked inside it, and a failure here stops
  // the run before any drawing.
  if (!bench::MakeOutDir(kProgram, o.outDir) ||
      !host::CheckOutput(kProgram, o.outDir + "/drawn-path.png") ||
      !host::CheckOutput(kProgram, o.outDir + "/drawn-path-text.png")) {
    FreeFontList();
    return 1;
  }
  // The outlines are made while the font list is still there; it is freed straight afterwards.
  GlyphOutline *glyphs = textscene::TextOutlines(o.text.c_str());
  FreeFontList();
  if (!glyphs && !o.text.empty()) {
    std::fprintf(stderr, "%s: the text could not be turned into outlines\n", kProgram);
    return 1;
  }
  // Starts as failure, so a code thrown out of Run leaves it at 1.
  int result = 1;
  try {
    result = Run(o, glyphs);
  } catch (std::int32_t code) {
    std::fprintf(stderr, "%s: failed (code %d)\n", kProgram, code);
  }
  // Run merely borrows the outlines, so they are freed here whether it returned or threw a code.
  FreeGlyphOutlines(glyphs);
  return host::EndRun(kProgram, result);
}
