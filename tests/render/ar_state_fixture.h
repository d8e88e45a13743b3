// A fixture that gives the A-buffer's stand-alone parts (mask table,
// polygon masks, fragment lists) their module state without starting the
// kernel, with the 8 x 4 table the renderer builds.
#pragma once

#include <gtest/gtest.h>

#include "ar_frag.h"
#include "ar_masks.h"
#include "ar_pmask.h"
#include "ar_vars.h"

class ArStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(ar_state_alloc(), nullptr);
    ASSERT_EQ(ar_masks_build(8, 4, 8, 4), 0u);
  }
  void TearDown() override {
    ar_masks_free();
    ar_state_free();
  }
};

// Position index of the quantised point (xi / 8, yi / 4) of the table.
inline CtInt32 pos(CtInt32 xi, CtInt32 yi) { return yi * 9 + xi; }
