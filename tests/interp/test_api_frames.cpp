// Every registered call made from inside a frame (the driver's interrupt
// check, where a program's hook runs), given the very objects the frame
// draws: the drawn primitive, its transform and material, the scene and
// light lists and their light, the current view, the target image and a
// second driver; an object a call changes in place is one of those too, and
// every number is kScalar. A call naming polygons, edges or vertices is
// given the drawn primitive's own (its first, then the next), a property
// one every renderer reads of the entity it names, and data of kScalar
// values. A call setting one of the drawn primitive's objects is given
// another of that kind that draws otherwise (another colour, a moved
// square), and its flag the value the primitive has not. Whatever the
// call, the frame ends and draws what it would have drawn, and the next
// frame too: a call that would change what a frame reads is refused (485).
// Driven by the interpreter's registrations, so a call registered later is
// in the table too; each call is made under one renderer drawn by a seeded
// generator, every renderer taking its share.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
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

CiFunction *g_call = nullptr;
std::function<void *(int, SsKind)> g_handles;
bool g_called = false;
CtPrim g_drawn = nullptr;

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

// The property a call's CtProp argument names: that of the entity the call
// names, or the primitive's.
CtProp property_of(const CiFunction *f) {
  for (const CiArg *a : sweep::arguments(f))
    for (const auto &e : kEntities)
      if (!strcmp(a->type->name, e.type)) return e.read;
  return CV_PROP_PRIM_POLYS;
}

// A call that sets something of the drawn primitive (its material, its
// transform, a flag), its first argument the primitive.
bool sets_drawn(const CiFunction *f) { return !strncmp(f->name, "CvPrimitiveSet", 14); }

// The drawn primitive's flags, by the call that sets each.
const struct {
  const char *set;
  CtBoolean (*get)(CtPrim);
} kFlags[] = {{"CvPrimitiveSetSidedness", CvPrimitiveGetSidedness},
              {"CvPrimitiveSetShadowCast", CvPrimitiveGetShadowCast},
              {"CvPrimitiveSetShadowReceive", CvPrimitiveGetShadowReceive},
              {"CvPrimitiveSetBackDrop", CvPrimitiveGetBackDrop}};

bool frame_argument(const CiArg *a, CtData &d) {
  static CtFloat values[16];
  static CtData data;
  const char *type = a->type->name;
  const int shape = ci_effective_desc(a->type, a->desc)->kind;
  if (a->is_output) return false;
  for (const auto &e : kEntities)
    if (shape == CI_PLAIN && !strcmp(type, e.type)) {
      d.value.ptr = nth_of(e.type, e.first, e.next, g_named++);
      return true;
    }
  if (shape == CI_PLAIN && !strcmp(type, "CtProp")) {
    d.value.n32 = property_of(g_call);
    return true;
  }
  if (shape == CI_PLAIN && !strcmp(type, "CtBoolean"))
    for (const auto &flag : kFlags)
      if (!strcmp(g_call->name, flag.set)) {
        d.value.n32 = !flag.get(g_drawn);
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
    sweep::call(g_call, g_handles, kScalar, frame_argument);
  }
  return 0;
}

class ApiFrames : public FullStartTest {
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
    ASSERT_EQ(CvMaterialSetShaderByPrototype(material_, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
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
    second_driver_ = CvDriverFindFromName("cvdrvnul");
    other_material_ = CvMaterialCreate();
    ASSERT_EQ(CvMaterialSetShaderByPrototype(other_material_, CV_SHADER_CLASS_REFLECTANCE, "matte"),
              0u);
    ASSERT_EQ(CvMaterialSetColour(other_material_, CtColour{0, 1, 0}), 0u);
    other_space_ = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "uv");
    ASSERT_NE(other_space_, nullptr);
    other_transform_ = CvTransformCreate();
    const CtDoubleVector aside{2, 1, 0};
    ASSERT_EQ(CvTransformTranslate(other_transform_, &aside), 0u);
    CtFunction check = (CtFunction)call_in_frame;
    ASSERT_EQ(id_current_driver_slot(1, ID_FUNC_CHECK_INTERRUPT, &check), 0u);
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
    case SS_KIND_DRIVER: return second_driver_;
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

  // The picture of one frame of the execute.
  std::vector<CtNat8> picture(CtExecute id, CtStatus *status) {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    ss_rand_seed(1); // the ray tracer's samples, the same in every frame
    *status = CvExecute(id);
    return pixels_;
  }

  std::vector<CtNat8> pixels_;
  CtView view_ = nullptr;
  CtImage image_ = nullptr;
  CtPref scene_ = nullptr;
  CtPrim prim_ = nullptr;
  CtMaterial material_ = nullptr;
  CtTransform transform_ = nullptr;
  CtShader lamp_ = nullptr;
  CtSref lights_ = nullptr;
  CtDriver second_driver_ = nullptr;
  CtMaterial other_material_ = nullptr;
  CtShader other_space_ = nullptr;
  CtTransform other_transform_ = nullptr;
};

TEST_F(ApiFrames, ACallFromInsideAFrameChangesNothingTheFrameReads) {
  const size_t renderers = std::size(cvtest::kRenderExecutes);
  std::vector<std::vector<CtNat8>> undisturbed(renderers);
  for (size_t r = 0; r < renderers; r++) {
    CtStatus status = 0;
    undisturbed[r] = picture(cvtest::kRenderExecutes[r].id, &status);
    ASSERT_EQ(status, 0u) << cvtest::kRenderExecutes[r].name;
  }
  ASSERT_NE(undisturbed[2], std::vector<CtNat8>(pixels_.size(), 0)) << "the square is drawn";
  std::mt19937 random(95);
  std::vector<std::string> failed;
  std::vector<int> per_renderer(renderers);
  for (CiFunction *f : sweep::registered()) {
    if (sweep::kept_out(f->name)) continue;
    const size_t r = random() % renderers;
    per_renderer[r]++;
    const CtExecute id = cvtest::kRenderExecutes[r].id;
    const int status = sweep::in_child([&] {
      g_call = f;
      g_called = false;
      g_handles = [&](int k, SsKind kind) {
        return k > 0 && sets_drawn(f) ? other_object(kind) : frame_object(kind);
      };
      cvtest::clear_log();
      CtStatus answered = 0;
      const std::vector<CtNat8> drawn = picture(id, &answered);
      g_call = nullptr;
      if (!g_called) return 7;
      bool refused = false;
      for (const cvtest::Posted &p : cvtest::log().diagnostics) refused |= p.number == 485;
      if (refused) return 0;
      if (drawn != undisturbed[r]) return 4;
      if (picture(id, &answered) != undisturbed[r]) return 5;
      return 0;
    });
    if (status)
      failed.push_back(std::string(f->name) + " under " + cvtest::kRenderExecutes[r].name + ": " +
                       std::to_string(status));
  }
  for (size_t r = 0; r < renderers; r++) EXPECT_GT(per_renderer[r], 20) << r;
  std::string all;
  for (const std::string &line : failed) all += line + "\n";
  EXPECT_TRUE(failed.empty()) << failed.size()
                              << " accepted and changed this frame (4) or the next (5), "
                                 "not called (7), or ended (1, or 128 + signal):\n"
                              << all;
}

} // namespace
