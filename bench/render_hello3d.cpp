// render_hello3d - renders the "Hello 3D" reference scene through the
// kernel's public API with the scanline renderer and writes a binary PPM.
//
//   render_hello3d [options] [mesh.obj]
//     --size WxH        image size (default 800x600)
//     --repeat N        render N frames and report the time per frame
//                       (mean and median wall-clock, and processor time)
//     --execute NAME    phong (default), gouraud, flat, the A-buffer
//                       renderer's preview or full (anti-aliased), or the
//                       ray tracer's raytrace (anti-aliased) or rtpreview,
//                       or wireframe (the scene's lines, black on white)
//                       or hidden (its visible lines only)
//     --shadows KIND    map (shadow maps, 1024 texels square per face), ray
//                       (shadow rays; needs a renderer that asks the ray
//                       tracer) or off (default)
//     --octree-depth N  the ray tracer's octree depth (default 8)
//     --octree-bytes N  the ray tracer's octree byte budget (default 4194304)
//     --floor-backdrop  makes the floor a backdrop for the ray tracer: tested
//                       against every ray that meets nothing else, outside
//                       the octree, whose cells then divide the text alone
//     --scale N         oversampling factor (1 to 16, default 1)
//     --surface NAME    the text's colour: wood, marble, checker, bricks or
//                       chrome in place of plain red (checker and bricks are
//                       mapped on the z plane)
//     --fog             fog in front, fading to the background colour
//                       over 12 units from the eye
//     --out FILE        the picture to write (default hello3d.ppm): a PPM,
//                       or by its suffix through the kernel's TIFF (.tif),
//                       Targa (.tga), BMP (.bmp), CVI (.cvi) or
//                       PostScript (.ps) file driver, or "window": shown
//                       by the window display driver in a window on the X
//                       server of $DISPLAY until the window is closed
//     --screenshot FILE with --out window: writes the window as the X
//                       server shows it to a PNG file and ends
//
// The mesh defaults to ../shared/bench/hello3d.obj beside the repository,
// else the copy in bench/scenes. The scene follows the README next to the
// mesh: camera, two white point lights without fall-off, white ambient
// 0.1, red plastic text (diffuse 0.8, specular 0.3, exponent 20), a grey
// matte floor at y = -0.05 and a blue-grey background. Both lights cast
// the shadows --shadows asks for; shadow maps are made before the timed
// frames and their time is reported apart.
//
// Reported per frame: time (and the processor time, which a busy machine
// stretches less), rows per second and shaded pixels per second,
// where shaded pixels are the image's pixels not of the background colour
// (what the frame shows of the scene, overdraw not counted); then the
// median frame's wall-clock time and the processor time per frame again.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cv.h"
#include "host/ending_signals.h"
#include "host/image_size.h"
#include "host/output_files.h"
#include "host/window_png.h"

#include <win32/win32.h>

namespace {

struct Mesh {
  std::vector<CtPoint> points;
  std::vector<CtNat32> indices; // three per triangle, 0-based
};

// Reads the "v x y z" and "f a b c" lines of an OBJ (1-based, triangles;
// a "f" entry may carry "/vt/vn" suffixes, which are ignored). Numbers are
// read with strtof and strtol in one pass over each line.
bool read_obj(const std::string &path, Mesh *mesh) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    if (line[0] == 'v' && line[1] == ' ') {
      char *at = line + 2, *end;
      float xyz[3];
      int k = 0;
      for (; k < 3; k++, at = end) {
        xyz[k] = std::strtof(at, &end);
        if (end == at) break;
      }
      if (k == 3) mesh->points.push_back(CtPoint{xyz[0], xyz[1], xyz[2]});
    } else if (line[0] == 'f' && line[1] == ' ') {
      char *at = line + 2, *end;
      long index[3];
      int k = 0;
      for (; k < 3; k++) {
        index[k] = std::strtol(at, &end, 10);
        if (end == at) break;
        at = end;
        while (*at && *at != ' ' && *at != '\t' && *at != '\n') at++; // "/vt/vn"
      }
      if (k < 3) continue;
      long n = (long)mesh->points.size();
      for (long i : index)
        if (i < 1 || i > n) {
          std::fclose(f);
          std::fprintf(stderr, "render_hello3d: face index out of range in %s\n", path.c_str());
          return false;
        }
      for (long i : index) mesh->indices.push_back((CtNat32)(i - 1));
    }
  }
  std::fclose(f);
  return !mesh->points.empty() && !mesh->indices.empty();
}

CtPrim make_mesh(const Mesh &m) {
  CtNat32 npolys = (CtNat32)(m.indices.size() / 3);
  std::vector<CtNat32> nverts(npolys, 3);
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)m.points.data());
  std::vector<CtNat32> indices = m.indices;
  return CvPrimitiveCreateMeshCounted(npolys, nullptr, nverts.data(), indices.data(),
                                      (CtNat32)m.points.size(), 1, props, values);
}

bool set_float(CtShader s, const char *name, float value) {
  CtData v;
  CvDataSetFloat(&v, value);
  return CvShaderSetArg(s, name, &v) == 0;
}

bool set_colour(CtShader s, const char *name, CtColour c) {
  CtData v;
  CvDataSetColour(&v, &c);
  return CvShaderSetArg(s, name, &v) == 0;
}

// A material of colour c with the named reflectance and its factors.
CtMaterial make_material(CtColour c, const char *reflectance, float ka, float kd, float ks,
                         float exponent) {
  CtMaterial m = CvMaterialCreate();
  if (!m || CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, reflectance) ||
      CvMaterialSetColour(m, c))
    return nullptr;
  CtShader r = CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE);
  bool ok = set_float(r, "ambient factor", ka) && set_float(r, "diffuse factor", kd);
  if (ks > 0) {
    ok = ok && set_float(r, "specular factor", ks) && set_float(r, "exponent", exponent) &&
         set_colour(r, "specular colour", CtColour{1, 1, 1});
  }
  return ok ? m : nullptr;
}

// The colour shader of a --surface name, or null for an unknown name.
const char *surface_shader(const std::string &name) {
  static const struct {
    const char *option, *shader;
  } surfaces[] = {{"wood", "simple wood"},
                  {"marble", "marble"},
                  {"checker", "wrapped checker"},
                  {"bricks", "wrapped brick"},
                  {"chrome", "chrome"}};
  for (const auto &s : surfaces)
    if (name == s.option) return s.shader;
  return nullptr;
}

// Gives the text the colour shader of a --surface name, with sizes for
// letters one unit high, and the texture space the wrapped ones need.
bool dress_text(CtMaterial m, CtPrim letters, const std::string &name, CtShader *texture_space) {
  CtShader colour = CvShaderCreate(CV_SHADER_CLASS_COLOUR, surface_shader(name));
  if (!colour) return false;
  bool ok = true;
  if (name == "wood")
    ok = set_float(colour, "scale", 0.15f);
  else if (name == "marble")
    ok = set_float(colour, "scale", 0.6f);
  else if (name == "checker")
    ok = set_float(colour, "size", 0.25f) &&
         set_colour(colour, "even colour", CtColour{0.8f, 0.1f, 0.1f});
  else if (name == "bricks")
    ok = set_float(colour, "scale", 0.2f);
  /* The material takes its own reference. */
  ok = ok && CvMaterialSetShader(m, colour) == 0;
  CvShaderDestroy(colour);
  if (!ok) return false;
  if (name == "checker" || name == "bricks") {
    *texture_space = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "z plane");
    if (!*texture_space || CvPrimitiveSetTextureSpace(letters, *texture_space)) return false;
  }
  return true;
}

CtShader make_light(const char *kind, float intensity, const CtPoint *location) {
  CtShader l = CvShaderCreate(CV_SHADER_CLASS_LIGHT, kind);
  if (!l) return nullptr;
  CtData v;
  bool ok = set_float(l, "intensity", intensity) && set_colour(l, "colour", CtColour{1, 1, 1});
  if (location) {
    CvDataSetPoint(&v, location);
    ok = ok && CvShaderSetArg(l, "location", &v) == 0;
    CvDataSetEnum(&v, CV_FALL_OFF_CONSTANT);
    ok = ok && CvShaderSetArg(l, "fall off", &v) == 0;
  }
  return ok ? l : nullptr;
}

// Points an image record at pixel memory the program owns: 24-bit rows
// without padding, the whole picture as the window. The kernel never
// frees memory it did not allocate, so the vector must outlive the image.
void attach_pixels(CtImage image, std::vector<CtNat8> *memory, CtNat32 width, CtNat32 height) {
  memory->assign((size_t)width * height * 3, 0);
  image->width = width, image->height = height;
  image->pixels = memory->data();
  image->stride = (CtInt32)(width * 3);
  image->x0 = 0, image->x1 = (CtInt32)width - 1;
  image->y0 = 0, image->y1 = (CtInt32)height - 1;
}

// The reason a stream's writes or close failed: the system's, else `what`.
std::string stream_failure(int error, const char *what) {
  return error != 0 ? std::strerror(error) : what;
}

// Writes the image as a binary PPM into the staged file `path`.
bool write_ppm(const std::string &path, CtImage image, std::string &error) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  errno = 0;
  std::fprintf(f, "P6\n%u %u\n255\n", image->width, image->height);
  for (CtNat32 y = 0; y < image->height; y++)
    std::fwrite(image->pixels + (size_t)y * image->stride, 3, image->width, f);
  const bool written = std::fflush(f) == 0 && !std::ferror(f);
  const int reason = errno;
  if (std::fclose(f) == 0 && written) return true;
  error = stream_failure(reason != 0 ? reason : errno, "the picture could not be written");
  return false;
}

// The kernel file driver that writes files with this name's suffix, or
// null for a PPM.
const char *file_driver_for(const std::string &path) {
  const size_t dot = path.rfind('.');
  const std::string suffix = dot == std::string::npos ? "" : path.substr(dot);
  static const struct {
    const char *suffix, *driver;
  } kDrivers[] = {{".tif", "cvdrvtif"}, {".tga", "cvdrvtga"}, {".bmp", "cvdrvbmp"},
                  {".cvi", "cvdrvcvi"}, {".ps", "cvdrvps"}};
  for (const auto &d : kDrivers)
    if (suffix == d.suffix) return d.driver;
  return nullptr;
}

// The reason the last file driver that could not write its file gave
// (diagnostic 632), which the kernel's own handler then shows as ever.
std::string g_driver_reason;
CtDiagnosticFunc g_next_diagnostic = nullptr;
CtStatus note_driver_reason(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                            CtData *arguments) {
  if (number == 632 && count >= 2 && arguments[1].type == CV_TYPE_STRING && arguments[1].value.str)
    g_driver_reason = arguments[1].value.str;
  return g_next_diagnostic ? g_next_diagnostic(status, number, module, count, arguments) : 0;
}

// Sends the image to the named file driver, which writes it into the
// staged file `path`.
bool write_through_driver(const char *name, const std::string &path, CtImage image,
                          std::string &error) {
  CtDriver driver = CvDriverFindFromName(name);
  FILE *f = driver ? std::fopen(path.c_str(), "w+b") : nullptr;
  if (!f) {
    error = driver ? std::strerror(errno) : std::string("no driver ") + name;
    return false;
  }
  errno = 0;
  g_driver_reason.clear();
  g_next_diagnostic = reinterpret_cast<CtDiagnosticFunc>(CvCallBackGet(CV_CALL_DIAGNOSTIC));
  CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&note_driver_reason));
  CtData file;
  CvDataSetGenericPtr(&file, f);
  CtStatus status = CvDriverSet(driver);
  status |= CvControlSet(CV_CONTROL_DRIVER_FILE, &file);
  status |= CvDriverCopyImage(driver, image);
  status |= CvDriverDisplayEnd(driver);
  const int reason = errno;
  CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(g_next_diagnostic));
  CvDriverSet(CvDriverFindFromName("cvdrvimg"));
  const bool closed = std::fclose(f) == 0;
  if (closed && status == 0) return true;
  char answered[64];
  std::snprintf(answered, sizeof answered, "the %s driver answered 0x%x", name, (unsigned)status);
  error = !g_driver_reason.empty() ? g_driver_reason
                                   : stream_failure(reason != 0 ? reason
                                                    : closed    ? 0
                                                                : errno,
                                                    answered);
  return false;
}

// Shows the image in the window display driver's window on the X server,
// then writes a screenshot of it or waits until the window is closed.
// False when it could not, said on standard error.
bool show_in_window(CtImage image, const std::string &screenshot) {
  if (!W32UseX11Display(nullptr)) {
    std::fprintf(stderr, "render_hello3d: no X server answers on $DISPLAY\n");
    return false;
  }
  CtDriver driver = CvDriverFindFromName("cvdrvwin");
  if (!driver) {
    std::fprintf(stderr, "render_hello3d: the window display driver is not registered\n");
    return false;
  }
  CtData title;
  CvDataSetString(&title, "Hello 3D");
  CtStatus status = CvControlSet(CV_CONTROL_DRIVER_TITLE, &title);
  status |= CvDriverSet(driver);
  status |= CvDriverCopyImage(driver, image);
  HWND window = FindWindowA("cvdrvwin_image", nullptr);
  if (status || !window) {
    std::fprintf(stderr, "render_hello3d: the window driver answered 0x%x\n", status);
    return false;
  }
  bool ok = true;
  if (!screenshot.empty()) {
    GdiFlush();
    W32DisplayPump(200);
    std::string error;
    ok = host::WriteWindowPng(window, screenshot, error);
    if (!ok)
      std::fprintf(stderr, "render_hello3d: cannot write %s: %s\n", screenshot.c_str(),
                   error.c_str());
  } else {
    MSG msg;
    while (IsWindow(window) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  CvDriverSet(CvDriverFindFromName("cvdrvimg"));
  W32CloseDisplay();
  return ok;
}

int fail(const char *what) {
  std::fprintf(stderr, "render_hello3d: %s\n", what);
  return 1;
}

// The angle across the shorter side of a width x height image of square
// pixels whose horizontal field of view is horizontal_degrees.
double shorter_side_angle(double horizontal_degrees, unsigned width, unsigned height) {
  if (width <= height) return horizontal_degrees;
  const double half = horizontal_degrees * M_PI / 360.0;
  return 2.0 * std::atan(std::tan(half) * height / width) * 180.0 / M_PI;
}

bool exists(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (f) std::fclose(f);
  return f != nullptr;
}

} // namespace

const char *const kUsage =
    "usage: render_hello3d [--size WxH] [--repeat N] "
    "[--execute phong|gouraud|flat|preview|full|raytrace|rtpreview|wireframe|hidden] "
    "[--shadows map|ray|off] [--octree-depth N] [--octree-bytes N] [--floor-backdrop] "
    "[--scale N] [--surface wood|marble|checker|bricks|chrome] [--fog] "
    "[--out FILE.ppm|.tif|.tga|.bmp|.cvi|.ps|window [--screenshot FILE.png]] [mesh.obj]";

int main(int argc, char **argv) {
  host::TakeEndingSignals("render_hello3d");
  std::string obj, out = "hello3d.ppm", execute = "phong", shadows = "off", surface, screenshot;
  bool fog = false;
  unsigned width = 800, height = 600, repeat = 1, scale = 1;
  long octree_depth = -1, octree_bytes = -1; // -1: the kernel's default
  bool floor_backdrop = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--help") {
      std::printf("%s\n", kUsage);
      return 0;
    } else if (a == "--size" && more) {
      if (!host::ParseImageSize(argv[++i], width, height)) return fail(host::kImageSizeRule);
    } else if (a == "--repeat" && more) {
      repeat = (unsigned)std::strtoul(argv[++i], nullptr, 10);
      if (!repeat) return fail("--repeat takes a positive count");
    } else if (a == "--scale" && more) {
      scale = (unsigned)std::strtoul(argv[++i], nullptr, 10);
      if (scale < 1 || scale > 16) return fail("--scale takes 1 to 16");
    } else if (a == "--execute" && more) {
      execute = argv[++i];
    } else if (a == "--shadows" && more) {
      shadows = argv[++i];
      if (shadows != "map" && shadows != "ray" && shadows != "off")
        return fail("--shadows takes map, ray or off");
    } else if (a == "--octree-depth" && more) {
      octree_depth = std::strtol(argv[++i], nullptr, 10);
      if (octree_depth < 0 || octree_depth > (long)CV_OCTTREE_DEPTH_MAX)
        return fail("--octree-depth takes 0 to 30");
    } else if (a == "--octree-bytes" && more) {
      octree_bytes = std::strtol(argv[++i], nullptr, 10);
      if (octree_bytes <= 0 || octree_bytes > 0xffffffffL)
        return fail("--octree-bytes takes a positive count");
    } else if (a == "--surface" && more) {
      surface = argv[++i];
      if (!surface_shader(surface))
        return fail("--surface takes wood, marble, checker, bricks or chrome");
    } else if (a == "--fog") {
      fog = true;
    } else if (a == "--floor-backdrop") {
      floor_backdrop = true;
    } else if (a == "--out" && more) {
      out = argv[++i];
    } else if (a == "--screenshot" && more) {
      screenshot = argv[++i];
    } else if (!a.empty() && a[0] != '-') {
      obj = a;
    } else {
      return fail(kUsage);
    }
  }
  // What cannot be written is told before the render.
  if (out != "window" && !host::CheckOutput("render_hello3d", out)) return 1;
  if (out == "window" && !screenshot.empty() && !host::CheckOutput("render_hello3d", screenshot))
    return 1;
  if (obj.empty()) {
    std::string root = CV_REPO_ROOT;
    obj = root + "/../shared/bench/hello3d.obj";
    if (!exists(obj)) obj = root + "/bench/scenes/hello3d.obj";
  }
  CtExecute ex = execute == "phong"       ? CV_EXECUTE_REN_PHONG
                 : execute == "gouraud"   ? CV_EXECUTE_REN_GOURAUD
                 : execute == "flat"      ? CV_EXECUTE_REN_FLAT
                 : execute == "preview"   ? CV_EXECUTE_REN_PREVIEW
                 : execute == "full"      ? CV_EXECUTE_REN_FULL
                 : execute == "raytrace"  ? CV_EXECUTE_REN_RTFULL
                 : execute == "rtpreview" ? CV_EXECUTE_REN_RTPREVIEW
                 : execute == "wireframe" ? CV_EXECUTE_REN_WIREFRAME
                 : execute == "hidden"    ? CV_EXECUTE_REN_HIDDEN_LINE
                                          : 0;
  if (!ex)
    return fail(
        "--execute takes phong, gouraud, flat, preview, full, raytrace, rtpreview, wireframe or "
        "hidden");

  Mesh text;
  if (!read_obj(obj, &text)) return fail(("cannot read the mesh " + obj).c_str());

  // Kernel start: the modules the scene needs, in the front end's order.
  CtEntryQuery modules[] = {mm_module_query, id_module_query, vc_module_query, pg_module_query,
                            xf_module_query, pi_module_query, si_module_query, st_module_query,
                            ba_module_query, rt_module_query, wf_module_query, hl_module_query,
                            sr_module_query, ar_module_query, tf_module_query, tg_module_query,
                            bm_module_query, ci_module_query, ps_module_query, wn_module_query};
  if (ss_system_open()) return fail("cannot open the kernel");
  // The kernel's warnings and errors go to standard error beside the
  // program's own failures, so that a refusal says why (an octree budget
  // too small for one node, 553, or for the scene, 554); its debug and
  // information notes do not.
  CtData diagnostics;
  CvDataSetGenericPtr(&diagnostics, stderr);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &diagnostics);
  CvDataSetNat32(&diagnostics, CV_SEVERITY_ERROR | CV_SEVERITY_WARNING);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &diagnostics);
  for (CtEntryQuery q : modules)
    if (ss_module_register(q)) return fail("cannot register a module");
  if (ss_modules_initialise()) return fail("a module failed to initialise");

  // The memory image driver draws into an image of the frame's size.
  std::vector<CtNat8> frame_pixels, back_pixels;
  CtImage image = CvImageCreate();
  if (!image) return fail("no image");
  attach_pixels(image, &frame_pixels, width, height);
  CtData v;
  CvDataSetGenericPtr(&v, image);
  if (CvDriverSet(CvDriverFindFromName("cvdrvimg")) || CvControlSet(CV_CONTROL_DRIVER_IMAGE, &v))
    return fail("cannot select the memory image driver");

  // Geometry and materials.
  CtPrim letters = make_mesh(text);
  const CtPoint floor_points[4] = {{-30, -0.05f, -30}, {-30, -0.05f, 10}, {35, -0.05f, 10}, {35, -0.05f, -30}};
  Mesh floor{{floor_points, floor_points + 4}, {0, 1, 2, 0, 2, 3}};
  CtPrim ground = make_mesh(floor);
  if (!letters || !ground) return fail("cannot build the meshes");
  CtMaterial red = make_material(CtColour{0.9f, 0.1f, 0.1f}, "phong", 1.0f, 0.8f, 0.3f, 20.0f);
  CtMaterial grey = make_material(CtColour{0.7f, 0.7f, 0.7f}, "matte", 1.0f, 0.8f, 0.0f, 0.0f);
  if (!red || !grey || CvPrimitiveSetMaterial(letters, red) || CvPrimitiveSetMaterial(ground, grey))
    return fail("cannot make the materials");
  CtShader texture_space = nullptr;
  if (!surface.empty() && !dress_text(red, letters, surface, &texture_space))
    return fail("cannot give the text its surface");
  CtPrim prims[2] = {ground, letters};
  if (CvPrimitiveListSet(CvPrimitiveListCreate(2, prims))) return fail("cannot set the scene");

  // Lights: white ambient 0.1 (the materials' ambient factor is 1) and
  // two point lights without fall-off.
  const CtPoint l1{-4, 5, 4}, l2{9, 3, 6};
  CtShader lights[3] = {make_light("ambient", 0.1f, nullptr), make_light("point", 1.0f, &l1),
                        make_light("point", 0.6f, &l2)};
  for (CtShader l : lights)
    if (!l) return fail("cannot make the lights");
  for (int k = 1; k < 3 && shadows != "off"; k++) {
    CvDataSetBoolean(&v, CV_TRUE);
    bool ok = CvShaderSetArg(lights[k], "shadows", &v) == 0;
    CvDataSetInt32(&v, shadows == "map" ? 1024 : 0);
    if (!ok || CvShaderSetArg(lights[k], "shadow resolution", &v))
      return fail("cannot give the lights shadows");
  }
  if (CvLightListSet(CvShaderListCreate(3, lights))) return fail("cannot set the lights");

  // Background (0.2, 0.3, 0.5): a one-pixel image behind the scene.
  CtImage back = CvImageCreate();
  if (!back) return fail("no background image");
  attach_pixels(back, &back_pixels, 1, 1);
  back->pixels[0] = 51, back->pixels[1] = 77, back->pixels[2] = 128;
  CtShader background = CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "image");
  CvDataSetGenericPtr(&v, back);
  if (!background || CvShaderSetArg(background, "image", &v)) return fail("no background shader");
  CvDataSetInt32(&v, 5); /* RGB24 */
  if (CvShaderSetArg(background, "pixel type", &v) || CvBackgroundSet(background))
    return fail("cannot set the background");
  CtShader fog_shader = nullptr;
  if (fog) {
    fog_shader = CvShaderCreate(CV_SHADER_CLASS_FOREGROUND, "fog");
    if (!fog_shader || !set_float(fog_shader, "distance", 12.0f) ||
        !set_colour(fog_shader, "fog colour", CtColour{0.2f, 0.3f, 0.5f}) ||
        CvShaderReset(fog_shader) || CvForegroundSet(fog_shader))
      return fail("cannot set the fog");
  }

  // Camera: pinhole, horizontal field of view 45 degrees. The view takes
  // its angle in degrees across the shorter side of the image, so a wide
  // image passes the vertical angle of the same view (34.516 degrees at
  // 4:3).
  CtPoint from{2.400602f, 2.372787f, 6.8f}, to{2.400602f, 0.372787f, -0.2f};
  CtVector up{0, 1, 0};
  if (CvViewSetResolution(nullptr, width, height, 1.0) ||
      CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE,
                       shorter_side_angle(45.0, width, height)) ||
      CvViewSetClipping(nullptr, 0.5, 60.0))
    return fail("cannot set the view");
  if (floor_backdrop && CvPrimitiveSetBackDrop(ground, CV_TRUE))
    return fail("cannot make the floor a backdrop");
  const struct {
    CtControl id;
    long value;
  } octree[] = {{CV_CONTROL_OCTTREE_DEPTH, octree_depth}, {CV_CONTROL_OCTTREE_BYTES, octree_bytes}};
  for (const auto &c : octree) {
    if (c.value < 0) continue;
    CvDataSetNat32(&v, (CtNat32)c.value);
    if (CvControlSet(c.id, &v)) return fail("cannot set the octree controls");
  }
  if (scale > 1) {
    CvDataSetNat32(&v, scale);
    if (CvControlSet(CV_CONTROL_SCAN_IMAGE_SCALE, &v)) return fail("cannot set the scale");
  }

  if (shadows == "map") {
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 1; k < 3; k++)
      if (CvLightCreateShadow(lights[k])) return fail("cannot make the shadow maps");
    auto t1 = std::chrono::steady_clock::now();
    std::printf("shadow maps: %.4f s\n", std::chrono::duration<double>(t1 - t0).count());
  }

  if (ex == CV_EXECUTE_REN_RTFULL || ex == CV_EXECUTE_REN_RTPREVIEW) {
    // The octree's start (scene collection, root and cell boundaries); its
    // cells are split later, as rays reach them, within the frame's time.
    auto t0 = std::chrono::steady_clock::now();
    CtStatus status = CvRayTraceInitialise();
    auto t1 = std::chrono::steady_clock::now();
    CvRayTraceTerminate();
    if (status) return fail("cannot start the ray tracer");
    std::printf("octree start: %.4f s\n", std::chrono::duration<double>(t1 - t0).count());
  }

  double total = 0, cpu_total = 0;
  std::vector<double> frames;
  for (unsigned k = 0; k < repeat; k++) {
    auto t0 = std::chrono::steady_clock::now();
    std::clock_t c0 = std::clock();
    CtStatus status = CvExecute(ex);
    std::clock_t c1 = std::clock();
    auto t1 = std::chrono::steady_clock::now();
    if (status) {
      std::fprintf(stderr, "render_hello3d: render answered 0x%x\n", status);
      return 1;
    }
    frames.push_back(std::chrono::duration<double>(t1 - t0).count());
    total += frames.back();
    cpu_total += (double)(c1 - c0) / CLOCKS_PER_SEC;
  }
  size_t shaded = 0;
  for (CtNat32 y = 0; y < height; y++)
    for (CtNat32 x = 0; x < width; x++) {
      const CtNat8 *p = image->pixels + (size_t)y * image->stride + x * 3;
      if (p[0] != 51 || p[1] != 77 || p[2] != 128) shaded++;
    }
  double frame = total / repeat;
  std::sort(frames.begin(), frames.end());
  std::printf(
      "%s, shadows %s, %ux%u scale %u: %zu triangles, %.4f s per frame (%.4f s of processor "
      "time), %.0f rows/s, %.0f shaded pixels/s (%zu shaded pixels)\n",
      execute.c_str(), shadows.c_str(), width, height, scale, text.indices.size() / 3 + 2, frame,
      cpu_total / repeat, height / frame, shaded / frame, shaded);
  // On a shared machine the median and the processor time say more than
  // the mean of the wall-clock times.
  std::printf("frames: median %.4f s, processor %.4f s per frame\n", frames[frames.size() / 2],
              cpu_total / repeat);
  const char *file_driver = file_driver_for(out);
  std::string error;
  if (out == "window") {
    if (!show_in_window(image, screenshot)) return 1;
  } else if (!host::WriteOutput(
                 out,
                 [&](const std::string &staged, std::string &why) {
                   return file_driver ? write_through_driver(file_driver, staged, image, why)
                                      : write_ppm(staged, image, why);
                 },
                 error)) {
    return fail(("cannot write " + out + ": " + error).c_str());
  }

  // Materials, lights and the background belong to their maker.
  CvBackgroundSet(nullptr);
  CvShaderDestroy(background);
  CvForegroundSet(nullptr);
  if (fog_shader) CvShaderDestroy(fog_shader);
  CtSref list = CvLightListGet();
  CvLightListSet(nullptr);
  CvShaderReferenceDestroy(list, CV_FALSE);
  for (CtShader l : lights) CvShaderDestroy(l);
  CvPrimitiveListSet(nullptr);
  CvPrimitiveDestroy(letters);
  if (texture_space) CvShaderDestroy(texture_space);
  CvPrimitiveDestroy(ground);
  CvMaterialDestroy(red);
  CvMaterialDestroy(grey);
  ss_system_close();
  return host::EndRun("render_hello3d", 0);
}
