// Every call of the public headers that takes a handle, given what is no
// live object of the handle's kind, as a C program may give it: memory of
// no kind, an integer that is no address, a destroyed object of the kind
// and a live object of another kind. The kernel refuses each with 484 and
// reads nothing of it. The calls and their handle arguments are read from
// the public headers themselves (preprocessed at build time); a call the
// interpreter registers is made through its wrapper, any other through the
// table of direct calls below, which must name every such call.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <type_traits>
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
// take their handles unchecked for liveness (docs/kernel-api.md): a
// primitive's flags and contents, a material's shader, the vertex mixers
// and the ring walkers and accessors (the transform appliers check the
// transform they are given, as every call taking a transform does); and the
// calls that read none of their arguments. Each is still given a live
// object of another kind, which it must survive.
const std::set<std::string> kUnchecked = {
    "CvPrimitiveGetFlags",
    "CvPrimitiveGetContents",
    "CvMaterialGetShader",
    "CvVertexInterpolate",
    "CvVertexAssign",
    "CvVertexIncrement",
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

// The old API's calls it no longer supports, which read none of their
// arguments: given any handle they must survive.
const std::set<std::string> kReadNothing = {
    "CvSetTransparencyStatus",  "CvGetTransparencyStatus", "CvSetDisplacementStatus",
    "CvGetDisplacementStatus",  "CvSetLineStyle",          "CvGetLineStyle",
    "CvTestCompositePrimitive",
};

// The handle types of the headers and the kinds of their records.
const std::map<std::string, SsKind> kHandleTypes = {
    {"CtPrim", SS_KIND_PRIM},
    {"CtPref", SS_KIND_REF},
    {"CtVref", SS_KIND_REF},
    {"CtSref", SS_KIND_REF},
    {"CtGref", SS_KIND_REF},
    {"CtShader", SS_KIND_SHADER},
    {"CtMaterial", SS_KIND_MATERIAL},
    {"CtTexture", SS_KIND_TEXTURE},
    {"CtTransform", SS_KIND_TRANSFORM},
    {"CtView", SS_KIND_VIEW},
    {"CtFreeList", SS_KIND_FREE_LIST},
    {"CtImage", SS_KIND_IMAGE},
    {"FILE *", SS_KIND_FILE},
    {"CtFacetRefinement", SS_KIND_REFINEMENT},
    {"CtDriver", SS_KIND_DRIVER},
};

// One call of the public headers: its name and the kind of each argument
// that is a handle (SS_KIND_NONE for the others).
struct HeaderCall {
  std::string name;
  std::vector<SsKind> kinds;
};

// The declarations the library exports (CV_API), read from the headers as
// the compiler sees them.
std::vector<HeaderCall> header_calls() {
  std::vector<HeaderCall> calls;
  for (const sweep::HeaderCall &c : sweep::header_calls()) {
    HeaderCall call{c.name, {}};
    for (const std::string &p : c.params) {
      SsKind kind = SS_KIND_NONE;
      sweep::ParamShape shape;
      if (sweep::param_shape(p, shape) && !shape.array) {
        auto k = kHandleTypes.find(shape.type +
                                   (shape.stars ? " " + std::string(shape.stars, '*') : ""));
        if (k != kHandleTypes.end()) kind = k->second;
      }
      call.kinds.push_back(kind);
    }
    calls.push_back(call);
  }
  return calls;
}

// An argument of type T that no table gives: a zeroed buffer for a
// pointer, null for a function, zero for a number or a record.
template <class T>
T blank(std::vector<std::vector<unsigned char>> &buffers) {
  if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
    return nullptr;
  } else if constexpr (std::is_pointer_v<T>) {
    buffers.emplace_back(4096, 0);
    return reinterpret_cast<T>(buffers.back().data());
  } else {
    return T{};
  }
}

template <class T>
T given(void *h, std::vector<std::vector<unsigned char>> &buffers) {
  if constexpr (std::is_pointer_v<T>) {
    if (h) return reinterpret_cast<T>(h);
  }
  return blank<T>(buffers);
}

template <class R, class... A, size_t... I>
void direct_at(R (*f)(A...), void *const *h, std::index_sequence<I...>) {
  std::vector<std::vector<unsigned char>> buffers;
  buffers.reserve(sizeof...(A));
  std::tuple<A...> args{given<A>(h[I], buffers)...};
  f(std::get<I>(args)...);
}

// Calls f with argument k given h[k] when that is not null.
template <class R, class... A>
void direct(R (*f)(A...), void *const *h) {
  direct_at(f, h, std::index_sequence_for<A...>{});
}

// The calls of the headers that the interpreter does not register, made
// directly; every one that takes a handle is here (checked below).
#define ROW(name)                                   \
  {                                                 \
#name, [](void *const *h) { direct(&name, h); } \
  }
const std::map<std::string, void (*)(void *const *)> kDirect = {
    ROW(CvGenericReferenceDestroy),
    ROW(CvGenericReferenceCopy),
    ROW(CvGenericReferenceRemove),
    ROW(CvPrimitiveReferenceRelease),
    ROW(CvCopyTransform),
    ROW(CvDeleteTransform),
    ROW(CvResetTransform),
    ROW(CvConcatenateTransforms),
    ROW(CvTranslationTransform),
    ROW(CvRotationAxisTransform),
    ROW(CvRotationMatrixTransform),
    ROW(CvScaleTransform),
    ROW(CvSkewTransform),
    ROW(CvSetPrimitiveTransform),
    ROW(CvGetPrimitiveTransform),
    ROW(CvSetTransparencyStatus),
    ROW(CvGetTransparencyStatus),
    ROW(CvSetDisplacementStatus),
    ROW(CvGetDisplacementStatus),
    ROW(CvSetLineStyle),
    ROW(CvGetLineStyle),
    ROW(CvDeletePrimitive),
    ROW(CvSetPrimitiveSidedness),
    ROW(CvGetPrimitiveSidedness),
    ROW(CvTestCompositePrimitive),
    ROW(CvSectionSphere),
    ROW(CvSectionCone),
    ROW(CvSectionCylinder),
    ROW(CvSectionDisk),
    ROW(CvSectionParaboloid),
    ROW(CvSectionTorus),
    ROW(CvLinearTrimCurve),
    ROW(CvBsplineTrimCurve),
    ROW(CvSetBicubicPatchBases),
    ROW(CvGetBicubicPatchBases),
    ROW(CvCopyTextureSpace),
    ROW(CvDeleteTextureSpace),
    ROW(CvGetTextureSpaceArgs),
    ROW(CvSetTextureSpaceArg),
    ROW(CvCopyLight),
    ROW(CvDeleteLight),
    ROW(CvGetLightArgs),
    ROW(CvSetLightArg),
    ROW(CvCopyBackground),
    ROW(CvDeleteBackground),
    ROW(CvGetBackgroundArgs),
    ROW(CvSetBackgroundArg),
    ROW(CvCopyForeground),
    ROW(CvDeleteForeground),
    ROW(CvGetForegroundArgs),
    ROW(CvSetForegroundArg),
    ROW(CvResetLight),
    ROW(CvCreateLightShadow),
    ROW(CvDeleteLightShadow),
    ROW(CvResetBackground),
    ROW(CvSetBackground),
    ROW(CvSetForeground),
    ROW(CvCopyState),
    ROW(CvDeleteState),
    ROW(CvResetState),
    ROW(CvSetColourComponent),
    ROW(CvGetColourComponent),
    ROW(CvSetColourArg),
    ROW(CvSetTransparencyComponent),
    ROW(CvGetTransparencyComponent),
    ROW(CvSetTransparencyArg),
    ROW(CvSetReflectanceComponent),
    ROW(CvGetReflectanceComponent),
    ROW(CvSetReflectanceArg),
    ROW(CvSetDisplacementComponent),
    ROW(CvGetDisplacementComponent),
    ROW(CvSetDisplacementArg),
    ROW(CvSetPrimitiveState),
    ROW(CvGetPrimitiveState),
    ROW(CvSetPrimitiveTextureSpace),
    ROW(CvGetPrimitiveTextureSpace),
    ROW(CvCopyRefinement),
    ROW(CvDeleteRefinement),
    ROW(CvSetDefaultRefinement),
    ROW(CvSetPrimitiveRefinement),
    ROW(CvGetPrimitiveRefinement),
    ROW(CvSetRefinementCriterion),
    ROW(CvGetRefinementCriterion),
    ROW(CvDriverWriteRow),
    ROW(CvDriverWriteRowFloat),
    ROW(CvDriverWriteRowFloatRGBA),
    ROW(CvDriverWritePixels),
    ROW(CvDriverSetForeground),
    ROW(CvDriverSetBackground),
    ROW(CvDriverBackgroundFloat),
    ROW(CvDriverDrawLine),
    ROW(CvDriverDrawLineWorld),
    ROW(CvDriverDrawLineScreen),
    ROW(CvDriverPolylineBegin),
    ROW(CvDriverPolylineEnd),
    ROW(CvDriverLineToImage),
    ROW(CvDriverLineToWorld),
    ROW(CvDriverLineToScreen),
    ROW(CvDriverSetMode),
    ROW(CvDriverColourConvert),
    ROW(CvDriverReadImage),
    ROW(CvDriverProbeImage),
    ROW(CvDriverRedraw),
    ROW(CvDriverMouseState),
    ROW(CvDriverPrimitiveBegin),
    ROW(CvDriverPrimitiveEnd),
    ROW(CvDriverLineWidth),
    ROW(CvDriverForegroundIndex),
    ROW(CvDriverBackgroundIndex),
    ROW(CvDriverReserved1B),
    ROW(CvDriverReserved21),
    ROW(CvPrimitiveReferenceExpand),
    ROW(CvFreeListElementSize),
    ROW(CvFreeListElementsPerBlock),
};
#undef ROW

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
        {SS_KIND_TEXTURE, nullptr},
        {SS_KIND_TRANSFORM, CvTransformCreate()},
        {SS_KIND_VIEW, CvViewCreate()},
        {SS_KIND_FREE_LIST, CvFreeListCreate(0x7f0002, 16)},
        {SS_KIND_IMAGE, CvImageCreate()},
        {SS_KIND_FILE, CvFileOpen(file_path_.c_str(), CV_FILE_WRITE)},
        {SS_KIND_REFINEMENT, CvFacetRefinementCreate()},
        {SS_KIND_DRIVER, CvDriverFindFromName("cvdrvnul")},
    };
    live_.erase(SS_KIND_TEXTURE);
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

  // The four handles of no live object of the kind: null where the kind
  // has none of that sort (a driver is never destroyed).
  enum Bad { kJunk, kNotAnAddress, kDestroyed, kOtherKind, kBadCount };
  static constexpr const char *kBadNames[kBadCount] = {
      "memory of no kind", "an integer that is no address", "a destroyed object",
      "a live object of another kind"};
  void *bad(Bad b, SsKind kind) {
    switch (b) {
    case kJunk: return stray_;
    case kNotAnAddress: return reinterpret_cast<void *>(0x8000000000000ff0ull);
    case kDestroyed: {
      auto dead = dead_.find(kind);
      return dead == dead_.end() ? nullptr : dead->second;
    }
    default: {
      // A material for every kind but materials, which are given a view.
      return live_.at(kind == SS_KIND_MATERIAL ? SS_KIND_VIEW : SS_KIND_MATERIAL);
    }
    }
  }

  // Makes the call with argument k given each bad handle of `which` in
  // turn and every other handle a live object of its kind, in a child:
  // a bit for each bad handle not refused with 484 (or, unchecked, that
  // the call did not survive), or 128 + the signal that ended the child.
  int sweep(const std::function<void(const std::vector<void *> &)> &call,
            const std::vector<SsKind> &kinds, int k, const std::vector<Bad> &which,
            bool unchecked) {
    return sweep::in_child([&] {
      int failed = 0;
      for (Bad b : which) {
        void *given = bad(b, kinds[k]);
        if (!given) continue;
        std::vector<void *> h(kinds.size() + 1, nullptr);
        for (size_t j = 0; j < kinds.size(); j++) {
          auto live = live_.find(kinds[j]);
          h[j] = (int)j == k ? given : live == live_.end() ? nullptr : live->second;
        }
        cvtest::clear_log();
        call(h);
        bool said = unchecked;
        for (const cvtest::Posted &p : cvtest::log().diagnostics) said |= p.number == 484;
        if (!said) failed |= 1 << b;
      }
      return failed;
    });
  }

  // Every bad handle of the argument, each in its own child when one
  // of them ended the child; the lines of what was not refused.
  void check(const std::string &name, const std::function<void(const std::vector<void *> &)> &call,
             const std::vector<SsKind> &kinds, int k, std::vector<std::string> &failed) {
    const bool unchecked = kUnchecked.count(name) > 0 || kReadNothing.count(name) > 0;
    const std::vector<Bad> all =
        kUnchecked.count(name) ? std::vector<Bad>{kOtherKind}
                               : std::vector<Bad>{kJunk, kNotAnAddress, kDestroyed, kOtherKind};
    const std::string named =
        name + " argument " + std::to_string(k + 1) + " (" + ss_handle_kind_name(kinds[k]) + "), ";
    int status = sweep(call, kinds, k, all, unchecked);
    if (status == 0) return;
    for (Bad b : all) {
      const int one =
          status < (1 << kBadCount) ? status & (1 << b) : sweep(call, kinds, k, {b}, unchecked);
      if (one) failed.push_back(named + kBadNames[b] + ": " + std::to_string(one >= 128 ? one : 3));
    }
  }

  CtPref scene_ = nullptr;
  CtPrim prim_ = nullptr;
  std::string file_path_;
  std::map<SsKind, void *> live_, dead_;
  void *stray_ = nullptr;
};

TEST_F(ApiHandles, EveryCallTakingAHandleRefusesNoLiveObjectOfItsKind) {
  std::map<std::string, CiFunction *> registered;
  for (CiFunction *f : sweep::registered()) registered[f->name] = f;
  std::vector<std::string> failed, missing;
  int swept = 0;
  // Through the interpreter's wrappers: every registered call.
  for (const auto &entry : registered) {
    const std::string &name = entry.first;
    CiFunction *f = entry.second;
    if (sweep::kept_out(f->name)) continue;
    const std::vector<const CiArg *> list = sweep::arguments(f);
    std::vector<SsKind> kinds;
    for (const CiArg *a : list) kinds.push_back(sweep::handle_kind(a));
    auto call = [f](const std::vector<void *> &h) {
      sweep::call(f, [&](int j, SsKind) { return h[j]; });
    };
    for (int k = 0; k < (int)kinds.size(); k++)
      if (kinds[k] != SS_KIND_NONE) {
        swept++;
        check(name, call, kinds, k, failed);
      }
  }
  // Directly: every other call of the headers.
  const std::vector<HeaderCall> calls = header_calls();
  ASSERT_GT(calls.size(), 400u) << "the public headers are read";
  for (const HeaderCall &c : calls) {
    if (registered.count(c.name) || sweep::kept_out(c.name.c_str())) continue;
    bool takes = false;
    for (SsKind kind : c.kinds) takes |= kind != SS_KIND_NONE;
    if (!takes) continue;
    auto row = kDirect.find(c.name);
    if (row == kDirect.end()) {
      missing.push_back(c.name);
      continue;
    }
    auto call = [fn = row->second](const std::vector<void *> &h) { fn(h.data()); };
    for (int k = 0; k < (int)c.kinds.size(); k++)
      if (c.kinds[k] != SS_KIND_NONE) {
        swept++;
        check(c.name, call, c.kinds, k, failed);
      }
  }
  EXPECT_GT(swept, 300);
  std::string all;
  for (const std::string &line : missing) all += line + "\n";
  EXPECT_TRUE(missing.empty()) << "calls of the headers taking a handle with no row:\n" << all;
  all.clear();
  for (const std::string &line : failed) all += line + "\n";
  EXPECT_TRUE(failed.empty()) << failed.size() << " not refused (3), or ended (128 + signal):\n"
                              << all;
}

} // namespace
