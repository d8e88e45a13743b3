// Comparisons shared by the path and text tests.
#pragma once

#include <gtest/gtest.h>

// x, y and z of a point or vector, each within tol.
#define EXPECT_XYZ(v, X, Y, Z, tol) \
  do {                              \
    EXPECT_NEAR((v).x, (X), (tol)); \
    EXPECT_NEAR((v).y, (Y), (tol)); \
    EXPECT_NEAR((v).z, (Z), (tol)); \
  } while (0)
