// render_q3_scene - renders the scene of q3_scene.h through the 3D system
// and the kernel's renderer class, as the filter renders, and writes it as
// a PNG.
//
//   render_q3_scene [--size WxH] [--shadows on|off] [--flags N] [--interactive]
//                   [--out FILE]
//     --size WxH      picture size (default 640x480)
//     --shadows X     draw shadows (on, the default) or not
//     --flags N       the renderer's configure flags (default 7: shadows,
//                     anti-aliasing, transparency); --shadows changes bit 0
//     --interactive   render through the 3D system's interactive renderer
//                     instead (the flags do not apply), to compare framing
//     --out FILE      the PNG to write (default q3_scene.png)
//
// The PNG keeps the picture's alpha (straight, not premultiplied).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "host/image_size.h"

#include "host/ending_signals.h"
#include "host/output_files.h"
#include "host/png_io.h"
#include "q3_scene.h"

namespace {

const char *kProgram = "render_q3_scene";

void usage(FILE *to) {
  std::fprintf(
      to,
      "usage: %s [--size WxH] [--shadows on|off] [--flags N] [--interactive] [--out FILE]\n"
      "Renders a small 3D-system scene through the kernel renderer (or the interactive one) into a "
      "PNG.\n",
      kProgram);
}

// The picture with straight (not premultiplied) alpha, through the shared
// output writer; false with the reason.
bool write_png(const std::string &path, const q3scene::Picture &picture, std::string &error) {
  host::Image image(int(picture.width), int(picture.height), 4);
  for (std::uint32_t y = 0; y < picture.height; y++)
    for (std::uint32_t x = 0; x < picture.width; x++) {
      std::uint32_t p = picture.at(x, y);
      unsigned a = p >> 24, channel[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
      std::uint8_t *out = image.Pixel(int(x), int(y));
      for (int k = 0; k < 3; k++) {
        const unsigned straight = a ? (channel[k] * 255 + a / 2) / a : 0;
        out[k] = std::uint8_t(straight > 255 ? 255 : straight);
      }
      out[3] = std::uint8_t(a);
    }
  return host::WritePng(path, image, error);
}

} // namespace

int main(int argc, char **argv) {
  host::TakeEndingSignals("render_q3_scene");
  unsigned width = 640, height = 480;
  TQ3Uns32 flags = 7;
  std::string out = "q3_scene.png";
  bool interactive = false;
  for (int k = 1; k < argc; k++) {
    std::string a = argv[k];
    const char *value = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--size" && value) {
      if (!host::ParseImageSize(value, width, height)) {
        std::fprintf(stderr, "%s: bad size '%s': %s\n", kProgram, value, host::kImageSizeRule);
        return 2;
      }
      k++;
    } else if (a == "--shadows" && value) {
      if (!std::strcmp(value, "on"))
        flags |= 1u;
      else if (!std::strcmp(value, "off"))
        flags &= ~1u;
      else {
        std::fprintf(stderr, "%s: --shadows takes on or off, not '%s'\n", kProgram, value);
        return 2;
      }
      k++;
    } else if (a == "--flags" && value) {
      char *end = nullptr;
      unsigned long v = std::strtoul(value, &end, 0);
      if (!*value || *end || v > 7) {
        std::fprintf(stderr, "%s: bad flags '%s' (0 to 7)\n", kProgram, value);
        return 2;
      }
      flags = (TQ3Uns32)v;
      k++;
    } else if (a == "--interactive") {
      interactive = true;
    } else if (a == "--out" && value) {
      out = value;
      k++;
    } else {
      std::fprintf(stderr, "%s: unknown or incomplete option '%s'\n", kProgram, a.c_str());
      usage(stderr);
      return 2;
    }
  }
  if (!host::CheckOutput(kProgram, out)) return 1;
  if (Q3Initialize() != kQ3Success ||
      q3_register_class("CorvaneBrisa:Renderer", "Corvane Brisa", "Corvane Brisa", nullptr) != 1 ||
      Q3Corvane_BR_Initialise() != kQ3Success) {
    std::fprintf(stderr, "%s: the 3D system or the kernel renderer could not be started\n",
                 kProgram);
    return 1;
  }
  q3scene::Picture picture;
  bool rendered = interactive ? q3scene::render_interactive(width, height, &picture)
                              : q3scene::render(width, height, flags, &picture);
  q3_unregister_class();
  Q3Exit();
  if (!rendered) {
    std::fprintf(stderr, "%s: the scene could not be rendered\n", kProgram);
    return 1;
  }
  std::string error;
  if (!write_png(out, picture, error)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, out.c_str(), error.c_str());
    return 1;
  }
  if (interactive)
    std::printf("%s: %ux%u, interactive -> %s\n", kProgram, width, height, out.c_str());
  else
    std::printf("%s: %ux%u, flags %u -> %s\n", kProgram, width, height, flags, out.c_str());
  return host::EndRun(kProgram, 0);
}
