/*
 * Gives each test a freshly opened kernel and gathers the diagnostics it posts in one static
 * vector. Set-up registers the modules, installs the recorder and only then initialises them; it
 * empties the vector last, so messages from start-up do not reach the test.
 */
#include "xv_fixture.h"

#include "cv_view.h"

namespace xvtest {

static std::vector<Posted> g_posted;

static CtStatus record(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                       CtData *args) {
  // The arguments are copied, so a test can read them after the posting call has returned.
  g_posted.push_back({status, number, module, std::vector<CtData>(args, args + count)});
  return 0;
}

std::vector<Posted> &KernelFixture::posted() { return g_posted; }
void KernelFixture::clear_posted() { g_posted.clear(); }
std::vector<CtInt32> KernelFixture::posted_numbers() {
  std::vector<CtInt32> out;
  for (const Posted &p : g_posted) out.push_back(p.number);
  return out;
}

void KernelFixture::SetUp() {
  ss_system_close();
  ASSERT_EQ(ss_system_open(), 0u);
  ASSERT_EQ(ss_module_register(mm_module_query), 0u);
  ASSERT_EQ(ss_module_register(id_module_query), 0u);
  // The renderer front end's order: view, geometry, transforms, polygons.
  ASSERT_EQ(ss_module_register(vc_module_query), 0u);
  ASSERT_EQ(ss_module_register(pg_module_query), 0u);
  ASSERT_EQ(ss_module_register(xf_module_query), 0u);
  ASSERT_EQ(ss_module_register(pi_module_query), 0u);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  g_posted.clear();
}

void KernelFixture::TearDown() {
  ss_system_close();
  g_posted.clear();
}

}  // namespace xvtest
