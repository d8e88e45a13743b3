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
    start_modules({pg_module_query, pi_module_query, go_module_query});
    install_recorder();
    clear_log();
  }
};

} // namespace cvtest
