// Every registered call that takes a handle, given what is no live object
// of the handle's kind, as a C program may give it: the kernel refuses it
// with 484 and reads nothing of it. Driven by the interpreter's
// registrations, so a call registered later is in the table too.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "api_sweep.h"
#include "core/mm_alloc.h"
#include "cv.h"
#include "cv_facet.h"
#include "cv_start.h"
#include "tools/full_start_fixture.h"

namespace {

using cvtest::FullStartTest;

// The calls the renderers make for every span, vertex or sample, which
// take their handles unchecked (docs/kernel-api.md): a primitive's flags,
// contents and material, a material's shader, the transform appliers, the
// vertex mixers, the free lists' allocate and deallocate, and the ring
// walkers and accessors; and the calls that read none of their arguments.
const std::set<std::string> kUnchecked = {
    "CvPrimitiveGetFlags",
    "CvPrimitiveGetContents",
    "CvPrimitiveGetMaterial",
    "CvMaterialGetShader",
    "CvTransformPoint",
    "CvTransformInversePoint",
    "CvTransformDoublePoint",
    "CvTransformVector",
    "CvTransformDoubleVector",
    "CvTransformHPoint",
    "CvTransformNormal",
    "CvTransformDoubleNormal",
    "CvTransformPlane",
    "CvTransformPlaneEquation",
    "CvTransformDoublePlane",
    "CvTransformDoublePlaneEquation",
    "CvTransformBounds",
    "CvVertexInterpolate",
    "CvVertexAssign",
    "CvVertexIncrement",
    "CvFreeListAllocate",
    "CvFreeListDeallocate",
    "CvGenericReferenceGetNext",
    "CvGenericReferenceGetItem",
    "CvPrimitiveReferenceGetNext",
    "CvPrimitiveReferenceGetPrim",
    "CvPrimitiveReferenceSetPrim",
    "CvVertexReferenceGetNext",
    "CvVertexReferenceGetVert",
    "CvPolygonDebug",
    "CvEdgeDebug",
    "CvVertexDebug",
    "CvPrimitiveMergeFacets",
    "CvFaceEdgeGetVertices",
};

class ApiHandles : public FullStartTest {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    ASSERT_NE(small_view(), nullptr);
    scene_ = square_scene();
    ASSERT_NE(scene_, nullptr);
    prim_ = CvPrimitiveReferenceGetPrim(scene_);
    file_path_ = cvtest::tmp_path("api_handles.txt");
    live_ = {
        {SS_KIND_PRIM, prim_},
        {SS_KIND_REF, scene_},
        {SS_KIND_SHADER, CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point")},
        {SS_KIND_MATERIAL, CvMaterialCreate()},
        {SS_KIND_TRANSFORM, CvTransformCreate()},
        {SS_KIND_VIEW, CvViewCreate()},
        {SS_KIND_FREE_LIST, CvFreeListCreate(0x7f0002, 16)},
        {SS_KIND_IMAGE, CvImageCreate()},
        {SS_KIND_FILE, CvFileOpen(file_path_.c_str(), CV_FILE_WRITE)},
        {SS_KIND_REFINEMENT, CvFacetRefinementCreate()},
        {SS_KIND_DRIVER, CvDriverFindFromName("cvdrvnul")},
    };
    for (const auto &[kind, p] : live_) ASSERT_NE(p, nullptr) << ss_handle_kind_name(kind);
    // Objects of each kind, destroyed.
    CtPrim prim = CvPrimitiveCopy(prim_, nullptr);
    CtGref ref = CvGenericReferenceCreate(nullptr);
    CtShader shader = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
    CtMaterial material = CvMaterialCreate();
    CtTransform transform = CvTransformCreate();
    CtView view = CvViewCreate();
    CtFreeList list = CvFreeListCreate(0x7f0003, 16);
    CtImage image = CvImageCreate();
    FILE *file = CvFileOpen(cvtest::tmp_path("api_handles_closed.txt").c_str(), CV_FILE_WRITE);
    CtFacetRefinement refinement = CvFacetRefinementCreate();
    ASSERT_EQ(CvPrimitiveDestroy(prim), 0u);
    ASSERT_EQ(CvGenericReferenceDestroy(ref, nullptr), 0u);
    ASSERT_EQ(CvShaderDestroy(shader), 0u);
    ASSERT_EQ(CvMaterialDestroy(material), 0u);
    ASSERT_EQ(CvTransformDestroy(transform), 0u);
    ASSERT_EQ(CvViewDestroy(view), 0u);
    ASSERT_EQ(CvFreeListDestroy(list), 0u);
    ASSERT_EQ(CvImageDestroy(image), 0u);
    ASSERT_EQ(CvFileClose(file), 0u);
    ASSERT_EQ(CvFacetRefinementDestroy(refinement), 0u);
    dead_ = {{SS_KIND_PRIM, prim},           {SS_KIND_REF, ref},
             {SS_KIND_SHADER, shader},       {SS_KIND_MATERIAL, material},
             {SS_KIND_TRANSFORM, transform}, {SS_KIND_VIEW, view},
             {SS_KIND_FREE_LIST, list},      {SS_KIND_IMAGE, image},
             {SS_KIND_FILE, file},           {SS_KIND_REFINEMENT, refinement}};
    // One byte of memory of no kind: a call that reads a record through it
    // reads past its end.
    stray_ = ss_handle_born(mm_alloc(1), SS_KIND_MEMORY);
  }
  void TearDown() override {
    ss_handle_died(stray_);
    mm_free(stray_);
    FullStartTest::TearDown();
  }

  // Calls f in a child with argument k given `bad` and every other handle
  // a live object of its kind: 0 when 484 was posted, 3 when not.
  int refused(CiFunction *f, int k, void *bad) {
    return sweep::in_child([&] {
      cvtest::clear_log();
      sweep::call(f, [&](int j, SsKind kind) -> void * {
        if (j == k) return bad;
        auto live = live_.find(kind);
        return live == live_.end() ? nullptr : live->second;
      });
      for (const cvtest::Posted &p : cvtest::log().diagnostics)
        if (p.number == 484) return 0;
      return 3;
    });
  }

  CtPref scene_ = nullptr;
  CtPrim prim_ = nullptr;
  std::string file_path_;
  std::map<SsKind, void *> live_, dead_;
  void *stray_ = nullptr;
};

TEST_F(ApiHandles, EveryCallTakingAHandleRefusesNoLiveObjectOfItsKind) {
  std::vector<std::string> failed;
  int swept = 0;
  for (CiFunction *f : sweep::registered()) {
    if (sweep::kept_out(f->name) || kUnchecked.count(f->name)) continue;
    const std::vector<const CiArg *> list = sweep::arguments(f);
    for (int k = 0; k < (int)list.size(); k++) {
      const SsKind kind = sweep::handle_kind(list[k]);
      if (kind == SS_KIND_NONE) continue;
      swept++;
      const std::string named = std::string(f->name) + " argument " + std::to_string(k + 1);
      if (int status = refused(f, k, stray_))
        failed.push_back(named + ", memory of no kind: " + std::to_string(status));
      auto dead = dead_.find(kind);
      if (dead == dead_.end()) continue;
      if (int status = refused(f, k, dead->second))
        failed.push_back(named + ", a destroyed " + ss_handle_kind_name(kind) + ": " +
                         std::to_string(status));
    }
  }
  EXPECT_GT(swept, 150);
  std::string all;
  for (const std::string &line : failed) all += line + "\n";
  EXPECT_TRUE(failed.empty()) << failed.size()
                              << " not refused (3), or ended (1, or 128 + signal):\n"
                              << all;
}

} // namespace
