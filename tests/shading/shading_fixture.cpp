/*
 * Keeps one process-wide list of diagnostics and brings the shading system up and down around each
 * test. SetUp installs a callback that appends every posted diagnostic to that list, and tests
 * read it back through diags() or shader_numbers(). The small CtData builders at the end wrap
 * plain values as shader arguments.
 */
#include "shading_fixture.h"

#include <cstdlib>
#include "support/test_paths.h"

namespace shtest {

static std::vector<Diag> g_diags;

std::vector<Diag> &diags() { return g_diags; }

std::vector<CtInt32> shader_numbers() {
  std::vector<CtInt32> out;
  for (const Diag &d : g_diags)
    if (d.module == CV_MODULE_SHADER) out.push_back(d.number);
  return out;
}

// Runs as the kernel's diagnostic callback. args and strings grow together, so strings[k] belongs
// to args[k]; a non-string or null argument gives "".
static CtStatus record(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                       CtData *args) {
  Diag d{status, number, module, {}, {}};
  for (CtInt32 k = 0; k < count; k++) {
    d.args.push_back(args[k]);
    d.strings.push_back(args[k].type == CV_TYPE_STRING && args[k].value.str ? args[k].value.str
                                                                             : "");
  }
  g_diags.push_back(d);
  return 0;
}

std::string tmp_path(const std::string &name) {
  return cvtest::test_tmp_dir() + "/" + name;
}

void ShadingTest::SetUp() {
  // These stores outlive a test, so results of the previous one would otherwise show up here.
  g_diags.clear();
  calls().clear();
  bend_seen().clear();
  probe_counts() = ProbeCounts();
  probe_transparency() = ProbeTransparency();
  // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs.
  ASSERT_EQ(ss_system_open(), 0u);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record), 0u);
  ASSERT_EQ(ss_module_register(mm_module_query), 0u);
  ASSERT_EQ(ss_module_register(id_module_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  ASSERT_EQ(ss_module_register(pg_module_query), 0u);
  ASSERT_EQ(ss_module_register(pi_module_query), 0u);
  ASSERT_EQ(ss_module_register(xf_module_query), 0u);
  ASSERT_EQ(ss_module_register(vc_module_query), 0u);
  ASSERT_EQ(ss_module_register(si_module_query), 0u);
  ASSERT_EQ(ss_module_register(st_module_query), 0u);
  ASSERT_EQ(ss_module_register(ba_module_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  cvh_alpha_plain_transparency();
  register_probe_shaders();
  register_reader();
  // Drops whatever start-up and registration posted, so a test sees only its own diagnostics.
  g_diags.clear();
}

void ShadingTest::TearDown() { ss_system_close(); }

CtData float_data(CtFloat v) {
  CtData d;
  CvDataSetFloat(&d, v);
  return d;
}
CtData double_data(CtDouble v) {
  CtData d;
  CvDataSetDouble(&d, v);
  return d;
}
CtData colour_data(CtFloat r, CtFloat g, CtFloat b) {
  CtData d;
  CtColour c = {r, g, b};
  CvDataSetColour(&d, &c);
  return d;
}
CtData string_data(const char *s) {
  CtData d;
  CvDataSetString(&d, s);
  return d;
}
CtData pointer_data(void *p) {
  CtData d;
  CvDataSetGenericPtr(&d, p);
  return d;
}
CtData int_data(CtInt32 v) {
  CtData d;
  CvDataSetInt32(&d, v);
  return d;
}
CtData bool_data(CtBoolean v) {
  CtData d;
  CvDataSetBoolean(&d, v);
  return d;
}

} // namespace shtest
