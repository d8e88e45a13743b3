// A kernel brought up by the full start, with every diagnostic recorded
// from the very first (the start's own included).
#pragma once

#include "support/kernel_fixture.h"

namespace cvtest {

class FullStartTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the kernel, installs the recorder, runs the full start.
  CtStatus full_start();
  CtStatus start_status = 0;
};

// Sets or clears an environment variable for the length of a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const char *value);
  ~ScopedEnv();

 private:
  std::string name_, old_;
  bool had_;
};

} // namespace cvtest
