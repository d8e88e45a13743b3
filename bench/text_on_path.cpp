// text_on_path: lays a text in an installed font along one of the path
// presets as solid (or hollow) 3D letters, draws the path in its green,
// renders the scene through the 3D system's interactive renderer into an
// 800 x 600 pixel map and writes it as a PNG.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/DAngleAspectCamera.h"
#include "framework/DDisplayGroup.h"
#include "framework/DGroupObject.h"
#include "framework/DLightObject.h"
#include "framework/DPixmapDrawContext.h"
#include "framework/DViewerObject.h"
#include "host/ending_signals.h"
#include "host/output_files.h"
#include "host/png_io.h"
#include "model/text/VAlignedText.h"
#include "qd3d.h"
#include "text_scene.h"

namespace {

const char *kProgram = "text_on_path";
constexpr std::uint32_t kWidth = 800;
constexpr std::uint32_t kHeight = 600;

// Face and wall colours of the text, 16 bits a channel.
constexpr VColour16 kFaceColour{0, 26214, 65535};
constexpr VColour16 kSideColour{0, 0, 34952};

// Settings as parsed, with the defaults that the usage text quotes. An empty out means that no
// file was given, which main refuses.
struct Options {
  std::string font = "DejaVu Sans";
  std::string text = "Quintara 3D";
  std::string path = "wave";
  std::string out;
  float depth = 2.0f;
  bool hollow = false;
};

void Usage(std::FILE *to) {
  std::fprintf(to,
               "usage: %s [--font NAME] [--text TEXT] [--path KIND] [--depth D] [--hollow] --out "
               "FILE.png\n"
               "  --font NAME   an installed font by its full name (default \"DejaVu Sans\")\n"
               "  --text TEXT   the text (default \"Quintara 3D\")\n"
               "  --path KIND   %s (default wave)\n"
               "  --depth D     the depth setting (default 2: letters 0.4 deep)\n"
               "  --hollow      outlines instead of solid letters\n"
               "  --out FILE    the PNG to write\n",
               kProgram, textscene::kPathNames);
}

// False (with a message) for an option it does not know or one without its value.
bool ParseOptions(int argc, char **argv, Options &o, bool &help) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like, so "--text --hollow" sets the text to
    // "--hollow". Advancing i keeps the loop from reading the value as an option.
    auto value = [&](std::string &into) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a value\n", kProgram, arg.c_str());
        return false;
      }
      into = argv[++i];
      return true;
    };
    std::string depth;
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a bad option later on the line still wins over the help.
      help = true;
    } else if (arg == "--hollow") {
      o.hollow = true;
    } else if (arg == "--font") {
      if (!value(o.font)) return false;
    } else if (arg == "--text") {
      if (!value(o.text)) return false;
    } else if (arg == "--path") {
      if (!value(o.path)) return false;
    } else if (arg == "--out") {
      if (!value(o.out)) return false;
    } else if (arg == "--depth") {
      if (!value(depth)) return false;
      char *end = nullptr;
      o.depth = std::strtof(depth.c_str(), &end);
      // The whole value must be a number: "2x" stops at the x, and an empty value leaves end at
      // its start.
      if (end == depth.c_str() || *end != '\0') {
        std::fprintf(stderr, "%s: --depth wants a number, not \"%s\"\n", kProgram, depth.c_str());
        return false;
      }
    } else {
      std::fprintf(stderr, "%s: unknown option \"%s\"\n", kProgram, arg.c_str());
      return false;
    }
  }
  return true;
}

// The ARGB32 pixels as an RGB PNG, through the shared output writer.
bool WritePng(const std::string &path, const std::vector<std::uint32_t> &pixels) {
  host::Image image(int(kWidth), int(kHeight), 3);
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop the rest.
      // 0xFF336699 gives 0x33, 0x66, 0x99, and the alpha is lost.
      const std::uint32_t p = pixels[y * kWidth + x];
      std::uint8_t *out = image.Pixel(int(x), int(y));
      out[0] = static_cast<std::uint8_t>(p >> 16);
      out[1] = static_cast<std::uint8_t>(p >> 8);
      out[2] = static_cast<std::uint8_t>(p);
    }
  std::string error;
  if (host::WritePng(path, image, error)) return true;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path.c_str(), error.c_str());
  return false;
}

// Builds the scene and renders it into pixels.
void Render(const Options &o, const GlyphOutline *glyphs, VCurve &path,
            std::vector<std::uint32_t> &pixels) {
  // The context is given the vector's own memory, so pixels must already hold 800 x 600 values and
  // must not be resized during the render. The last argument is the row length in bytes, 3200.
  DPixmapDrawContext context(pixels.data(), kWidth, kHeight, kWidth * 4);
  context.SetClearColor(1.0f, 0.96f, 0.96f, 0.94f);
  DAngleAspectCamera camera(DArea(0.0f, 0.0f, float(kWidth), float(kHeight)));
  camera.SetLocation(KVector3D(0.0f, 5.0f, 20.0f));
  camera.SetPointOfInterest(KVector3D(0.0f, 0.5f, 0.0f));
  camera.SetUpVector(KVector3D(0.0f, 1.0f, 0.0f));
  camera.SetFieldOfView(50.0f);

  DLightGroup lights;
  DAmbientLight ambient(0.35f);
  lights.Add(ambient);
  const KVector3D direction(-0.4f, -0.5f, -1.0f);
  DDirectionalLight key(&direction, 0.9f);
  lights.Add(key);

  // Declared after the context, camera and lights it is pointed at, so it is destroyed before
  // them.
  DViewerObject viewer;
  viewer.SetDrawContext(&context);
  viewer.SetCamera(&camera);
  viewer.SetLightGroup(&lights);

  VCurveData placement(&path);
  placement.depth = o.depth;
  VAlignedText text;
  // Scales 16-bit channels to the range 0 to 1: green 26214 becomes 0.4.
  text.SetDiffuseColor(kFaceColour.red / 65535.0f, kFaceColour.green / 65535.0f,
                       kFaceColour.blue / 65535.0f);
  // glyphs is null here when an empty text gave no outlines, since main lets that case through.
  text.Build(glyphs, placement, o.hollow, 1.0f, &kSideColour);
  DAttributeDisplayGroup pathDisplay;
  path.BuildDisplay(pathDisplay);

  TQ3ViewObject view = viewer.GetQ3Object();
  CheckStatus(Q3View_StartRendering(view));
  TQ3ViewStatus status;
  // The renderer may ask for several passes over the scene. Each pass has to submit the same
  // objects again, while rendering is started only once, before the loop.
  do {
    Q3Object_Submit(pathDisplay.GetQ3Object(), view);
    Q3Object_Submit(text.GetQ3Object(), view);
    status = Q3View_EndRendering(view);
  } while (status == kQ3ViewStatusRetraverse);
  // An end other than done, such as an error or a cancel, must not pass for a finished picture.
  if (status != kQ3ViewStatusDone) ThrowFailure(kFailQ3Status);
}

} // namespace

int main(int argc, char **argv) {
  host::TakeEndingSignals("text_on_path");
  Options o;
  bool help = false;
  // Status 2 stands for a mistake on the command line, 1 for a failure in the work itself.
  if (!ParseOptions(argc, argv, o, help)) {
    Usage(stderr);
    return 2;
  }
  if (help) {
    Usage(stdout);
    return 0;
  }
  if (o.out.empty()) {
    std::fprintf(stderr, "%s: --out is required\n", kProgram);
    Usage(stderr);
    return 2;
  }
  // Checked before any font or rendering work, so an unusable output path is reported early.
  if (!host::CheckOutput(kProgram, o.out)) return 1;
  // Made before the font list is built, so the return for an unknown name has no list to free.
  std::unique_ptr<VCurveAnalytical> path = textscene::MakePresetPath(o.path);
  if (!path) {
    std::fprintf(stderr, "%s: unknown path \"%s\" (one of %s)\n", kProgram, o.path.c_str(),
                 textscene::kPathNames);
    return 2;
  }
  // The search builds the font list even when no name matches, so it has to be freed on both ways
  // out.
  if (!textscene::SelectFontNamed(o.font.c_str())) {
    std::fprintf(stderr, "%s: no font named \"%s\" is installed\n", kProgram, o.font.c_str());
    FreeFontList();
    return 1;
  }
  // The outlines are made while the font list still stands. They belong to main from here on, and
  // each later return must free them.
  GlyphOutline *glyphs = textscene::TextOutlines(o.text.c_str());
  FreeFontList();
  // Null alone does not prove a failure: an empty text may have no outlines, and then the path is
  // drawn by itself.
  if (!glyphs && !o.text.empty()) {
    std::fprintf(stderr, "%s: the text could not be turned into outlines\n", kProgram);
    return 1;
  }

  if (Q3Initialize() != kQ3Success) {
    std::fprintf(stderr, "%s: the 3D system did not start\n", kProgram);
    FreeGlyphOutlines(glyphs);
    return 1;
  }
  std::vector<std::uint32_t> pixels(std::size_t{kWidth} * kHeight, 0);
  int result = 0;
  // The scene objects are locals of Render, so they are gone by the end of this block, even after
  // a throw. That matters because Q3Exit follows and they must not outlive the 3D system.
  try {
    Render(o, glyphs, *path, pixels);
  } catch (std::int32_t code) {
    std::fprintf(stderr, "%s: rendering failed (code %d)\n", kProgram, code);
    result = 1;
  }
  Q3Exit();
  FreeGlyphOutlines(glyphs);
  // Needs only the plain pixel memory, so it can run after the 3D system has shut down. A failed
  // render skips it, and no half-drawn picture is written.
  if (result == 0 && !WritePng(o.out, pixels)) result = 1;
  return host::EndRun(kProgram, result);
}
