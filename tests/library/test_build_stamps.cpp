// Each module that carries a build stamp of its own answers it to the build
// time query, as the module information listing shows it: none answers the
// kernel's common build time in its place.
#include <gtest/gtest.h>

#include "cv.h"

namespace {

TEST(BuildStamps, EveryModuleAnswersItsOwnStamp) {
  const struct {
    const char *module;
    CtEntryQuery query;
    CtNat32 stamp;
  } cases[] = {
      {"cvpoly", pi_module_query, 0x31ed5d1fu},   {"cvxform", xf_module_query, 0x31ed5df9u},
      {"cvrenstd", sr_module_query, 0x31eded25u}, {"cvrenadv", ar_module_query, 0x31ed5d66u},
      {"cvdrvdum", dd_module_query, 0x31ed5bf5u}, {"cvdrvtif", tf_module_query, 0x31ed5c20u},
      {"cvdrvtga", tg_module_query, 0x31ed5c15u}, {"cvdrvbmp", bm_module_query, 0x31ed5c09u},
      {"cvdrvcvi", ci_module_query, 0x31ed5bfeu}, {"cvdrvps", ps_module_query, 0x31ed5c2bu},
      {"cvdrvwin", wn_module_query, 0x31ed5c36u}, {"cvsurf", sf_module_query, 0x31ed5dc7u},
      {"cvgeops", go_module_query, 0x31ed5c98u},  {"cvimp", im_module_query, 0x31ed5cc2u},
      {"cvpatch", pt_module_query, 0x31ed5d0eu},  {"cvtree", tr_module_query, 0x31ed5dd9u},
      {"cvfacet", fa_module_query, 0x31ed5c45u},  {"cvradios", rp_module_query, 0x31ed5d2au},
      {"cvshrad", rs_module_query, 0x31ed5e3fu},  {"cvharn", ha_module_query, 0x31ed5cb2u},
      {"cvcompat", co_module_query, 0x31ed5bc6u},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.module);
    CtData name;
    ASSERT_EQ(c.query(CV_QUERY_NAME, &name), 0u);
    EXPECT_STREQ(CvDataGetString(&name), c.module);
    CtData when;
    ASSERT_EQ(c.query(CV_QUERY_BUILD_TIME, &when), 0u);
    EXPECT_EQ(CvDataGetType(&when), CV_TYPE_NAT32);
    EXPECT_EQ(CvDataGetNat32(&when), c.stamp);
  }
}

} // namespace
