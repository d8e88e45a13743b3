// A kernel brought up by the full start, with every diagnostic recorded
// from the very first (the start's own included).
#pragma once

#include "support/kernel_fixture.h"

#include <vector>

namespace cvtest {

class FullStartTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the kernel, installs the recorder, runs the full start.
  CtStatus full_start();
  // A current 32 x 24 perspective view from (0, 0, 10) at the origin,
  // clipped at 1 and 30; null when it cannot be made.
  static CtView small_view();
  // The active scene list: one 6 x 6 square on z = 0 about the origin,
  // which fills small_view's middle; null when it cannot be made.
  static CtPref square_scene();
  // A width x height memory image over `pixels` (sized and filled with
  // `fill` here), made the render's target through the memory image
  // driver; null when it cannot be. The caller destroys it.
  static CtImage memory_target(std::vector<CtNat8> &pixels, int width, int height, CtNat8 fill);
  CtStatus start_status = 0;
};

// The full start with the console as the driver and the log cleared: the
// interpreter's command files run against it.
class InterpreterTest : public FullStartTest {
 protected:
  void SetUp() override;
  // Runs the command file at path; answers the interpreter's status and,
  // when printed is given, what the file printed on standard output.
  CtStatus process(const std::string &path, std::string *printed = nullptr);
};

// Every render execute of the fully started kernel, named.
struct RenderExecute {
  const char *name;
  CtExecute id;
};
extern const RenderExecute kRenderExecutes[9];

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
