// render_costs - times renders whose cost should follow what is seen, not
// what is asked for:
//
//   clipped  a picture of W x H pixels (by default 100000 x 100000) drawn
//            into a 64 x 48 memory image: only the image's pixels are
//            computed, so the time is that of a 64 x 48 picture. The sphere
//            lies off the image, or with --edge its outline passes through
//            the image's middle pixel.
//   stacked  N triangles (by default 2000) over one another at 320 x 240,
//            each covering the middle of the picture: all in one plane
//            (--coincident) or one behind another. The time grows about
//            linearly with N.
//
// Prints the time of each render, its status and the median; --png writes
// the last render's image.
//
//   render_costs clipped [--view WxH] [--edge] [--execute NAME] [--repeat N] [--png FILE]
//   render_costs stacked [--triangles N] [--coincident] [--execute NAME] [--repeat N]
//                        [--png FILE]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cv.h"
#include "host/png_io.h"
#include "memory_render.h"

namespace {

const char *kProgram = "render_costs";

struct Execute {
  const char *name;
  CtExecute id;
};
const Execute kExecutes[] = {
    {"preview", CV_EXECUTE_REN_PREVIEW},    {"full", CV_EXECUTE_REN_FULL},
    {"flat", CV_EXECUTE_REN_FLAT},          {"gouraud", CV_EXECUTE_REN_GOURAUD},
    {"phong", CV_EXECUTE_REN_PHONG},        {"rtpreview", CV_EXECUTE_REN_RTPREVIEW},
    {"rtfull", CV_EXECUTE_REN_RTFULL},      {"wireframe", CV_EXECUTE_REN_WIREFRAME},
    {"hidden", CV_EXECUTE_REN_HIDDEN_LINE},
};

void usage(FILE *to) {
  std::fprintf(
      to,
      "usage: %s clipped [--view WxH] [--edge] [--execute NAME] [--repeat N] [--png FILE]\n"
      "       %s stacked [--triangles N] [--coincident] [--execute NAME] [--repeat N]\n"
      "                  [--png FILE]\n"
      "Times renders into a memory image.\n"
      "  clipped   a WxH picture (default 100000x100000) into a 64x48 image;\n"
      "            default execute: preview; with --edge the sphere's outline\n"
      "            passes through the image's middle pixel\n"
      "  stacked   N triangles (default 2000) over one another at 320x240, in one\n"
      "            plane with --coincident; default execute: hidden\n"
      "Executes: preview full flat gouraud phong rtpreview rtfull wireframe hidden.\n"
      "Default: 3 renders. --png writes the last render's image to FILE.\n",
      kProgram, kProgram);
}

int fail(const char *what) {
  std::fprintf(stderr, "%s: %s\n", kProgram, what);
  return 1;
}

CtStatus quiet(CtStatus, CtInt32, CtInt32, CtInt32, CtData *) { return 0; }

// n copies of one triangle over the middle of a view looking down -z at
// the origin: all at z = 0 when coincident, else stacked from z = 0 down.
std::vector<CtPrim> stacked_triangles(int n, bool coincident) {
  std::vector<CtPrim> prims;
  for (int i = 0; i < n; i++) {
    const float z = coincident ? 0.0f : -0.001f * (float)i;
    const float xyz[9] = {-3, -2, z, 3, -2, z, 0, 2.5f, z};
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], (void *)xyz);
    CtPrim p = CvPrimitiveCreatePolygon(3, 1, props, values);
    if (!p) return {};
    prims.push_back(p);
  }
  return prims;
}

// The radius of a sphere about the origin whose outline passes through the
// middle pixel of the image, at the picture's top left corner.
double edge_radius(unsigned image_width, unsigned image_height) {
  CtInt32 pixel[2] = {(CtInt32)image_width / 2, (CtInt32)image_height / 2};
  CtPoint eye;
  CtVector d;
  CvViewProjectImageToWorld(pixel, &eye, &d);
  const double along = -(eye.x * d.x + eye.y * d.y + eye.z * d.z);
  const double x = eye.x + along * d.x, y = eye.y + along * d.y, z = eye.z + along * d.z;
  return std::sqrt(x * x + y * y + z * z);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  const std::string kind = argv[1];
  if (kind == "--help" || kind == "-h") {
    usage(stdout);
    return 0;
  }
  if (kind != "clipped" && kind != "stacked") {
    usage(stderr);
    return 2;
  }
  const bool clipped = kind == "clipped";
  unsigned width = clipped ? 100000 : 320, height = clipped ? 100000 : 240;
  int repeat = 3, triangles = 2000;
  bool coincident = false, edge = false;
  std::string execute = clipped ? "preview" : "hidden", png;
  for (int i = 2; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--view" && clipped && i + 1 < argc &&
               std::sscanf(argv[i + 1], "%ux%u", &width, &height) == 2) {
      i++;
    } else if (a == "--triangles" && !clipped && i + 1 < argc &&
               (triangles = std::atoi(argv[i + 1])) > 0) {
      i++;
    } else if (a == "--edge" && clipped) {
      edge = true;
    } else if (a == "--coincident" && !clipped) {
      coincident = true;
    } else if (a == "--execute" && i + 1 < argc) {
      execute = argv[++i];
    } else if (a == "--png" && i + 1 < argc) {
      png = argv[++i];
    } else if (a == "--repeat" && i + 1 < argc && (repeat = std::atoi(argv[i + 1])) > 0) {
      i++;
    } else {
      usage(stderr);
      return 2;
    }
  }
  const Execute *chosen = nullptr;
  for (const Execute &e : kExecutes)
    if (execute == e.name) chosen = &e;
  if (!chosen || width == 0 || height == 0) {
    usage(stderr);
    return 2;
  }
  if (in_kernel_start()) return fail("cannot start the kernel");
  if (CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)quiet))
    return fail("cannot quieten the diagnostics");

  const unsigned image_width = clipped ? 64 : width, image_height = clipped ? 48 : height;
  std::vector<CtNat8> pixels;
  CtImage image = bench::select_memory_image(pixels, image_width, image_height);
  if (!image) return fail("cannot select the memory image driver");
  CtView view = bench::select_front_view(width, height);
  if (!view) return fail("cannot make the view");
  CtData v;
  CtPoint from = bench::kEye;
  CtShader lamp = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
  CvDataSetPoint(&v, &from);
  if (!lamp || CvShaderSetArg(lamp, (CtString) "location", &v)) return fail("no light");
  CtPref lights = CvShaderListCreate(1, &lamp);
  if (!lights || CvLightListSet(lights)) return fail("cannot set the light");
  std::vector<CtPrim> prims;
  if (clipped) {
    const CtDouble centre[3] = {0, 0, 0};
    prims.push_back(
        CvPrimitiveCreateSphere(centre, edge ? edge_radius(image_width, image_height) : 2.0));
  } else {
    prims = stacked_triangles(triangles, coincident);
  }
  if (prims.empty() || !prims[0]) return fail("cannot make the scene");
  CtPref list = CvPrimitiveListCreate((CtNat32)prims.size(), prims.data());
  if (!list || CvPrimitiveListSet(list)) return fail("cannot set the scene");

  std::vector<double> seconds;
  for (int r = 0; r < repeat; r++) {
    const auto t0 = std::chrono::steady_clock::now();
    const CtStatus status = CvExecute(chosen->id);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    seconds.push_back(s);
    if (clipped)
      std::printf("%s %ux%u into 64x48%s: %.3f s, status 0x%x\n", chosen->name, width, height,
                  edge ? " (edge)" : "", s, status);
    else
      std::printf("%s %d %s triangles: %.3f s, status 0x%x\n", chosen->name, triangles,
                  coincident ? "coincident" : "stacked", s, status);
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("median %.3f s\n", seconds[seconds.size() / 2]);
  bool written = true;
  if (!png.empty()) {
    host::Image out((int)image_width, (int)image_height, 3);
    std::copy(pixels.begin(), pixels.end(), out.pixels.begin());
    std::string error;
    written = host::WritePng(png, out, error);
    if (!written)
      std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, png.c_str(), error.c_str());
  }
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(list, CV_TRUE);
  CvLightListSet(nullptr);
  CvShaderReferenceDestroy(lights, CV_TRUE);
  in_kernel_stop();
  return written ? 0 : 1;
}
