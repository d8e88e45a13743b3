// Test support for the shading system: a kernel started with the memory,
// image driver, geometry, polygon and shading modules and both shader
// libraries, a recorder of posted diagnostics, probe shaders registered
// through the compiled shader protocol, and a reader of test image files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cv.h"
#include "si_internal.h"

namespace shtest {

struct Diag {
  CtStatus status;
  CtInt32 number;
  CtInt32 module;
  std::vector<CtData> args;
  std::vector<std::string> strings;
};

std::vector<Diag> &diags();
// The numbers posted by module 5, in order.
std::vector<CtInt32> shader_numbers();

// Calls made by the probe shaders, in order ("colour", "transparency", ...).
std::vector<std::string> &calls();
// Evaluations, parameter recomputations and releases of the probe colour shader.
struct ProbeCounts {
  int evaluate = 0;
  int changed = 0;
  int released = 0;
};
ProbeCounts &probe_counts();
// The alpha and transmission the probe transparency writes.
struct ProbeTransparency {
  CtFloat alpha = 1;
  CtColour To = {0, 0, 0};
};
ProbeTransparency &probe_transparency();
// What the displacements "bend" and "tilt" found at each point they ran:
// the direction of s, ds and the normal ("tilt" records the normal only).
struct BendSeen {
  CtVector dPds;
  CtFloat ds;
  CtVector N;
};
std::vector<BendSeen> &bend_seen();
// Colour the probe colour shader writes regardless of its argument when set.
void register_probe_shaders();

void register_reader();
std::string write_image_file(const std::string &name, CtNat32 w, CtNat32 h,
                             const std::vector<CtNat8> &rgb);
std::string tmp_path(const std::string &name);

class ShadingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static CtShaderGlobals G() { return CvShaderGetGlobals(); }
};

// CtData helpers.
CtData float_data(CtFloat v);
CtData double_data(CtDouble v);
CtData colour_data(CtFloat r, CtFloat g, CtFloat b);
CtData string_data(const char *s);
CtData pointer_data(void *p);
CtData int_data(CtInt32 v);
CtData bool_data(CtBoolean v);

} // namespace shtest
