// A kernel with the geometry and geometric-operations modules started and
// the diagnostics recorder installed.
#pragma once

#include "go_vars.h"
#include "support/kernel_fixture.h"

namespace cvtest {

class GeopsTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    ASSERT_EQ(ss_module_register(pg_module_query), 0u);
    ASSERT_EQ(ss_module_register(pi_module_query), 0u);
    ASSERT_EQ(ss_module_register(go_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    install_recorder();
    clear_log();
  }
};

} // namespace cvtest
