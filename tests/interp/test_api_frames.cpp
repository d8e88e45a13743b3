// Every registered call made from inside a frame (the driver's interrupt
// check, where a program's hook runs), given the very objects the frame
// draws: the drawn primitive, its transform and material, the scene and
// light lists and their light, the current view, the current environment,
// the target image and the current driver; an object a call changes in
// place is one of those too, and every number is kScalar. A call naming
// polygons, edges or vertices is given the drawn primitive's own (its
// first, then the next), a property one every renderer reads of the entity
// it names, and data of kScalar values. A call that switches what the
// frame reads is given another of that kind that draws otherwise (another
// view, another environment), and a call setting one of the drawn
// primitive's or drawn material's objects another that draws otherwise
// (another colour, a moved square, another reflectance), and its flag the
// value the primitive has not. Beside the registered calls, every drawing
// call of the driver header the interpreter does not register is made on
// the current driver, and every control and every callback the public
// headers name is set from inside a frame: a control to another value of
// its kind (the target a larger image), a callback to none. Whatever the call, the frame ends and draws what it
// would have drawn, and the next frame too: a call that would change what
// a frame reads is refused (485). Driven by the interpreter's registrations
// and the public headers, so a call, control or callback added later is in
// the table too; each is made under every renderer in turn.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "api_sweep.h"
#include "core/ss_rand.h"
#include "cv.h"
#include "image/id_driver.h"
#include "tools/full_start_fixture.h"

namespace {

using cvtest::FullStartTest;

// Every number a call is given: a scale, a weight, a coordinate that
// changes what it is applied to (zero would leave most of them alone).
constexpr double kScalar = 0.5;

// What the hook calls: a registered call through its wrapper, or a
// control's or callback's set.
std::function<void()> g_call;
bool g_called = false;
CiFunction *g_function = nullptr; // the registered call being made, if one
CtPrim g_drawn = nullptr;
CtEnvironment g_environment = nullptr, g_other_environment = nullptr;

int g_named = 0; // entities the call has been given so far

// The entities a call may name: each with the drawn primitive's property
// that holds its first one, its own that links the next, and the one a
// renderer reads (where a vertex lies, a polygon's vertices, an edge's
// ends; the primitive's polygons).
const struct {
  const char *type;
  CtProp first, next, read;
} kEntities[] = {{"CtVert", CV_PROP_PRIM_VERTS, CV_PROP_VERT_NEXT, CV_PROP_VERT_WORLD},
                 {"CtPoly", CV_PROP_PRIM_POLYS, CV_PROP_POLY_NEXT, CV_PROP_POLY_VREFS},
                 {"CtEdge", CV_PROP_PRIM_EDGES, CV_PROP_EDGE_NEXT, CV_PROP_EDGE_VREFS}};

void *pointer_property(CtStatus status, const CtData &d) {
  return status || !d.value.ptr ? nullptr : *(void **)d.value.ptr;
}

// The drawn primitive's n-th entity along its ring (two arguments of a
// call name two different ones).
void *nth_of(const char *type, CtProp first, CtProp next, int n) {
  CtData d;
  CvDataSetNull(&d);
  void *at = pointer_property(CvPrimitiveGetProperty(g_drawn, first, &d), d);
  for (; at && n > 0; n--) {
    CvDataSetNull(&d);
    CtStatus s = !strcmp(type, "CtVert")   ? CvVertexGetProperty(g_drawn, (CtVert)at, next, &d)
                 : !strcmp(type, "CtPoly") ? CvPolygonGetProperty(g_drawn, (CtPoly)at, next, &d)
                                           : CvEdgeGetProperty(g_drawn, (CtEdge)at, next, &d);
    at = pointer_property(s, d);
  }
  return at;
}

bool takes(const CiFunction *f, const char *type) {
  for (const CiArg *a : sweep::arguments(f))
    if (!strcmp(a->type->name, type)) return true;
  return false;
}

// The property a call's CtProp argument names: that of the entity the call
// names, or the primitive's.
CtProp property_of(const CiFunction *f) {
  for (const auto &e : kEntities)
    if (takes(f, e.type)) return e.read;
  return CV_PROP_PRIM_POLYS;
}

// A call that sets something of the drawn primitive (its material, its
// transform, a flag), its first argument the primitive.
bool sets_drawn(const CiFunction *f) { return !strncmp(f->name, "CvPrimitiveSet", 14); }

// A call that makes its argument the one the frame reads (the current view,
// the current environment): given another that draws otherwise.
bool switches(const CiFunction *f) {
  return !strcmp(f->name, "CvViewSet") || !strcmp(f->name, "CvViewConfigSet") ||
         !strcmp(f->name, "CvEnvironmentSet") || !strcmp(f->name, "CvSetEnvironment");
}

// The drawn primitive's flags, by the call that sets each.
const struct {
  const char *set;
  CtBoolean (*get)(CtPrim);
} kFlags[] = {{"CvPrimitiveSetSidedness", CvPrimitiveGetSidedness},
              {"CvPrimitiveSetShadowCast", CvPrimitiveGetShadowCast},
              {"CvPrimitiveSetShadowReceive", CvPrimitiveGetShadowReceive},
              {"CvPrimitiveSetBackDrop", CvPrimitiveGetBackDrop}};

// The reflectance a call replacing one of the drawn material's shaders is
// given, by class and by name: it lights the square otherwise than matte.
constexpr const char *kOtherReflectance = "constant";

bool frame_argument(const CiArg *a, CtData &d) {
  static CtFloat values[16];
  static CtData data;
  static char reflectance[] = "constant";
  const char *type = a->type->name;
  const int shape = ci_effective_desc(a->type, a->desc)->kind;
  if (a->is_output) return false;
  for (const auto &e : kEntities)
    if (shape == CI_PLAIN && !strcmp(type, e.type)) {
      d.value.ptr = nth_of(e.type, e.first, e.next, g_named++);
      return true;
    }
  if (shape == CI_PLAIN && !strcmp(type, "CtProp")) {
    d.value.n32 = property_of(g_function);
    return true;
  }
  if (shape == CI_PLAIN && !strcmp(type, "CtBoolean"))
    for (const auto &flag : kFlags)
      if (!strcmp(g_function->name, flag.set)) {
        d.value.n32 = !flag.get(g_drawn);
        return true;
      }
  if (shape == CI_PLAIN && !strcmp(type, "CtEnvironment")) {
    d.value.ptr = switches(g_function) ? g_other_environment : g_environment;
    return true;
  }
  if (shape == CI_PLAIN && !strcmp(type, "CtShaderClass")) {
    d.value.n32 = CV_SHADER_CLASS_REFLECTANCE;
    return true;
  }
  if (shape == CI_PLAIN && !strcmp(type, "CtString") && takes(g_function, "CtShaderClass")) {
    d.value.str = reflectance;
    return true;
  }
  if (shape == CI_POINTER && !strcmp(type, "CtData")) {
    std::fill(std::begin(values), std::end(values), (CtFloat)kScalar);
    CvDataSetFloatArray(&data, std::size(values), values);
    d.value.ptr = &data;
    return true;
  }
  return false;
}

CtStatus call_in_frame(void) {
  if (g_call && !g_called) {
    g_called = true;
    g_named = 0;
    g_call();
  }
  return 0;
}

// The names and values of the public headers' definitions whose names
// match: the controls and callbacks a program may set.
std::vector<std::pair<std::string, CtNat32>> public_definitions(const std::regex &name) {
  std::vector<std::pair<std::string, CtNat32>> found;
  const std::regex define(R"(^\s*#\s*define\s+(\w+)\s+(0x[0-9a-fA-F]+)u?\b)");
  const std::filesystem::path include =
      std::filesystem::path(CV_TEST_SOURCE_DIR) / ".." / ".." / "kernel" / "include";
  for (const auto &entry : std::filesystem::directory_iterator(include)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, m, define) && std::regex_match(m[1].str(), name))
        found.emplace_back(m[1].str(), (CtNat32)std::stoul(m[2].str(), nullptr, 16));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The driver calls of the public headers the interpreter does not
// register, each on the driver given with arguments that draw: a magenta
// row or colour, a line across the picture.
using DriverCall = std::function<void(CtDriver)>;
std::vector<std::pair<std::string, DriverCall>> unregistered_driver_calls() {
  static CtNat8 bytes[64 * 4 * 4];
  static float floats[64 * 4];
  for (size_t k = 0; k < std::size(bytes); k++) bytes[k] = k % 3 == 1 ? 0 : 255;
  std::fill(std::begin(floats), std::end(floats), 1.0f);
  static const CtInt32 from[2] = {0, 0}, to[2] = {31, 23};
  static const CtPoint world_from{-3, -3, 0}, world_to{3, 3, 0};
  static const CtHPoint screen_from{-1, -1, 0, 1}, screen_to{1, 1, 0, 1};
  return {
      {"CvDriverSetForeground", [](CtDriver d) { CvDriverSetForeground(d, bytes); }},
      {"CvDriverSetBackground", [](CtDriver d) { CvDriverSetBackground(d, bytes); }},
      {"CvDriverBackgroundFloat", [](CtDriver d) { CvDriverBackgroundFloat(d, floats); }},
      {"CvDriverWriteRow", [](CtDriver d) { CvDriverWriteRow(d, 12, bytes); }},
      {"CvDriverWriteRowFloat", [](CtDriver d) { CvDriverWriteRowFloat(d, 12, floats); }},
      {"CvDriverWriteRowFloatRGBA", [](CtDriver d) { CvDriverWriteRowFloatRGBA(d, 12, floats); }},
      {"CvDriverWritePixels", [](CtDriver d) { CvDriverWritePixels(d, 12, (CtNat32 *)bytes); }},
      {"CvDriverDrawLine", [](CtDriver d) { CvDriverDrawLine(d, from, to); }},
      {"CvDriverDrawLineWorld",
       [](CtDriver d) { CvDriverDrawLineWorld(d, &world_from, &world_to); }},
      {"CvDriverDrawLineScreen",
       [](CtDriver d) { CvDriverDrawLineScreen(d, &screen_from, &screen_to); }},
      {"CvDriverPolylineBegin", [](CtDriver d) { CvDriverPolylineBegin(d); }},
      {"CvDriverPolylineEnd", [](CtDriver d) { CvDriverPolylineEnd(d); }},
      {"CvDriverLineToImage", [](CtDriver d) { CvDriverLineToImage(d, to); }},
      {"CvDriverLineToWorld", [](CtDriver d) { CvDriverLineToWorld(d, &world_to); }},
      {"CvDriverLineToScreen", [](CtDriver d) { CvDriverLineToScreen(d, &screen_to); }},
      {"CvDriverSetMode", [](CtDriver d) { CvDriverSetMode(d, 2); }},
      {"CvDriverRedraw", [](CtDriver d) { CvDriverRedraw(d); }},
      {"CvDriverPrimitiveBegin", [](CtDriver d) { CvDriverPrimitiveBegin(d, nullptr); }},
      {"CvDriverPrimitiveEnd", [](CtDriver d) { CvDriverPrimitiveEnd(d, nullptr, nullptr); }},
      {"CvDriverLineWidth", [](CtDriver d) { CvDriverLineWidth(d, 4); }},
      {"CvDriverForegroundIndex", [](CtDriver d) { CvDriverForegroundIndex(d, 1); }},
      {"CvDriverBackgroundIndex", [](CtDriver d) { CvDriverBackgroundIndex(d, 1); }},
      {"CvDriverReserved1B", [](CtDriver d) { CvDriverReserved1B(d, nullptr); }},
      {"CvDriverReserved21", [](CtDriver d) { CvDriverReserved21(d, nullptr, 0, nullptr); }},
  };
}

// The driver calls that never draw the frame's picture: text, the mouse, a
// colour's conversion, an image file's probe and read.
const char *const kDriverInquiries[] = {
    "CvDriverTextOutput", "CvDriverTextInput",  "CvDriverColourConvert", "CvDriverProbeImage",
    "CvDriverReadImage",  "CvDriverMouseState", "CvDriverMouseWait"};

// The driver calls of the public headers that none of the registered calls,
// the table above or the inquiries is.
std::vector<std::string> driver_calls_left_out() {
  std::vector<std::string> left;
  const std::regex declared(R"(CV_API\s+CtStatus\s+(CvDriver\w+)\s*\(\s*CtDriver\b)");
  const std::filesystem::path header = std::filesystem::path(CV_TEST_SOURCE_DIR) / ".." / ".." /
                                       "kernel" / "include" / "cv_driver.h";
  std::ifstream in(header);
  std::smatch m;
  const auto table = unregistered_driver_calls();
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_search(line, m, declared)) continue;
    const std::string name = m[1].str();
    bool known = false;
    for (CiFunction *f : sweep::registered()) known |= name == f->name;
    for (const auto &row : table) known |= name == row.first;
    for (const char *inquiry : kDriverInquiries) known |= name == inquiry;
    if (!known) left.push_back(name);
  }
  return left;
}

// One row of the table: what the hook calls.
struct Row {
  std::string name;
  std::function<void()> call;
};

// The table is made in this many parts, one process each, so that the
// parts run side by side.
constexpr int kParts = 4;

class ApiFrames : public FullStartTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    view_ = small_view();
    ASSERT_NE(view_, nullptr);
    image_ = memory_target(pixels_, 32, 24, 0);
    ASSERT_NE(image_, nullptr);
    scene_ = square_scene();
    ASSERT_NE(scene_, nullptr);
    prim_ = CvPrimitiveReferenceGetPrim(scene_);
    g_drawn = prim_;
    material_ = CvMaterialCreate();
    ASSERT_EQ(CvMaterialSetShaderByPrototype(material_, CV_SHADER_CLASS_REFLECTANCE, "environment"),
              0u);
    ASSERT_EQ(CvMaterialSetColour(material_, CtColour{1, 0.5f, 0.25f}), 0u);
    ASSERT_EQ(CvPrimitiveSetMaterial(prim_, material_), 0u);
    transform_ = CvTransformCreate();
    ASSERT_EQ(CvPrimitiveSetTransform(prim_, transform_), 0u);
    ASSERT_EQ(CvTransformDestroy(transform_), 0u); // the primitive's own now
    lamp_ = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
    CtData where;
    const CtPoint eye{0, 0, 10};
    CvDataSetPoint(&where, &eye);
    ASSERT_EQ(CvShaderSetArg(lamp_, "location", &where), 0u);
    lights_ = CvShaderListCreate(1, &lamp_);
    ASSERT_EQ(CvLightListSet(lights_), 0u);
    // The square reflects the current environment.
    g_environment = environment(0, 0, 255);
    g_other_environment = environment(255, 255, 0);
    ASSERT_NE(g_environment, nullptr);
    ASSERT_NE(g_other_environment, nullptr);
    ASSERT_EQ(CvEnvironmentSet(g_environment), 0u);
    other_view_ = CvViewCopy(view_);
    CtPoint aside{3, 2, 10}, at{3, 2, 0};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSetPinhole(other_view_, &aside, &at, &up, CV_PROJ_PERSPECTIVE, 40), 0u);
    // The view stack holds the other view: a pop makes it current.
    ASSERT_EQ(CvViewSet(other_view_), 0u);
    ASSERT_NE(CvViewPush(), nullptr);
    ASSERT_EQ(CvViewSet(view_), 0u);
    other_material_ = CvMaterialCreate();
    ASSERT_EQ(CvMaterialSetShaderByPrototype(other_material_, CV_SHADER_CLASS_REFLECTANCE, "matte"),
              0u);
    ASSERT_EQ(CvMaterialSetColour(other_material_, CtColour{0, 1, 0}), 0u);
    other_space_ = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "uv");
    ASSERT_NE(other_space_, nullptr);
    other_reflectance_ = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, kOtherReflectance);
    ASSERT_NE(other_reflectance_, nullptr);
    other_transform_ = CvTransformCreate();
    const CtDoubleVector moved{2, 1, 0};
    ASSERT_EQ(CvTransformTranslate(other_transform_, &moved), 0u);
    larger_ = memory_image(larger_pixels_, 64, 48, 200);
    ASSERT_NE(larger_, nullptr);
    CtFunction check = (CtFunction)call_in_frame;
    ASSERT_EQ(id_current_driver_slot(1, ID_FUNC_CHECK_INTERRUPT, &check), 0u);
  }

  // A width x height memory image over pixels, every byte fill.
  static CtImage memory_image(std::vector<CtNat8> &pixels, int width, int height, CtNat8 fill) {
    pixels.assign((size_t)width * (size_t)height * 3, fill);
    CtImage image = CvImageCreate();
    if (!image) return nullptr;
    image->width = (CtNat32)width, image->height = (CtNat32)height, image->pixels = pixels.data();
    image->stride = width * 3;
    image->x0 = 0, image->x1 = width - 1, image->y0 = 0, image->y1 = height - 1;
    return image;
  }

  // A cube of six 4 x 4 faces of one colour.
  CtEnvironment environment(CtNat8 r, CtNat8 g, CtNat8 b) {
    CtImage faces[6];
    for (CtImage &face : faces) {
      face_pixels_.emplace_back();
      face = memory_image(face_pixels_.back(), 4, 4, 0);
      for (size_t k = 0; k < face_pixels_.back().size(); k += 3)
        face_pixels_.back()[k] = r, face_pixels_.back()[k + 1] = g, face_pixels_.back()[k + 2] = b;
    }
    return CvEnvironmentCreateCube(faces);
  }

  void *frame_object(SsKind kind) const {
    switch (kind) {
    case SS_KIND_PRIM: return prim_;
    case SS_KIND_REF: return scene_;
    case SS_KIND_SHADER: return lamp_;
    case SS_KIND_MATERIAL: return material_;
    case SS_KIND_TRANSFORM: return transform_;
    case SS_KIND_VIEW: return view_;
    case SS_KIND_IMAGE: return image_;
    case SS_KIND_DRIVER: return CvDriverGet();
    default: return nullptr;
    }
  }

  // What a call setting the drawn primitive's object of this kind is given.
  void *other_object(SsKind kind) const {
    switch (kind) {
    case SS_KIND_MATERIAL: return other_material_;
    case SS_KIND_SHADER: return other_space_;
    case SS_KIND_TRANSFORM: return other_transform_;
    default: return frame_object(kind);
    }
  }

  // The handle argument k of f: another view for a call that switches the
  // current one, another reflectance for a call given the drawn material,
  // another object for a setter of the drawn primitive.
  void *handle_for(const CiFunction *f, int k, SsKind kind) const {
    if (kind == SS_KIND_VIEW && switches(f)) return other_view_;
    if (kind == SS_KIND_SHADER && takes(f, "CtMaterial")) return other_reflectance_;
    return k > 0 && sets_drawn(f) ? other_object(kind) : frame_object(kind);
  }

  // Every registered call, every control and every callback of the public
  // headers.
  std::vector<Row> rows() {
    std::vector<Row> all;
    for (CiFunction *f : sweep::registered()) {
      if (sweep::kept_out(f->name)) continue;
      all.push_back({f->name, [this, f] {
                       g_function = f;
                       sweep::call(
                           f, [&](int k, SsKind kind) { return handle_for(f, k, kind); }, kScalar,
                           frame_argument);
                     }});
    }
    for (const auto &driver_call : unregistered_driver_calls()) {
      const DriverCall call = driver_call.second;
      all.push_back({driver_call.first, [call] {
                       g_function = nullptr;
                       call(CvDriverGet());
                     }});
    }
    for (const auto &control : public_definitions(std::regex("CV_CONTROL_\\w+"))) {
      const std::string &name = control.first;
      const CtControl id = control.second;
      CtData value;
      if (!other_value(id, &value)) continue;
      all.push_back({"CvControlSet(" + name + ")", [id, value]() mutable {
                       g_function = nullptr;
                       CvControlSet(id, &value);
                     }});
    }
    for (const auto &callback : public_definitions(
             std::regex("CV_CALL_\\w+|CV_CALLBACK_\\w+|SR_CALLBACK_\\w+|ID_FUNC_\\w+"))) {
      const CtCallBack id = callback.second;
      all.push_back({"CvCallBackSet(" + callback.first + ")", [id] {
                       g_function = nullptr;
                       CvCallBackSet(id, nullptr);
                     }});
    }
    return all;
  }

  // A value of the control's kind other than the one it has: the other
  // truth, one more, half more; the target a larger image, a file another
  // file. False for a control that cannot be read.
  bool other_value(CtControl id, CtData *value) {
    CvDataSetNull(value);
    if (CvControlGet(id, value) != 0) return false;
    switch (value->type) {
    case CV_TYPE_BOOLEAN: value->value.n32 = !value->value.n32; return true;
    case CV_TYPE_INT32:
    case CV_TYPE_NAT32:
    case CV_TYPE_ENUM:
    case CV_TYPE_BITFIELD: value->value.n32 += 1; return true;
    case CV_TYPE_FLOAT: value->value.f32 = value->value.f32 * 2 + (CtFloat)kScalar; return true;
    case CV_TYPE_DOUBLE: value->value.f64 = value->value.f64 * 2 + kScalar; return true;
    case CV_TYPE_STRING: value->value.str = (char *)"frame"; return true;
    case CV_TYPE_POINTER:
      value->value.ptr = id == CV_CONTROL_DRIVER_IMAGE ? (void *)larger_ : (void *)other_file();
      return true;
    default: return false;
    }
  }

  FILE *other_file() {
    if (!file_) file_ = tmpfile();
    return file_;
  }

  // The picture of one frame of the execute.
  std::vector<CtNat8> picture(CtExecute id, CtStatus *status) {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    ss_rand_seed(1); // the ray tracer's samples, the same in every frame
    *status = CvExecute(id);
    return pixels_;
  }

  void TearDown() override {
    if (file_) fclose(file_);
    FullStartTest::TearDown();
  }

  std::vector<CtNat8> pixels_, larger_pixels_;
  std::vector<std::vector<CtNat8>> face_pixels_;
  CtView view_ = nullptr;
  CtImage image_ = nullptr;
  CtPref scene_ = nullptr;
  CtPrim prim_ = nullptr;
  CtMaterial material_ = nullptr;
  CtTransform transform_ = nullptr;
  CtShader lamp_ = nullptr;
  CtSref lights_ = nullptr;
  CtView other_view_ = nullptr;
  CtMaterial other_material_ = nullptr;
  CtShader other_space_ = nullptr;
  CtShader other_reflectance_ = nullptr;
  CtTransform other_transform_ = nullptr;
  CtImage larger_ = nullptr;
  FILE *file_ = nullptr;
};

TEST_P(ApiFrames, ACallFromInsideAFrameChangesNothingTheFrameReads) {
  const size_t renderers = std::size(cvtest::kRenderExecutes);
  std::vector<std::vector<CtNat8>> undisturbed(renderers);
  for (size_t r = 0; r < renderers; r++) {
    CtStatus status = 0;
    undisturbed[r] = picture(cvtest::kRenderExecutes[r].id, &status);
    ASSERT_EQ(status, 0u) << cvtest::kRenderExecutes[r].name;
  }
  ASSERT_NE(undisturbed[2], std::vector<CtNat8>(pixels_.size(), 0)) << "the square is drawn";
  EXPECT_EQ(driver_calls_left_out(), std::vector<std::string>{}) << "driver calls the table misses";
  // The renderer a child has reached, seen by the parent when it dies.
  auto *reached = static_cast<volatile int *>(
      mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(reached, MAP_FAILED);
  std::vector<std::string> failed;
  const std::vector<Row> table = rows();
  for (size_t k = (size_t)GetParam(); k < table.size(); k += kParts) {
    const Row &row = table[k];
    *reached = 0;
    // Under each renderer in turn, one frame with the call, then one
    // without: 10 * renderer + what failed, 0 when nothing did.
    const int status = sweep::in_child([&] {
      for (size_t r = 0; r < renderers; r++) {
        *reached = (int)r;
        const CtExecute id = cvtest::kRenderExecutes[r].id;
        g_call = row.call;
        g_called = false;
        cvtest::clear_log();
        CtStatus answered = 0;
        const std::vector<CtNat8> drawn = picture(id, &answered);
        g_call = nullptr;
        if (!g_called) return (int)(10 * r + 7);
        bool refused = false;
        for (const cvtest::Posted &p : cvtest::log().diagnostics) refused |= p.number == 485;
        if (refused) continue;
        if (drawn != undisturbed[r]) return (int)(10 * r + 4);
        if (picture(id, &answered) != undisturbed[r]) return (int)(10 * r + 5);
      }
      return 0;
    });
    if (status == 0) continue;
    const int r = status < 128 ? status / 10 : *reached;
    failed.push_back(row.name + " under " + cvtest::kRenderExecutes[r].name + ": " +
                     std::to_string(status < 128 ? status % 10 : status));
  }
  munmap((void *)reached, sizeof(int));
  EXPECT_GT(table.size(), 500u) << "the registered calls, controls and callbacks";
  std::string all;
  for (const std::string &line : failed) all += line + "\n";
  EXPECT_TRUE(failed.empty()) << failed.size()
                              << " accepted and changed this frame (4) or the next (5), "
                                 "not called (7), or ended (1, or 128 + signal):\n"
                              << all;
}

INSTANTIATE_TEST_SUITE_P(Parts, ApiFrames, ::testing::Range(0, kParts));

} // namespace
