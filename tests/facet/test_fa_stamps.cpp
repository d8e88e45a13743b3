// The build times the surface and faceting modules answer, as the module
// manager's information listing shows them: each module its own stamp.
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "cv.h"
#include "cv_facet.h"
#include "cv_geops.h"
#include "cv_implicit.h"
#include "cv_patch.h"
#include "cv_surface.h"
#include "support/kernel_fixture.h"

namespace {

using cvtest::log;

// Runs the listing with the calendar text in UTC; the previous zone comes
// back afterwards.
class ModuleStamps : public cvtest::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    const char *zone = std::getenv("TZ");
    had_zone_ = zone != nullptr;
    if (zone) zone_ = zone;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (had_zone_)
      setenv("TZ", zone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    KernelTest::TearDown();
  }
  bool had_zone_ = false;
  std::string zone_;
};

TEST_F(ModuleStamps, TheInformationListingShowsEachModulesOwnBuildTime) {
  start_kernel();
  start_modules({pg_module_query, go_module_query, sf_module_query, im_module_query,
                 pt_module_query, fa_module_query});
  cvtest::install_recorder();
  ASSERT_EQ(CvExecute(CV_EXECUTE_MODULE_INFO), 0u);
  std::map<std::string, std::string> shown;
  for (const cvtest::Posted &p : log().diagnostics)
    if (p.number == 392 && p.strings.size() == 6) shown[p.strings[0]] = p.strings[4];
  // The stamps as calendar text, worked out by hand from seconds since
  // 1970 (0x31ed5c45 = 837639237 = 9694 days + 77637 s; day 9694 is
  // 1996-07-17, a Wednesday).
  const std::map<std::string, std::string> expected = {
      {"cvgeops", "Wed Jul 17 21:35:20 1996"}, {"cvsurf", "Wed Jul 17 21:40:23 1996"},
      {"cvimp", "Wed Jul 17 21:36:02 1996"},   {"cvpatch", "Wed Jul 17 21:37:18 1996"},
      {"cvfacet", "Wed Jul 17 21:33:57 1996"},
  };
  for (const auto &[name, text] : expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(shown.count(name));
    EXPECT_EQ(shown[name], text);
  }
  // The stamps themselves, as the manager reads them.
  const struct {
    CtEntryQuery query;
    CtNat32 stamp;
  } answers[] = {{go_module_query, 0x31ed5c98u},
                 {sf_module_query, 0x31ed5dc7u},
                 {im_module_query, 0x31ed5cc2u},
                 {pt_module_query, 0x31ed5d0eu},
                 {fa_module_query, 0x31ed5c45u}};
  for (const auto &a : answers) {
    CtData d;
    ASSERT_EQ(a.query(CV_QUERY_BUILD_TIME, &d), 0u);
    EXPECT_EQ(CvDataGetType(&d), CV_TYPE_NAT32);
    EXPECT_EQ(CvDataGetNat32(&d), a.stamp);
  }
}

} // namespace
