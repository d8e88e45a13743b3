// The kernel's full start and stop, and the application hooks.
#include <cstdio>
#include <string>
#include <vector>

#include "full_start_fixture.h"
#include "in_start.h"
#include "mm_alloc.h"

namespace {

using cvtest::FullStartTest;
using cvtest::ScopedEnv;

std::vector<std::string> started_names() {
  std::vector<CtNat32> ids(CvModuleGetList(nullptr, 0));
  CvModuleGetList(ids.data(), (CtNat32)ids.size());
  std::vector<std::string> names;
  for (CtNat32 id : ids) names.push_back(CvModuleGetName(id));
  return names;
}

TEST_F(FullStartTest, StartsTheBuiltModulesInTheFullOrder) {
  const std::vector<std::string> order = {
      "cvdriver", "cvdrvwin", "cvview",   "cvgeom",  "cvxform",  "cvpoly",
      "cvshader", "cvrenray", "cvrenwir", "cvshstd", "cvshadv",  "cvshrad",
      "cvrenstd", "cvrenadv", "cvinterp", "cvgeops", "cvrenhid", "cvdrvcvi",
      "cvdrvbmp", "cvdrvtga", "cvdrvtif", "cvdrvps", "cvdrvdum", "cvcompat",
      "cvharn",   "cvsurf",   "cvfacet",  "cvimp",   "cvpatch",  "cvradios",
      "cvnc",     "cvselect", "cvtree",   "cvrt",    "cvmultip", "cvgeoout"};
  CtNat32 count = 0;
  const InModule *table = in_start_modules(&count);
  ASSERT_EQ(count, order.size());
  std::vector<std::string> expected = {"cvsystem", "cvmemman"};
  for (CtNat32 k = 0; k < count; k++) {
    EXPECT_EQ(table[k].name, order[k]);
    if (table[k].query) expected.push_back(table[k].name);
  }
  ASSERT_EQ(full_start(), 0u);
  EXPECT_EQ(started_names(), expected);
  CtNat32 registrations = 0;
  in_start_registrations(&registrations);
  EXPECT_EQ(registrations, 33u);
}

// The diagnostics of one posted notice, as the kernel formats them.
std::string formatted_notice() {
  std::string path = cvtest::tmp_path("full_start_notice.txt");
  FILE *f = fopen(path.c_str(), "w");
  CtData value;
  CvDataSetGenericPtr(&value, f);
  EXPECT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value), 0u);
  CvModuleIsInitialised(18, CV_TRUE); // no module has id 18: debug 481 with "?" and the id
  CvDataSetGenericPtr(&value, nullptr);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value);
  fclose(f);
  return cvtest::read_file(path);
}

TEST_F(FullStartTest, MessagesFileFromCvDirGivesTexts) {
  ASSERT_NE(getenv("CV_DIR"), nullptr);
  ASSERT_EQ(full_start(), 0u);
  CtData value;
  ASSERT_EQ(CvControlGet(CV_CONTROL_MESSAGES_FILE, &value), 0u);
  EXPECT_NE(value.value.ptr, nullptr);
  std::string text = formatted_notice();
  EXPECT_EQ(text.find("diagnostic code"), std::string::npos) << text;
  EXPECT_NE(text.find("0481"), std::string::npos) << text;
}

TEST_F(FullStartTest, WithoutCvDirDiagnosticsAreNumeric) {
  ScopedEnv dir("CV_DIR", nullptr);
  ASSERT_EQ(full_start(), 0u);
  EXPECT_NE(formatted_notice().find("diagnostic code 481"), std::string::npos);
}

TEST_F(FullStartTest, MissingMessagesFileIsReportedAndNotUsed) {
  ScopedEnv dir("CV_DIR", cvtest::tmp_path("no-such-folder").c_str());
  ASSERT_EQ(full_start(), 0u);
  EXPECT_EQ(cvtest::numbers().front(), 362);
  CtData value;
  ASSERT_EQ(CvControlGet(CV_CONTROL_MESSAGES_FILE, &value), 0u);
  EXPECT_EQ(value.value.ptr, nullptr);
}

TEST_F(FullStartTest, DebugLevelFromTheEnvironmentStillReadsZero) {
  ScopedEnv debug("CV_DEBUG", "3");
  ASSERT_EQ(full_start(), 0u);
  CtData value;
  ASSERT_EQ(CvControlGet(CV_CONTROL_DEBUG, &value), 0u);
  EXPECT_EQ(CvDataGetNat32(&value), 0u);
}

TEST_F(FullStartTest, RepeatedStartsAndStopsLeakNothing) {
  ASSERT_EQ(in_kernel_start(), 0u);
  ASSERT_EQ(in_kernel_stop(), 0u);
  size_t before = mm_blocks_in_use();
  for (int k = 0; k < 100; k++) {
    ASSERT_EQ(in_kernel_start(), 0u);
    ASSERT_EQ(in_kernel_stop(), 0u);
  }
  EXPECT_EQ(mm_blocks_in_use(), before);
  EXPECT_EQ(before, 0u);
}

TEST_F(FullStartTest, StopAfterTheShortStartClosesNoStream) {
  ASSERT_EQ(ss_system_open(), 0u);
  ASSERT_EQ(ss_module_register(mm_module_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  EXPECT_EQ(in_kernel_stop(), 0u);
  EXPECT_EQ(CvModuleGetList(nullptr, 0), 0u);
}

CtInt32 g_pairs = 0;
void count_pair(CtInt32 a, CtInt32 b) { g_pairs += a + b; }
CtInt32 stop_now(void) { return 1; }

TEST(ApplicationHooks, SuppliedQueryCarriesOnAndOneSetterInstalls) {
  CtApplicationHooks hooks;
  ASSERT_EQ(CvApplicationHooksGet(&hooks), 0u);
  EXPECT_EQ(hooks.query(), 0);
  hooks.write_block(1, 0, 0, 4, 4, 1, 0); // the supplied ones do nothing
  hooks.draw_line(0, 0, 1, 1, 1);
  hooks.flush(1);
  for (CtApplHook h : hooks.spare) h();

  CtApplicationHooks mine = {};
  mine.pair = count_pair;
  mine.query = stop_now;
  ASSERT_EQ(CvApplicationHooksSet(&mine), 0u);
  ASSERT_EQ(CvApplicationHooksGet(&hooks), 0u);
  EXPECT_EQ(hooks.query(), 1);
  hooks.pair(2, 3);
  EXPECT_EQ(g_pairs, 5);
  EXPECT_NE(hooks.draw_line, nullptr); // unset members keep the supplied hook
  ASSERT_EQ(CvApplicationHooksSet(nullptr), 0u);
  ASSERT_EQ(CvApplicationHooksGet(&hooks), 0u);
  EXPECT_EQ(hooks.query(), 0);
}

} // namespace
