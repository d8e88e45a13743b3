// Every control of the kernel that takes a number, a colour, a point or a
// vector, given NaN, +inf or -inf in each of its parts: CvControlSet
// refuses it with 555 and a warning, and the control keeps its value.
// Driven by the interpreter's registered control names and the type each
// control answers, so a control added later is in the table too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cv.h"
#include "interp/ci_vars.h"
#include "tools/full_start_fixture.h"

namespace {

using cvtest::FullStartTest;

void constants(const CiTreeNode *node, std::vector<const CiConstant *> &out) {
  for (; node; node = node->right) {
    constants(node->left, out);
    if (node->payload) out.push_back(static_cast<const CiConstant *>(node->payload));
  }
}

// How many floats and doubles a value of the type holds in the record.
int float_parts(CtDataType type, bool *doubles) {
  *doubles = false;
  switch (type) {
  case CV_TYPE_FLOAT: return 1;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT: return 3;
  case CV_TYPE_HPOINT: return 4;
  case CV_TYPE_BOUNDS: return 6;
  case CV_TYPE_DOUBLE: *doubles = true; return 1;
  case CV_TYPE_DOUBLE_POINT:
  case CV_TYPE_DOUBLE_VECTOR: *doubles = true; return 3;
  default: return 0;
  }
}

TEST_F(FullStartTest, EveryFloatControlRefusesNaNAndInfinities) {
  ASSERT_EQ(full_start(), 0u);
  ASSERT_NE(ci_state, nullptr);
  std::vector<const CiConstant *> all;
  constants(ci_state->const_tree, all);
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  std::set<std::string> swept;
  std::vector<std::string> failed;
  for (const CiConstant *c : all) {
    if (!c->type || strcmp(c->type->name, "CtControl") != 0) continue;
    const CtControl id = (CtControl)c->value;
    CtData before;
    if (CvControlGet(id, &before) != 0) continue; /* a control no module answers now */
    bool doubles = false;
    const int parts = float_parts(before.type, &doubles);
    if (parts == 0) continue;
    swept.insert(c->name);
    for (int part = 0; part < parts; part++)
      for (double x : bad) {
        CtData value = before;
        if (doubles)
          value.value.doubles[part] = x;
        else
          value.value.floats[part] = (float)x;
        cvtest::clear_log();
        const CtStatus status = CvControlSet(id, &value);
        int said = 0;
        for (const cvtest::Posted &p : cvtest::log().diagnostics) said += p.number == 555;
        CtData after;
        CvDataSetNull(&after);
        CvControlGet(id, &after);
        const size_t bytes = parts * (doubles ? sizeof(CtDouble) : sizeof(CtFloat));
        const bool kept = memcmp(&after.value, &before.value, bytes) == 0;
        if (status != CV_STATUS_WARNING_ARGUMENT || said != 1 || !kept)
          failed.push_back(std::string(c->name) + " part " + std::to_string(part) + " = " +
                           std::to_string(x) + ": status " + std::to_string(status) +
                           (said == 1 ? "" : ", 555 not said once") + (kept ? "" : ", changed"));
      }
  }
  for (const char *named :
       {"CV_CONTROL_PLANE_TOL", "CV_CONTROL_DRIVER_DITHER_AMP", "CV_CONTROL_HIDDEN_DEPTH_TOL",
        "CV_CONTROL_RADIOS_MESH_CUTOFF", "CV_CONTROL_RADIOS_MESH_ACCURACY",
        "CV_CONTROL_RADIOS_MIN_AREA", "CV_CONTROL_RADIOS_CONVERGE"})
    EXPECT_TRUE(swept.count(named)) << named << " is not swept";
  EXPECT_GE(swept.size(), 12u);
  std::string lines;
  for (const std::string &line : failed) lines += line + "\n";
  EXPECT_TRUE(failed.empty()) << failed.size() << " taken:\n" << lines;
}

} // namespace
