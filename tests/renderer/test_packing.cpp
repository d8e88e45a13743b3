// Pixel packing into the draw regions' formats, worked by hand: each
// channel trunc(c x max) in its place, alpha on top when the output has
// alpha, 16-bit pixels dithered by at most 1/80 unless exact.
#include <cstring>

#include "front_fixture.h"

using namespace fronttest;

namespace {

struct Packed {
  CtNat32 value;
  std::vector<CtNat8> bytes;
};

Packed pack(TQ3XDevicePixelType type, CtNat32 pixel_size, bool alpha, std::vector<float> c,
            TQ3Endian order = kQ3EndianLittle) {
  Q3ImageOutput out = {};
  out.wants_alpha = alpha;
  out.clear_colour[0] = out.clear_colour[1] = out.clear_colour[2] = -1; // never equal
  Q3PixelFormat format = {};
  q3_pixel_format_set(&format, type);
  float colour[4] = {c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f};
  Packed p;
  p.value = q3_pixel_pack(&out, &format, pixel_size, colour);
  p.bytes.assign(4, 0xAB);
  q3_pixel_store(p.bytes.data(), 4, pixel_size, order, 0, 0, p.value);
  return p;
}

} // namespace

TEST_F(FrontTest, ColoursPackIntoEveryFormat) {
  struct Case {
    const char *what;
    TQ3XDevicePixelType type;
    CtNat32 size;
    bool alpha;
    std::vector<float> colour;
    CtNat32 value;
  };
  const Case cases[] = {
      {"RGB24", kQ3XDevicePixelTypeRGB24, 24, false, {1, 0.5f, 0}, 0xFF7F00},
      {"RGB16 white", kQ3XDevicePixelTypeRGB16, 16, false, {1, 1, 1}, 0x7FFF},
      {"ARGB16 white, alpha", kQ3XDevicePixelTypeARGB16, 16, true, {1, 1, 1, 1}, 0xFFFF},
      {"565 white", kQ3XDevicePixelTypeRGB16_565, 16, false, {1, 1, 1}, 0xFFFF},
      {"565 green", kQ3XDevicePixelTypeRGB16_565, 16, false, {0, 1, 0}, 0x07E0},
      {"ARGB32 red", kQ3XDevicePixelTypeARGB32, 32, true, {1, 0, 0, 1}, 0xFFFF0000},
      {"ARGB32 half", kQ3XDevicePixelTypeARGB32, 32, true, {0.5f, 0.5f, 0.5f, 0.5f}, 0x7F7F7F7F},
      {"RGB32 no alpha", kQ3XDevicePixelTypeRGB32, 32, false, {0, 0, 1, 1}, 0x0000FF},
      {"8-bit", kQ3XDevicePixelTypeRGB32, 8, false, {1, 1, 1}, 0},
  };
  for (const Case &c : cases) {
    q3_pixel_cache_reset();
    EXPECT_EQ(pack(c.type, c.size, c.alpha, c.colour).value, c.value) << c.what;
  }
  // The bytes of a 24-bit pixel: low byte first in little-endian regions.
  q3_pixel_cache_reset();
  Packed little = pack(kQ3XDevicePixelTypeRGB24, 24, false, {1, 0.5f, 0});
  EXPECT_EQ(little.bytes, (std::vector<CtNat8>{0x00, 0x7F, 0xFF, 0xAB}));
  q3_pixel_cache_reset();
  Packed big = pack(kQ3XDevicePixelTypeRGB24, 24, false, {1, 0.5f, 0}, kQ3EndianBig);
  EXPECT_EQ(big.bytes, (std::vector<CtNat8>{0xFF, 0x7F, 0x00, 0xAB}));
}

TEST_F(FrontTest, SixteenBitDitherStaysWithinOneStep) {
  // 0.51 x 31 = 15.81 is not exact: each channel moves by less than 1/80
  // (0.3875 of a step), so the packed channel is 15 or 16 and never further.
  bool saw[2] = {false, false};
  for (int k = 0; k < 200; k++) {
    Packed p = pack(kQ3XDevicePixelTypeRGB16, 16, false, {0.51f, 0.51f, 0.51f});
    for (int shift : {10, 5, 0}) {
      CtNat32 channel = (p.value >> shift) & 31;
      ASSERT_TRUE(channel == 15 || channel == 16) << channel;
      saw[channel - 15] = true;
    }
  }
  EXPECT_TRUE(saw[0] && saw[1]); // it does dither
}

TEST_F(FrontTest, TheCachedColourBelongsToOneFormat) {
  // The same colour packed for a 5-6-5 region after an ARGB32 one packs
  // anew instead of reusing the 32-bit value.
  q3_pixel_cache_reset();
  EXPECT_EQ(pack(kQ3XDevicePixelTypeRGB32, 32, false, {1, 1, 1}).value, 0xFFFFFFu);
  Q3ImageOutput out = {};
  out.clear_colour[0] = out.clear_colour[1] = out.clear_colour[2] = -1;
  Q3PixelFormat format = {};
  format.pixel_type = kQ3XDevicePixelTypeRGB32;
  q3_pixel_format_set(&format, kQ3XDevicePixelTypeRGB16_565);
  float white[4] = {1, 1, 1, 1};
  EXPECT_EQ(q3_pixel_pack(&out, &format, 16, white), 0xFFFFu);
}
