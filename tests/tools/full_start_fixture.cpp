#include "full_start_fixture.h"

#include <cstdlib>

namespace cvtest {

void FullStartTest::SetUp() {
  ss_system_close();
  clear_log();
}

void FullStartTest::TearDown() { in_kernel_stop(); }

CtStatus FullStartTest::full_start() {
  EXPECT_EQ(ss_system_open(), 0u);
  install_recorder();
  start_status = in_kernel_start();
  return start_status;
}

ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name) {
  const char *old = getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

} // namespace cvtest
