// A started kernel for the transform, view and expansion tests: the memory
// manager, the image driver module, the view, geometry, transform and
// polygon modules (in the renderer front end's order), with a recorder of
// every posted diagnostic.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "cv.h"

namespace xvtest {

struct Posted {
  CtStatus status;
  CtInt32 number;
  CtInt32 module;
  std::vector<CtData> args;
};

class KernelFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Diagnostics posted since the kernel started (or since clear_posted).
  static std::vector<Posted> &posted();
  static void clear_posted();
  static std::vector<CtInt32> posted_numbers();
};

// Element (row, column) of a row-major matrix.
inline double &at(CtMatrix m, int row, int column) { return m[4 * row + column]; }

}  // namespace xvtest
