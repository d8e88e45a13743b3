// Every place of the kernel that keeps a handle, walked through the API:
// the place is given an object, the object is destroyed (or closed), and
// the place then names nothing, the default, or (for a transform, which
// its primitives count) the object kept alive for them; a frame drawn
// afterwards reads no freed memory, and a new object of the kind made
// after it is never what the place names. The places and the rule that
// covers each are listed in docs/kernel-api.md ("Holders").
#include <functional>
#include <memory>
#include <string>

#include "cv.h"
#include "cv_facet.h"
#include "cv_geoout.h"
#include "cv_light.h"
#include "cv_surface.h"
#include "render_fixture.h"

namespace {

using rtest::RenderTest;
using rtest::V3;

const V3 kCorner[3] = {{2, 2, 0}, {14, 2, 0}, {2, 14, 0}};
const V3 kOther[3] = {{18, 2, 0}, {30, 2, 0}, {18, 14, 0}};
const std::vector<CtNat8> kRed = {255, 0, 0};

class HandleHolders : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    for (CtEntryQuery q : {sf_module_query, fa_module_query, ge_module_query})
      ASSERT_EQ(ss_module_register(q), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    set_view(32, 24);
  }
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    CvLightListSet(nullptr);
    RenderTest::TearDown();
  }
};

// What the place names after its object went.
enum class After { nothing, other, kept };

struct Holder {
  std::string place;
  std::function<void *()> make;            // a new object of the place's kind
  std::function<CtStatus(void *)> set;     // the place names it
  std::function<void *()> get;             // what the place names
  std::function<CtStatus(void *)> destroy; // destroys or closes it
  After after;
};

FILE *open_scratch(const char *name) {
  return CvFileOpen((::testing::TempDir() + name).c_str(), CV_FILE_WRITE);
}

CtStatus set_control(CtControl id, void *value) {
  CtData d;
  CvDataSetGenericPtr(&d, value);
  return CvControlSet(id, &d);
}

void *get_control(CtControl id) {
  CtData d;
  CvDataSetNull(&d);
  return CvControlGet(id, &d) == 0 ? d.value.ptr : nullptr;
}

// The places of the scene's and of primitive u's (t is drawn unchanged).
// Those a program reaches only through other modules have tests of their
// own: the surface replay's stream (ReplayTest), a tree species' material
// (TreeTest), the compatibility layer's lists (CompatHandles), the five
// file drivers' FILE and the callback slots (the shell table of
// shell_data_tests).
std::vector<Holder> holders(CtPrim t, CtPrim u, std::shared_ptr<CtPref> node) {
  auto shader = [](CtShaderClass cls, const char *name) {
    return [cls, name]() -> void * { return CvShaderCreate(cls, name); };
  };
  auto destroy_shader = [](void *s) { return CvShaderDestroy((CtShader)s); };
  auto file_control = [](CtControl id, const char *name) {
    return Holder{name,
                  [name]() -> void * { return open_scratch(name); },
                  [id](void *f) { return set_control(id, f); },
                  [id]() { return get_control(id); },
                  [](void *f) { return CvFileClose((FILE *)f); },
                  After::nothing};
  };
  return {
      {"a material's colour slot", shader(CV_SHADER_CLASS_COLOUR, "plain"),
       [u](void *s) { return CvMaterialSetShader(CvPrimitiveGetMaterial(u), (CtShader)s); },
       [u]() -> void * {
         return CvMaterialGetShader(CvPrimitiveGetMaterial(u), CV_SHADER_CLASS_COLOUR);
       },
       destroy_shader, After::kept},
      {"the scene's background", shader(CV_SHADER_CLASS_BACKGROUND, "plain"),
       [](void *s) { return CvBackgroundSet((CtShader)s); },
       []() -> void * { return CvBackgroundGet(); }, destroy_shader, After::nothing},
      {"the scene's foreground", shader(CV_SHADER_CLASS_FOREGROUND, "none"),
       [](void *s) { return CvForegroundSet((CtShader)s); },
       []() -> void * { return CvForegroundGet(); }, destroy_shader, After::nothing},
      {"the active light list", []() -> void * { return CvShaderReferenceCreate(nullptr); },
       [](void *l) { return CvLightListSet((CtSref)l); },
       []() -> void * { return CvLightListGet(); },
       [](void *l) { return CvShaderReferenceDestroy((CtSref)l, CV_FALSE); }, After::nothing},
      {"a primitive's material", []() -> void * { return CvMaterialCreate(); },
       [u](void *m) { return CvPrimitiveSetMaterial(u, (CtMaterial)m); },
       [u]() -> void * { return CvPrimitiveGetMaterial(u); },
       [](void *m) { return CvMaterialDestroy((CtMaterial)m); }, After::other},
      {"a primitive's texture space", shader(CV_SHADER_CLASS_TEXTURE_SPACE, "spherical"),
       [u](void *s) { return CvPrimitiveSetTextureSpace(u, (CtShader)s); },
       [u]() -> void * { return CvPrimitiveGetTextureSpace(u); }, destroy_shader, After::other},
      {"a primitive's transform", []() -> void * { return CvTransformCreate(); },
       [u](void *x) { return CvPrimitiveSetTransform(u, (CtTransform)x); },
       [u]() -> void * { return CvPrimitiveGetTransform(u); },
       [](void *x) { return CvTransformDestroy((CtTransform)x); }, After::kept},
      {"a reference node's item", []() -> void * { return CvPrimitiveCreateGroup(nullptr); },
       [node](void *g) {
         *node = CvPrimitiveReferenceCreate((CtPrim)g);
         return *node ? 0u : CV_STATUS_FAILED;
       },
       [node]() -> void * { return *node ? CvPrimitiveReferenceGetPrim(*node) : nullptr; },
       [](void *g) { return CvPrimitiveDestroy((CtPrim)g); }, After::nothing},
      {"the current view", []() -> void * { return CvViewCreate(); },
       [](void *v) { return CvViewSet((CtView)v); }, []() -> void * { return CvViewGet(); },
       [](void *v) { return CvViewDestroy((CtView)v); }, After::other},
      {"the active scene list",
       [t, u]() -> void * {
         CtPref ring = CvPrimitiveReferenceCreate(t);
         return CvPrimitiveReferenceAppend(ring, CvPrimitiveReferenceCreate(u));
       },
       [](void *l) { return CvPrimitiveListSet((CtPref)l); },
       []() -> void * { return CvPrimitiveListGet(); },
       [](void *l) { return CvPrimitiveReferenceDestroy((CtPref)l, CV_FALSE); }, After::nothing},
      {"the memory driver's target image", []() -> void * { return CvImageCreate(); },
       [](void *i) { return set_control(CV_CONTROL_DRIVER_IMAGE, i); },
       []() { return get_control(CV_CONTROL_DRIVER_IMAGE); },
       [](void *i) { return CvImageDestroy((CtImage)i); }, After::nothing},
      {"the default facet refinement", []() -> void * { return CvFacetRefinementCreate(); },
       [](void *r) { return set_control(CV_CONTROL_FACET_REFINEMENT, r); },
       []() { return get_control(CV_CONTROL_FACET_REFINEMENT); },
       [](void *r) { return CvFacetRefinementDestroy((CtFacetRefinement)r); }, After::kept},
      file_control(CV_CONTROL_GEOMETRY_FILE, "holders_geometry.txt"),
      file_control(CV_CONTROL_DIAGNOSTIC_FILE, "holders_diagnostic.txt"),
      file_control(CV_CONTROL_MESSAGES_FILE, "holders_messages.txt"),
      file_control(CV_CONTROL_JOURNAL_FILE, "holders_journal.txt"),
  };
}

TEST_F(HandleHolders, APlaceNamesNoObjectDestroyedUnderIt) {
  CtPrim t = triangle(kCorner, CtColour{1, 0, 0});
  CtPrim u = triangle(kOther, CtColour{0, 1, 0});
  CtPref scene = CvPrimitiveReferenceCreate(t);
  scene = CvPrimitiveReferenceAppend(scene, CvPrimitiveReferenceCreate(u));
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
  auto node = std::make_shared<CtPref>(nullptr);
  for (Holder &h : holders(t, u, node)) {
    SCOPED_TRACE(h.place);
    void *object = h.make();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(h.set(object), 0u);
    ASSERT_EQ(h.get(), object);

    posted().clear();
    ASSERT_EQ(h.destroy(object), 0u);
    void *after = h.get();
    switch (h.after) {
    case After::nothing: EXPECT_EQ(after, nullptr); break;
    case After::other: EXPECT_NE(after, object); break;
    case After::kept: EXPECT_EQ(after, object); break;
    }
    // A frame reads the place: it draws the triangle and posts nothing
    // about a dead handle.
    if (h.place == "the current view") set_view(32, 24);
    if (h.place == "the active scene list") {
      ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
    }
    EXPECT_EQ(render(CV_EXECUTE_REN_FLAT), 0u);
    EXPECT_EQ(pixel8(4, 20), kRed);
    for (const rtest::Posted &p : posted()) EXPECT_NE(p.number, 484) << "a dead handle was read";

    // The next object of the kind, often at the same address, is not
    // taken for the old one.
    void *next = h.make();
    ASSERT_NE(next, nullptr);
    if (h.after != After::kept) {
      EXPECT_NE(h.get(), next);
    }
    EXPECT_EQ(h.destroy(next), 0u);
    if (*node) {
      EXPECT_EQ(CvPrimitiveReferenceDestroy(*node, CV_FALSE), 0u);
      *node = nullptr;
    }
  }
  EXPECT_EQ(CvPrimitiveListSet(nullptr), 0u);
  EXPECT_EQ(CvPrimitiveReferenceDestroy(scene, CV_TRUE), 0u);
}

} // namespace
