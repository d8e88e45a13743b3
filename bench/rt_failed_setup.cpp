// rt_failed_setup - times ray-traced renders of scenes whose set-up for
// ray tracing fails: a unit sphere under a 1e12 scale (its faceting runs
// past the facet budget) and a rational bicubic patch with a far, heavy
// last control point. Each render should try the set-up once, not once a
// ray. Prints the time of each render, its status, the diagnostics posted
// and the median.
//
//   rt_failed_setup [--scene sphere|patch] [--size WxH] [--repeat N] [--preview]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "host/image_size.h"
#include <vector>

#include "cv.h"
#include "memory_render.h"

namespace {

const char *kProgram = "rt_failed_setup";
// Main zeroes this before each render and the diagnostic callback raises it, so the printed count
// belongs to one render rather than the whole run.
int g_posted = 0;

void usage(FILE *to) {
  std::fprintf(to,
               "usage: %s [--scene sphere|patch] [--size WxH] [--repeat N] [--preview]\n"
               "Times ray-traced renders (full, or preview) of a scene whose ray-tracing\n"
               "set-up fails: a unit sphere scaled by 1e12, or a rational bicubic patch\n"
               "whose last point is (2e10, 1.5e10, 0) with weight 1e20. Default: sphere,\n"
               "32x24, 3 renders.\n",
               kProgram);
}

int fail(const char *what) {
  std::fprintf(stderr, "%s: %s\n", kProgram, what);
  return 1;
}

CtStatus count_diagnostic(CtStatus, CtInt32, CtInt32, CtInt32, CtData *) {
  g_posted++;
  return 0;
}

// Returns null as soon as one step fails. The chain of || tests the two handles first, so a null
// primitive or transform never reaches the scale and set calls, whose nonzero status counts as
// failure.
CtPrim make_sphere() {
  const CtDouble centre[3] = {0, 0, 0};
  CtPrim ball = CvPrimitiveCreateSphere(centre, 1.0);
  CtTransform t = CvTransformCreate();
  if (!ball || !t || CvTransformScale(t, 1e12, 1e12, 1e12) || CvPrimitiveSetTransform(ball, t))
    return nullptr;
  return ball;
}

// Builds 16 points of four doubles (x, y, z, weight), x running fastest: the first is (-1.5, -1.5,
// 0, 1) and the last would be (1.5, 1.5, 0, 1). Only that last one is then replaced, so the other
// 15 stay a flat unit grid of weight 1.
CtPrim make_patch() {
  std::vector<CtDouble> points;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) {
      const CtDouble p[4] = {i - 1.5, j - 1.5, 0, 1};
      points.insert(points.end(), p, p + 4);
    }
  const CtDouble far[4] = {2e10, 1.5e10, 0, 1e20};
  // The last point fills elements 60 to 63 of the 64, which is where end() - 4 begins.
  std::copy(far, far + 4, points.end() - 4);
  return CvPrimitiveCreateBiCubicPatch(CV_TRUE, points.data());
}

} // namespace

int main(int argc, char **argv) {
  std::string scene = "sphere";
  unsigned width = 32, height = 24;
  int repeat = 3;
  CtExecute execute = CV_EXECUTE_REN_RTFULL;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--scene" && i + 1 < argc) {
      // Any name is taken here and checked after the loop, so a later --scene overrides an earlier
      // one.
      scene = argv[++i];
    } else if (a == "--size" && i + 1 < argc && host::ParseImageSize(argv[i + 1], width, height)) {
      i++;
    } else if (a == "--repeat" && i + 1 < argc && (repeat = std::atoi(argv[i + 1])) > 0) {
      i++;
    } else if (a == "--preview") {
      execute = CV_EXECUTE_REN_RTPREVIEW;
    } else {
      usage(stderr);
      return 2;
    }
  }
  if ((scene != "sphere" && scene != "patch") || width == 0 || height == 0 || width > 4096 ||
      height > 4096) {
    usage(stderr);
    return 2;
  }
  if (in_kernel_start()) return fail("cannot start the kernel");
  if (CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)count_diagnostic))
    return fail("cannot count the diagnostics");

  std::vector<CtNat8> pixels;
  CtImage image = bench::select_memory_image(pixels, width, height);
  if (!image) return fail("cannot select the memory image driver");
  CtView view = bench::select_front_view(width, height);
  if (!view) return fail("cannot make the view");
  CtPrim prim = scene == "sphere" ? make_sphere() : make_patch();
  if (!prim) return fail("cannot make the scene");
  CtPref list = CvPrimitiveListCreate(1, &prim);
  if (!list || CvPrimitiveListSet(list)) return fail("cannot set the scene");

  std::vector<double> seconds;
  for (int r = 0; r < repeat; r++) {
    g_posted = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // The status is printed and not tested, because a render that reports an error is still a
    // sample to time here. Only this call lies between the two clock readings; the printing comes
    // after.
    const CtStatus status = CvExecute(execute);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    seconds.push_back(s);
    std::printf("%s %ux%u: %.3f s, status 0x%x, %d diagnostics\n", scene.c_str(), width, height, s,
                status, g_posted);
  }
  std::sort(seconds.begin(), seconds.end());
  // With 3 renders this takes index 1, the middle one; with an even count such as 4 it takes index
  // 2, the slower of the two middle times, not their mean.
  std::printf("median %.3f s\n", seconds[seconds.size() / 2]);
  // The list is taken out of use as the current scene before its reference is destroyed, and both
  // happen while the kernel still runs.
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(list, CV_TRUE);
  in_kernel_stop();
  return 0;
}
