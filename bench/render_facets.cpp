// render_facets - renders a lit sphere, cylinder and torus of the implicit
// classes, a sphere with a round hole and, behind them, a plate with
// cut-outs; in front a half torus, a sphere band, a cone, a bi-cubic patch
// mesh and a B-spline sheet with a round and a square hole; each drawn as the facets the faceting module makes for it,
// through the A-buffer renderer (anti-aliased) and once through the
// scanline renderer flat-shaded, so that the facets show. Writes two PNGs.
//
//   render_facets [--size WxH] [--flatness PIXELS] [--out-dir DIR]
//     --size WxH         image size (default 640x400)
//     --flatness PIXELS  the surfaces' image flatness (default 0.5)
//     --out-dir DIR      where facets_abuffer.png and facets_flat.png go
//                        (default: the build folder; made when missing)
//
// Reports the time of each render, faceting included.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "facet_scene.h"
#include "surface_shapes.h"
#include "host/ending_signals.h"
#include "host/image_size.h"
#include "host/output_files.h"
#include "host/png_io.h"
#include "memory_render.h"
#include "out_dir.h"

namespace {

// Composes one scene of ten shapes in the kernel and renders it twice, differing only in the
// execute code, so the two pictures can be compared facet for facet. main makes and trims the
// shapes, then gives each a material and a flatness criterion before setting scene, lights,
// background and view as the kernel's current state. render relies on that state and takes only
// the execute code, image and path. Both passes draw into the same memory image, so each result is
// written out before the next pass begins.
const char *const kProgram = "render_facets";

int fail(const std::string &what) {
  std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
  return 1;
}

// Turns the kernel's status, where 0 is success, into true for success, so that calls can be
// chained with &&.
bool set_float(CtShader s, const char *name, float value) {
  CtData v;
  CvDataSetFloat(&v, value);
  return CvShaderSetArg(s, name, &v) == 0;
}

// Gives a coloured surface with a white highlight. The setters answer nonzero on failure, so ||
// stops at the first one that fails, and the caller sees any failure as null.
CtMaterial plastic(CtColour c) {
  CtMaterial m = CvMaterialCreate();
  if (!m || CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "phong") ||
      CvMaterialSetColour(m, c))
    return nullptr;
  CtShader r = CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE);
  CtData v;
  CtColour white{1, 1, 1};
  CvDataSetColour(&v, &white);
  bool ok = set_float(r, "diffuse factor", 0.8f) && set_float(r, "specular factor", 0.4f) &&
            set_float(r, "exponent", 30.0f) && CvShaderSetArg(r, "specular colour", &v) == 0;
  return ok ? m : nullptr;
}

// A null location leaves that argument unset, as the ambient light needs; point lights pass their
// position.
CtShader light(const char *kind, float intensity, const CtPoint *location) {
  CtShader l = CvShaderCreate(CV_SHADER_CLASS_LIGHT, kind);
  if (!l || !set_float(l, "intensity", intensity)) return nullptr;
  if (location) {
    CtData v;
    CvDataSetPoint(&v, location);
    if (CvShaderSetArg(l, "location", &v)) return nullptr;
  }
  return l;
}

// Renders with ex into the memory image and writes it as a PNG.
bool render(CtExecute ex, CtImage image, const std::string &path, double *seconds) {
  // The clock is read again right after the execute, so copying the pixels and writing the PNG are
  // not part of the time.
  auto t0 = std::chrono::steady_clock::now();
  CtStatus status = CvExecute(ex);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (status) {
    std::fprintf(stderr, "%s: the render answered 0x%x\n", kProgram, (unsigned)status);
    return false;
  }
  host::Image out((int)image->width, (int)image->height, 3);
  // Rows are copied singly because the stride is in bytes and need not equal three times the
  // width. At 640 pixels a row carries 1920 bytes, and row 2 starts at twice the stride, whatever
  // padding that includes.
  for (CtNat32 y = 0; y < image->height; y++)
    std::copy(image->pixels + (size_t)y * image->stride,
              image->pixels + (size_t)y * image->stride + image->width * 3, out.Pixel(0, (int)y));
  std::string error;
  if (!host::WritePng(path, out, error)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kProgram, path.c_str(), error.c_str());
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  host::TakeEndingSignals("render_facets");
  unsigned width = 640, height = 400;
  double flatness = 0.5;
  std::string dir = CV_BUILD_DIR;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--help") {
      std::printf("usage: %s [--size WxH] [--flatness PIXELS] [--out-dir DIR]\n", kProgram);
      return 0;
    } else if (a == "--size" && more) {
      if (!host::ParseImageSize(argv[++i], width, height)) return fail(host::kImageSizeRule);
    } else if (a == "--flatness" && more) {
      char *end;
      flatness = std::strtod(argv[++i], &end);
      // The test on end refuses trailing text such as "0.5px". Writing the comparison as
      // !(flatness > 0) also refuses NaN, which flatness <= 0 would let through.
      if (*end || !(flatness > 0)) return fail("--flatness takes a positive number of pixels");
    } else if (a == "--out-dir" && more) {
      dir = argv[++i];
    } else {
      return fail("unknown or incomplete option " + a + " (try --help)");
    }
  }
  if (!bench::MakeOutDir(kProgram, dir)) return 1;
  // Both paths are tested before the kernel starts, so an unusable folder is reported before any
  // rendering. The names must match those in the renders table below.
  for (const char *name : {"facets_abuffer.png", "facets_flat.png"})
    if (!host::CheckOutput(kProgram, dir + "/" + name)) return 1;
  if (!facetscene::start_kernel()) return fail("the kernel did not start");

  // These vectors back the memory image and the backdrop, so they have to outlive both renders.
  std::vector<CtNat8> pixels, back(3);
  CtImage backdrop = CvImageCreate();
  if (!backdrop) return fail("no image");
  CtImage image = bench::select_memory_image(pixels, width, height);
  if (!image) return fail("cannot select the memory image driver");
  CtData v;

  // Sphere, sphere with a hole, upright cylinder and tilted torus side by
  // side on the x axis, before a plate with cut-outs.
  constexpr int kShapes = 10;
  // The four centres are 2.6 apart along x, which leaves 0.6 between the two spheres of radius 1.
  const CtDouble left[3] = {-3.9, 0, 0}, holed[3] = {-1.3, 0, 0}, base[3] = {1.3, -1, 0},
                 right[3] = {3.9, 0, 0};
  const CtDouble corner[3] = {-6, -2, -3}, across[3] = {12, 0, 0}, up_plate[3] = {0, 5, 0};
  // The null slots are filled just below. The order is shared with the colours table and with the
  // trimming, which addresses shapes 1 and 4 by index.
  CtPrim shapes[kShapes] = {facetscene::sphere(left, 1.0),
                            facetscene::sphere(holed, 1.0),
                            facetscene::cylinder(base, 0.8, 2.0),
                            facetscene::torus(right, 0.9, 0.35),
                            facetscene::plate(corner, across, up_plate),
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};
  // The front row, lower and nearer.
  const CtDouble ring[3] = {-4.2, -2.3, 1.5}, band[3] = {-2.0, -2.4, 1.5},
                 cone_base[3] = {0, -3.3, 1.5}, mesh_corner[3] = {1.4, -3.2, 1.3},
                 sheet_corner[3] = {3.6, -3.2, 1.6};
  shapes[5] = facetscene::half_torus(ring);
  shapes[6] = facetscene::sphere_band(band);
  shapes[7] = facetscene::cone(cone_base);
  shapes[8] = facetscene::rippled_mesh(mesh_corner);
  shapes[9] = facetscene::trimmed_sheet(sheet_corner);
  // The corners run up, across and down again, clockwise with the first coordinate to the right
  // and the second upward. The first corner is not repeated at the end.
  const CtDouble square[4][2] = {{0.45, 0.3}, {0.45, 0.7}, {0.55, 0.7}, {0.55, 0.3}};
  // Only the two shapes to be cut are tested for null here, ahead of the calls that use them; the
  // loop below tests all ten.
  const bool trimmed = shapes[1] && shapes[4] &&
                       facetscene::cut_circle(shapes[1], 0.25, 0.82, 0.12) &&
                       facetscene::cut_circle(shapes[4], 0.2, 0.75, 0.12) &&
                       facetscene::cut_circle(shapes[4], 0.8, 0.75, 0.12) &&
                       facetscene::cut_polygon(shapes[4], square, 4);
  if (!trimmed) return fail("cannot trim the shapes");
  const CtColour colours[kShapes] = {
      {0.85f, 0.2f, 0.15f},  {0.85f, 0.65f, 0.15f}, {0.2f, 0.6f, 0.25f}, {0.2f, 0.35f, 0.85f},
      {0.7f, 0.7f, 0.72f},   {0.75f, 0.3f, 0.6f},   {0.9f, 0.5f, 0.2f},  {0.3f, 0.7f, 0.7f},
      {0.55f, 0.75f, 0.25f}, {0.85f, 0.8f, 0.3f}};
  CtMaterial materials[kShapes];
  for (int k = 0; k < kShapes; k++) {
    materials[k] = plastic(colours[k]);
    // The null tests come first so that no missing handle reaches the setter. The setter answers
    // nonzero on failure but refine answers true on success, hence the single negation.
    if (!shapes[k] || !materials[k] || CvPrimitiveSetMaterial(shapes[k], materials[k]) ||
        !facetscene::refine(shapes[k], CV_FACET_CRIT_IMAGE_FLATNESS, flatness))
      return fail("cannot make the shapes");
  }
  // The list's handle is not kept here; the clean-up fetches it back from the kernel.
  if (CvPrimitiveListSet(CvPrimitiveListCreate(kShapes, shapes)))
    return fail("cannot set the scene");

  // The stronger light stands to the upper left and the weaker one to the right, with a little
  // ambient light so that faces turned from both are not black.
  const CtPoint key{-3, 5, 6}, fill{6, 2, 4};
  CtShader lights[3] = {light("ambient", 0.15f, nullptr), light("point", 0.9f, &key),
                        light("point", 0.4f, &fill)};
  for (CtShader l : lights)
    if (!l) return fail("cannot make the lights");
  if (CvLightListSet(CvShaderListCreate(3, lights))) return fail("cannot set the lights");

  // A single pixel of three bytes serves as the whole backdrop image.
  backdrop->width = backdrop->height = 1, backdrop->pixels = back.data(), backdrop->stride = 3;
  // The vector already holds three elements, so this assignment reuses its storage and the pointer
  // taken above still finds the colour. A longer list could move the storage and leave that
  // pointer dangling.
  back = {40, 48, 64};
  CtShader background = CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "image");
  CvDataSetGenericPtr(&v, backdrop);
  if (!background || CvShaderSetArg(background, "image", &v)) return fail("no background");
  CvDataSetInt32(&v, 5); /* RGB24 */
  if (CvShaderSetArg(background, "pixel type", &v) || CvBackgroundSet(background))
    return fail("cannot set the background");

  // The eye is at z = 12 and looks slightly down, towards the lower front row. The plate at z = -3
  // is 15 away in depth, well inside the clipping range of 1 to 50.
  CtPoint from{0, 1.5f, 12}, to{0, -1.1f, 0};
  CtVector up{0, 1, 0};
  if (CvViewSetResolution(nullptr, width, height, 1.0) ||
      CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 40.0) ||
      CvViewSetClipping(nullptr, 1.0, 50.0))
    return fail("cannot set the view");

  const struct {
    CtExecute ex;
    const char *name, *file;
  } renders[] = {{CV_EXECUTE_REN_FULL, "A-buffer", "facets_abuffer.png"},
                 {CV_EXECUTE_REN_FLAT, "flat", "facets_flat.png"}};
  // A failed pass ends the program at once, so a PNG from the first pass stays on disk if the
  // second fails.
  for (const auto &r : renders) {
    double seconds;
    const std::string path = dir + "/" + r.file;
    if (!render(r.ex, image, path, &seconds)) return 1;
    std::printf("%s, %ux%u, image flatness %g: %.3f s, faceting included -> %s\n", r.name, width,
                height, flatness, seconds, path.c_str());
  }

  CvBackgroundSet(nullptr);
  CvShaderDestroy(background);
  // The list has to be fetched before the current one is cleared, as no other handle to it was
  // kept. It is released with CV_FALSE because the loop below destroys the lights through their
  // own array; the scene and its shapes follow the same pattern.
  CtSref list = CvLightListGet();
  CvLightListSet(nullptr);
  CvShaderReferenceDestroy(list, CV_FALSE);
  for (CtShader l : lights) CvShaderDestroy(l);
  CtPref scene = CvPrimitiveListGet();
  CvPrimitiveListSet(nullptr);
  CvPrimitiveReferenceDestroy(scene, CV_FALSE);
  for (CtPrim p : shapes) CvPrimitiveDestroy(p);
  // Materials go after the shapes that refer to them.
  for (CtMaterial m : materials) CvMaterialDestroy(m);
  ss_system_close();
  return host::EndRun(kProgram, 0);
}
