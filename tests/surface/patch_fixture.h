// A kernel with the geometry, surface and patch modules started, and the
// patch primitives a test makes destroyed after it.
#pragma once

#include <vector>

#include "core/mm_alloc.h"
#include "cv_patch.h"
#include "pt_vars.h"
#include "sf_props.h"
#include "sf_vars.h"
#include "support/kernel_fixture.h"

namespace cvtest {

class PatchTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    start_modules({pg_module_query, sf_module_query, pt_module_query});
  }
  void TearDown() override {
    mm_fail_after(-1);
    for (CtPrim p : made) CvPrimitiveDestroy(p);
    KernelTest::TearDown();
  }
  CtPrim keep(CtPrim p) {
    if (p) made.push_back(p);
    return p;
  }
  template <typename T>
  static T *instance(CtPrim p) {
    CtPointer data = nullptr;
    sf_read(p, CV_PROP_PRIM_SURF_DATA, &data);
    return static_cast<T *>(data);
  }
  static CtSurfClass surface_class(CtPrim p) {
    CtSurfClass cls = nullptr;
    sf_read(p, CV_PROP_PRIM_SURF_CLASS, &cls);
    return cls;
  }
  // The surface's point and derivatives through its class callbacks.
  static void derivs(CtPrim p, double u, double v, CtDouble pt[3], CtDouble du[3] = nullptr,
                     CtDouble dv[3] = nullptr) {
    CtDouble a[3], b[3];
    const CtDouble uv[2] = {u, v};
    auto fn = (CtSurfDerivs1Func)surface_class(p)->slot[CV_SURF_CLASS_FUNC_DERIVS1];
    fn(instance<void>(p), uv, pt, du ? du : a, dv ? dv : b);
  }
  // Heap blocks in use once the pools and caches have let theirs go.
  static size_t purged_blocks() {
    CvSystemPurge();
    return mm_blocks_in_use();
  }
  // The primitive layer keeps a block after its first primitive: make and
  // destroy one before counting.
  static void warm_up() {
    const CtDouble pts[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    CvPrimitiveDestroy(CvPrimitiveCreateBiLinearPatch(CV_FALSE, pts));
  }
  static CtSurfFlag flags(CtPrim p) { return CvPrimitiveGetSurfaceFlags(p, 0xffffffffu); }
  std::vector<CtPrim> made;
};

} // namespace cvtest
