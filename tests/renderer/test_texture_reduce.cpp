// Pixmaps larger than a kernel texture takes: the size they are reduced to
// (aspect kept) and the area average each reduced pixel takes, worked out
// by hand.
#include <gtest/gtest.h>

#include <vector>

#include "q3_front.h"

namespace {

TEST(TextureReduce, TheLongerSideBecomesTheLargestAndTheAspectIsKept) {
  struct Case {
    CtNat32 width, height, fit_width, fit_height;
  } cases[] = {
      {2048, 64, 2048, 64},                         // fits: unchanged
      {2049, 64, 2048, 64},                         // 64 * 2048 / 2049 = 63.97
      {64, 2049, 64, 2048},                         //
      {5000, 5000, 2048, 2048}, {4100, 6, 2048, 3}, // 6 * 2048 / 4100 = 2.997
      {100000, 1, 2048, 1},                         // never below one pixel
      {3000, 1000, 2048, 683},                      // 682.67
  };
  for (const Case &c : cases) {
    CtNat32 w = 0, h = 0;
    q3_texture_fit(c.width, c.height, 2048, &w, &h);
    EXPECT_EQ(w, c.fit_width) << c.width << " x " << c.height;
    EXPECT_EQ(h, c.fit_height) << c.width << " x " << c.height;
  }
}

// Five pixels into two: each reduced pixel covers two and a half source
// pixels, the middle one half in each. Two rows into one average the rows.
TEST(TextureReduce, EachPixelIsTheAverageOfTheAreaItCovers) {
  const CtNat32 row0[5] = {0xFF000000u | 100u << 16, 0xFF000000u | 200u << 16,
                           0xFF000000u | 50u << 16 | 10u, 0xFF000000u | 0u, 0x00000000u | 250u};
  const CtNat32 row1[5] = {0xFF000000u | 100u << 16, 0xFF000000u | 200u << 16,
                           0xFF000000u | 50u << 16 | 10u, 0xFF000000u | 0u | 40u << 8,
                           0xFF000000u | 250u};
  std::vector<unsigned char> pixels(2 * 24, 0); // rows of 24 bytes: 4 bytes of padding
  memcpy(pixels.data(), row0, sizeof row0);
  memcpy(pixels.data() + 24, row1, sizeof row1);
  CtNat32 *out = q3_texture_reduce(pixels.data(), 5, 2, 24, 2, 1);
  ASSERT_NE(out, nullptr);
  // Red: (100 + 200 + 0.5 * 50) / 2.5 = 130; (0.5 * 50 + 0 + 0) / 2.5 = 10.
  // Green: (0.5 * 0 + (0 + 40) / 2 + 0) / 2.5 = 8 on the right.
  // Blue: (0.5 * 10) / 2.5 = 2; (0.5 * 10 + 250) / 2.5 = 102.
  EXPECT_EQ(out[0], 0xFF000000u | 130u << 16 | 0u << 8 | 2u);
  EXPECT_EQ(out[1], 0xFF000000u | 10u << 16 | 8u << 8 | 102u);
  free(out);
}

// An exact halving averages each 2 x 2 block; a uniform picture stays
// uniform at any ratio.
TEST(TextureReduce, HalvingAveragesBlocksAndAUniformPictureStaysUniform) {
  const CtNat32 width = 6, height = 4;
  std::vector<CtNat32> words(width * height);
  for (CtNat32 y = 0; y < height; y++)
    for (CtNat32 x = 0; x < width; x++) words[y * width + x] = (x + 10 * y) << 16;
  CtNat32 *half = q3_texture_reduce(reinterpret_cast<unsigned char *>(words.data()), width, height,
                                    width * 4, 3, 2);
  ASSERT_NE(half, nullptr);
  for (CtNat32 y = 0; y < 2; y++)
    for (CtNat32 x = 0; x < 3; x++) {
      // (2x + 20y) + (2x + 1 + 20y) + (2x + 20y + 10) + (2x + 1 + 20y + 10), over 4
      const double mean = 2.0 * x + 20.0 * y + 5.5;
      const CtNat32 red = (half[y * 3 + x] >> 16) & 0xFF;
      EXPECT_NEAR(red, mean, 0.5) << x << ", " << y;
    }
  free(half);

  std::vector<CtNat32> grey(7 * 5, 0xFF808080u);
  CtNat32 *fit =
      q3_texture_reduce(reinterpret_cast<unsigned char *>(grey.data()), 7, 5, 7 * 4, 3, 2);
  ASSERT_NE(fit, nullptr);
  for (int k = 0; k < 6; k++) EXPECT_EQ(fit[k], 0xFF808080u) << k;
  free(fit);
}

} // namespace
