// A started kernel for the scanline renderer tests: the memory, driver,
// geometry, polygon, transform, view, shading and scanline modules, with
// the current driver's row, image and interrupt slots replaced by a
// recorder, so that tests read back exactly what the renderer wrote.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "cv.h"
#include "cv_render.h"

namespace rtest {

struct Posted {
  CtStatus status;
  CtInt32 number;
  CtInt32 module;
  std::vector<CtData> args;
};

// What the driver slots saw during a frame.
struct Recorded {
  std::map<CtInt32, std::vector<CtNat8>> rows8;     // y -> bytes (columns x 3)
  std::map<CtInt32, std::vector<float>> rows_float; // y -> floats (columns x 3 or 4)
  std::vector<CtInt32> row_order;                   // y of every row call, in order
  std::vector<std::vector<CtInt32>> begins;         // image begin windows
  int ends = 0;
  int checks = 0;          // interrupt checks
  int interrupt_at = -1;   // the check (1-based) that answers non-zero; -1 never
  int columns = 0;         // pixels per recorded row
  int channels = 3;        // floats per pixel of a float row
};

Recorded &recorded();

struct V3 {
  float x, y, z;
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::vector<Posted> &posted();
  // An orthographic view looking down -z at the square [0, w] x [0, h] of
  // the plane z = 0, w x h pixels: world (x, y) lies at pixel (x, h - y).
  static void set_view(int width, int height);
  // A one-sided triangle with a constant-reflectance material of the
  // colour; normals when given (one per vertex).
  static CtPrim triangle(const V3 p[3], CtColour colour, const V3 *normals = nullptr,
                         const char *reflectance = "constant");
  static void set_scene(const std::vector<CtPrim> &prims);
  // Makes the light list of the given lights; the fixture destroys them.
  static void set_lights(const std::vector<CtShader> &lights);
  static CtStatus render(CtExecute id);
  // The recorded 8-bit pixel (x, y).
  static std::vector<CtNat8> pixel8(int x, int y);
  static const float *pixelf(int x, int y);
};

}  // namespace rtest
