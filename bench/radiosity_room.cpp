// radiosity_room - a box room lit by one point light near the ceiling,
// solved for diffuse inter-reflection and rendered through the A-buffer
// renderer into a PNG; prints the time per shooting step, gathers and
// visibility rays per second.
//
//   radiosity_room [--quality Q] [--steps N] [--size WxH] [--repeat R] [FILE.png]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cv.h"
#include "host/image_size.h"
#include "host/ending_signals.h"
#include "host/output_files.h"
#include "host/png_io.h"
#include "radiosity/rp_internal.h"
#include "room_light.h"

namespace {

// Builds a small scene through the kernel's C interface, times the radiosity solver on it and then
// renders what the last timed run left behind. The helpers pass little to one another, because the
// current scene, lights, controls and counters live in the kernel and rp_state. The order
// therefore matters: start the kernel, set scene and lights, solve, make the solution the current
// primitive list, then choose driver, image and view before the render. Each fallible step in main
// leaves through fail, which prints the reason and yields exit status 1.
const char *kProgram = "radiosity_room";

int fail(const std::string &what) {
  std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
  return 1;
}

void usage(FILE *to) {
  std::fprintf(to,
               "usage: %s [--quality Q] [--steps N] [--size WxH] [--repeat R] [FILE.png]\n"
               "Solves a box room lit by a point light near its ceiling (radiosity quality Q,\n"
               "default 2; N shooting steps, default 10), renders the solution through the\n"
               "A-buffer renderer (default 320x240) into FILE.png (default radiosity_room.png)\n"
               "and prints the time per step, gathers and visibility rays per second (the\n"
               "median of R solutions, default 1).\n",
               kProgram);
}

// Keeps the handles of the materials made by matte, since the primitives only refer to them and
// main has to destroy them at the end.
struct Box {
  std::vector<CtMaterial> materials;
};

// The new material is recorded in the box before its shader is set up, so main's clean-up loop
// reaches it. A null result means creation failed, and quad then leaves its polygon without a
// material.
CtMaterial matte(Box *box, CtColour colour, float kd) {
  CtMaterial m = CvMaterialCreate();
  if (!m) return nullptr;
  box->materials.push_back(m);
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "matte");
  CvMaterialSetColour(m, colour);
  CtData v;
  CvDataSetFloat(&v, kd);
  CvShaderSetArg(CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE), "diffuse factor", &v);
  return m;
}

// The corners arrive as a temporary array that lasts only until the caller's full expression ends,
// so no pointer to p may be kept here. A null primitive is handed back for the caller to deal
// with.
CtPrim quad(const CtPoint (&p)[4], CtMaterial m) {
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)p);
  CtPrim prim = CvPrimitiveCreatePolygon(4, 1, props, values);
  if (prim && m) CvPrimitiveSetMaterial(prim, m);
  return prim;
}

// The room [0,4] x [0,4] x [0,3] with a red wall at x = 0, a green one at
// x = 4, grey elsewhere, and a grey block on the floor.
std::vector<CtPrim> make_room(Box *box) {
  // W is the extent in both x and y. Each room quad is wound so that its right-hand normal points
  // into the room: the floor runs first along x, then along y, and x cross y gives +z. The block's
  // faces below are wound the other way about, with normals pointing out of the block into the
  // room. Keep this when adding a face.
  const float W = 4, H = 3;
  CtMaterial grey = matte(box, {0.8f, 0.8f, 0.8f}, 0.75f);
  CtMaterial red = matte(box, {0.9f, 0.25f, 0.2f}, 0.75f);
  CtMaterial green = matte(box, {0.25f, 0.8f, 0.3f}, 0.75f);
  std::vector<CtPrim> prims = {
      quad({{0, 0, 0}, {W, 0, 0}, {W, W, 0}, {0, W, 0}}, grey), // floor
      quad({{0, 0, H}, {0, W, H}, {W, W, H}, {W, 0, H}}, grey), // ceiling
      quad({{0, 0, 0}, {0, W, 0}, {0, W, H}, {0, 0, H}}, red),
      quad({{W, 0, 0}, {W, 0, H}, {W, W, H}, {W, W, 0}}, green),
      quad({{0, W, 0}, {W, W, 0}, {W, W, H}, {0, W, H}}, grey), // back
      quad({{0, 0, 0}, {0, 0, H}, {W, 0, H}, {W, 0, 0}}, grey), // front, behind the eye
  };
  // A block 1 x 1 x 1.2 with its corner at (2.2, 2.2).
  const float x0 = 2.2f, x1 = 3.2f, y0 = 2.2f, y1 = 3.2f, h = 1.2f;
  // Only five faces are listed, because the block's underside lies on the floor and cannot be
  // seen.
  const CtPoint faces[5][4] = {
      {{x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h}},
      {{x0, y0, 0}, {x1, y0, 0}, {x1, y0, h}, {x0, y0, h}},
      {{x1, y1, 0}, {x0, y1, 0}, {x0, y1, h}, {x1, y1, h}},
      {{x0, y1, 0}, {x0, y0, 0}, {x0, y0, h}, {x0, y1, h}},
      {{x1, y0, 0}, {x1, y1, 0}, {x1, y1, h}, {x1, y0, h}},
  };
  for (const auto &f : faces) prims.push_back(quad(f, grey));
  return prims;
}

// The RGB pixels through the shared output writer; false with the reason.
bool write_png(const std::string &path, const std::vector<CtNat8> &rgb, unsigned w, unsigned h,
               std::string &error) {
  // The image's own size decides how much is copied, so rgb must hold at least that many bytes.
  host::Image image(int(w), int(h), 3);
  std::copy(rgb.begin(), rgb.begin() + std::ptrdiff_t(image.pixels.size()), image.pixels.begin());
  return host::WritePng(path, image, error);
}

// The time, gathers and rays cover the iteration alone, while elements and vertices are the totals
// standing after it.
struct Figures {
  double seconds;
  CtNat32 steps, elements, vertices;
  uint64_t gathers, rays;
};

void set_nat(CtControl id, CtNat32 value) {
  CtData d;
  CvDataSetNat32(&d, value);
  CvControlSet(id, &d);
}

// One solution from scratch; the figures of its ITERATE.
bool solve(CtNat32 quality, CtNat32 steps, Figures *out) {
  CvExecute(CV_EXECUTE_RAD_RESET_MODULE);
  set_nat(CV_CONTROL_RAD_QUALITY, quality);
  set_nat(CV_CONTROL_RAD_ITERATIONS, steps);
  if (CvExecute(CV_EXECUTE_RAD_TRIANGULATE)) return false;
  // The counters are running totals, so their values are noted after the triangulation and
  // subtracted later. With 500 gathers before and 2300 after, the run is credited with 1800.
  const uint64_t gathers = rp_state->gathers, rays = rp_state->count.rays;
  const auto t0 = std::chrono::steady_clock::now();
  if (CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE)) return false;
  const auto t1 = std::chrono::steady_clock::now();
  out->seconds = std::chrono::duration<double>(t1 - t0).count();
  CtData d;
  // Read back from the kernel instead of copying the request, so that the time per step is divided
  // by the steps it reports as done.
  CvControlGet(CV_CONTROL_RAD_STEP_COMPLETED, &d);
  out->steps = d.value.n32;
  out->elements = rp_state->count.elements;
  out->vertices = rp_state->count.vertices;
  out->gathers = rp_state->gathers - gathers;
  out->rays = rp_state->count.rays - rays;
  return true;
}

} // namespace

int main(int argc, char **argv) {
  host::TakeEndingSignals("radiosity_room");
  CtNat32 quality = 2, steps = 10, width = 320, height = 240, repeat = 1;
  std::string output = "radiosity_room.png";
  for (int k = 1; k < argc; k++) {
    const std::string a = argv[k];
    // An option given last, without its value, fails this test and falls through to the usage
    // message with status 2.
    const bool more = k + 1 < argc;
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--quality" && more) {
      quality = (CtNat32)std::strtoul(argv[++k], nullptr, 10);
    } else if (a == "--steps" && more) {
      // Text without leading digits converts to 0, so "--steps abc" is refused by the check after
      // the loop.
      steps = (CtNat32)std::strtoul(argv[++k], nullptr, 10);
    } else if (a == "--repeat" && more) {
      repeat = (CtNat32)std::strtoul(argv[++k], nullptr, 10);
    } else if (a == "--size" && more) {
      if (!host::ParseImageSize(argv[++k], width, height)) return fail(host::kImageSizeRule);
    } else if (!a.empty() && a[0] == '-') {
      usage(stderr);
      return 2;
    } else {
      output = a;
    }
  }
  if (quality > 9 || !steps || !repeat)
    return fail("--quality takes 0 to 9; --steps and --repeat at least 1");
  // Tested before the solver starts, so that a bad path does not cost a whole run.
  if (!host::CheckOutput("radiosity_room", output)) return 1;

  if (in_kernel_start()) return fail("the kernel did not start");
  Box box;
  std::vector<CtPrim> prims = make_room(&box);
  CtPref scene = CvPrimitiveListCreate((CtNat32)prims.size(), prims.data());
  if (!scene || CvPrimitiveListSet(scene)) return fail("cannot set the scene");
  CtSref lights = nullptr;
  CtShader light = room_point_light(&lights);
  if (!light) return fail("cannot set the light");

  std::vector<Figures> runs(repeat);
  for (Figures &f : runs)
    if (!solve(quality, steps, &f)) return fail("the solution failed");
  std::vector<double> times;
  for (const Figures &f : runs) times.push_back(f.seconds);
  std::sort(times.begin(), times.end());
  // The check on repeat guarantees at least one entry. For an even count this is the upper of the
  // two middle times: with 4 runs, index 2, the third fastest. The rates below divide the last
  // run's counts by this median, which relies on all runs solving the same scene with the same
  // settings.
  const double median = times[times.size() / 2];
  const Figures &last = runs.back();
  std::printf("quality %u: %u steps in %.3f s (%.2f ms a step), %u elements, %u vertices\n",
              quality, last.steps, median, 1000 * median / last.steps, last.elements,
              last.vertices);
  std::printf("%.3g gathers a second, %.3g visibility rays a second\n", last.gathers / median,
              last.rays / median);

  // The solution takes the place of the original scene as the current list, so the render below
  // draws the solved light. The scene handle is kept for the clean-up.
  CtPref solution = CvRadiosityGetSolution();
  if (!solution || CvPrimitiveListSet(solution)) return fail("no solution");
  // Widening before the multiplication keeps the product from wrapping at 32 bits; 40000 x 40000 x
  // 3 would already exceed them.
  std::vector<CtNat8> pixels((size_t)width * height * 3, 0);
  CtImage image = CvImageCreate();
  if (!image) return fail("no image");
  image->width = width, image->height = height;
  image->pixels = pixels.data();
  image->stride = (CtInt32)(width * 3);
  // The bounds are inclusive, so a width of 320 gives x1 = 319.
  image->x0 = 0, image->x1 = (CtInt32)width - 1;
  image->y0 = 0, image->y1 = (CtInt32)height - 1;
  CtData v;
  CvDataSetGenericPtr(&v, image);
  if (CvDriverSet(CvDriverFindFromName("cvdrvimg")) || CvControlSet(CV_CONTROL_DRIVER_IMAGE, &v))
    return fail("cannot select the memory image driver");
  // The eye stands 0.15 inside the front wall, looking along +y and slightly down. The near plane
  // at 0.05 is closer than that wall, and the far plane at 20 lies well beyond the room's diagonal
  // of about 6.4.
  CtPoint from{2.0f, 0.15f, 1.6f}, to{2.0f, 4.0f, 1.1f};
  CtVector up{0, 0, 1};
  if (CvViewSetResolution(nullptr, width, height, 1.0) ||
      CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 75.0) ||
      CvViewSetClipping(nullptr, 0.05, 20.0))
    return fail("cannot set the view");
  if (CvExecute(CV_EXECUTE_REN_FULL)) return fail("the render failed");
  std::string error;
  if (!write_png(output, pixels, width, height, error))
    return fail("cannot write " + output + ": " + error);
  std::printf("wrote %s\n", output.c_str());

  // The kernel's current lists are cleared first, so that it no longer refers to objects about to
  // be destroyed.
  CvPrimitiveListSet(nullptr);
  CvLightListSet(nullptr);
  CvShaderReferenceDestroy(lights, CV_TRUE);
  // The pixels belong to the vector, so the image gives up its pointer before it is destroyed.
  image->pixels = nullptr;
  CvImageDestroy(image);
  for (CtMaterial m : box.materials) CvMaterialDestroy(m);
  CvPrimitiveReferenceDestroy(scene, CV_TRUE);
  return host::EndRun("radiosity_room",
                      in_kernel_stop() ? fail("the kernel did not stop cleanly") : 0);
}
