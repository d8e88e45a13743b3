// The real-time renderer "cvrt" on the window driver's direct output of a
// headless 8-bit palette display with no reserved entries, so that a
// palette index is the renderer's own colour slot: its entry points, the
// colour table and palette ramps, the lookup rows, and the frame-buffer
// bytes of lines and filled triangles worked by hand.
#include "image/window_fixture.h"

#include "image/wn_vars.h"
#include "render/re_vars.h"

#include <win32/win_headless.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

class RealtimeTest : public WindowDriverTest {
 protected:
  // A display of `cells` palette entries (at least 8, so that the window
  // driver's colour cube fits), none reserved, a frame buffer of w x h,
  // and the renderer open on it. Below 8 the renderer is open on 256
  // cells and then told it has `cells`, as a driver with few free cells
  // would answer.
  void open(int cells, CtInt32 w = 16, CtInt32 h = 8) {
    start(8, cells < 8 ? 256 : cells, 0);
    ASSERT_EQ(ss_module_register(&re_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    begin_image(w, h);
    ASSERT_EQ(call<CtRtOpenFunc>(CV_CALL_RT_OPEN)(nullptr), 0u);
    re_state->palette_cells = cells;
  }
  template <class F>
  F call(CtNat32 id) {
    return reinterpret_cast<F>(CvCallBackGet(id));
  }
  CtInt32 add(CtNat8 r, CtNat8 g, CtNat8 b, CtInt32 kind) {
    return call<CtRtAddColourFunc>(CV_CALL_RT_ADD_COLOUR)(r, g, b, kind);
  }
  CtStatus prepare(CtInt32 mode) {
    EXPECT_EQ(call<CtRtConfigureFunc>(CV_CALL_RT_CONFIGURE)(0, mode, 0), 0u);
    return call<CtRtVoidFunc>(CV_CALL_RT_PREPARE)();
  }
  CtImage frame() const { return re_state->frame; }
  CtNat8 byte(int x, int y) const { return frame()->pixels[y * frame()->stride + x]; }
  void fill_frame(CtNat8 v) {
    for (CtInt32 y = 0; y <= re_state->last_row; y++)
      for (CtInt32 x = 0; x <= re_state->last_column; x++)
        frame()->pixels[y * frame()->stride + x] = v;
  }
  CtStatus flat(std::vector<CtInt32> xy, CtInt32 colour, CtInt32 intensity) {
    CtRtFlatRequest r{CtInt32(xy.size() / 2), colour, intensity, 0, xy.data()};
    return call<CtRtFlatFunc>(CV_CALL_RT_FLAT_POLYGON)(&r);
  }
  CtStatus shaded(std::vector<CtInt32> xy, CtInt32 colour, std::vector<CtInt32> in) {
    CtRtShadedRequest r{CtInt32(xy.size() / 2), colour, in.data(), 0, xy.data()};
    return call<CtRtShadedFunc>(CV_CALL_RT_SHADED_POLYGON)(&r);
  }
  // Rows of a picture as letters: `legend` maps a letter to a byte, '.'
  // is the untouched background (the byte `background`).
  void expect_picture(const std::vector<std::string> &rows, const std::string &letters,
                      const std::vector<CtNat8> &bytes, CtNat8 background) {
    for (size_t y = 0; y < rows.size(); y++)
      for (size_t x = 0; x < rows[y].size(); x++) {
        const char c = rows[y][x];
        const CtNat8 want = c == '.' ? background : bytes[letters.find(c)];
        EXPECT_EQ(byte(int(x), int(y)), want) << "at " << x << "," << y;
      }
  }
};

} // namespace

TEST_F(RealtimeTest, EntryPointsAndTheirStatesBeforeAnOpen) {
  start(8, 256, 0);
  ASSERT_EQ(ss_module_register(&re_module_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  CtData answer;
  ASSERT_EQ(re_module_query(CV_QUERY_ID, &answer), 0u);
  EXPECT_EQ(answer.value.n32, 46u);
  EXPECT_EQ(call<CtRtAmbientFunc>(CV_CALL_RT_AMBIENT)(0.5f), 0x12u)
      << "the companion word before an open";
  EXPECT_EQ(call<CtRtFlatFunc>(CV_CALL_RT_FLAT_POLYGON)(nullptr), 2u);
  CtFunction none = reinterpret_cast<CtFunction>(1);
  EXPECT_EQ(CvCallBackGet(0x2e0009u), nullptr);
  EXPECT_EQ(re_module_query(CV_QUERY_CALLBACK, &answer), 0u);
  const auto handler =
      reinterpret_cast<CtStatus (*)(CtInt32, CtNat32, CtFunction *)>(CvDataGetFunc(&answer));
  EXPECT_EQ(handler(0, 0x2e0009u, &none), 258u);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(handler(1, CV_CALL_RT_OPEN, &none), 0x12u) << "entries cannot be replaced";
}

TEST_F(RealtimeTest, OpenTwiceAndOnATrueColourDriver) {
  open(256);
  EXPECT_EQ(call<CtRtOpenFunc>(CV_CALL_RT_OPEN)(nullptr), 0x12u);
  EXPECT_EQ(call<CtRtAmbientFunc>(CV_CALL_RT_AMBIENT)(0.5f), 0u)
      << "the real ambient after the open";
  EXPECT_EQ(call<CtRtAmbientFunc>(CV_CALL_RT_AMBIENT)(1.5f), 0x40000012u);
  EXPECT_EQ(call<CtRtAmbientFunc>(CV_CALL_RT_AMBIENT)(-0.25f), 0x40000012u);
  EXPECT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_CLOSE)(), 0u);
  EXPECT_EQ(call<CtRtAmbientFunc>(CV_CALL_RT_AMBIENT)(0.5f), 0x12u) << "back to the defaults";
  EXPECT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_CLOSE)(), 0x12u) << "not open";
}

TEST_F(RealtimeTest, ColoursAsHueSaturationValueAndGreysAsTheRamp) {
  open(256);
  EXPECT_EQ(add(200, 200, 200, CV_RT_THREE), 0) << "a grey is the grey ramp";
  EXPECT_EQ(re_state->colour_count, 1);
  const CtInt32 red = add(255, 0, 0, CV_RT_RAMP);
  ASSERT_EQ(red, 1);
  EXPECT_FLOAT_EQ(re_state->colours[red].hue, 0.0f);
  EXPECT_FLOAT_EQ(re_state->colours[red].saturation, 1.0f);
  EXPECT_FLOAT_EQ(re_state->colours[red].value, 1.0f);
  const CtInt32 teal =
      call<CtRtAddColourFloatFunc>(CV_CALL_RT_ADD_COLOUR_FLOAT)(0.0f, 0.5f, 0.5f, CV_RT_FIXED);
  EXPECT_EQ(re_state->colours[teal].green, 128) << "trunc(0.5 x 255 + 0.5)";
  EXPECT_NEAR(re_state->colours[teal].hue, 3.0f, 1e-6f);
  EXPECT_EQ(re_state->kind_count[0], 2);
  EXPECT_EQ(re_state->kind_count[2], 1);
}

// 256 cells, grey only: one ramp of 256 levels, its 254 colours in slots 0
// to 253, black in 254 and white in 255.
TEST_F(RealtimeTest, GreyOnlyTakesAllCellsAsOneRamp) {
  open(256);
  ASSERT_EQ(prepare(0), 0u);
  const ReColour &grey = re_state->colours[0];
  EXPECT_EQ(grey.levels, 256);
  EXPECT_EQ(grey.first, 0);
  EXPECT_EQ(grey.last, 253);
  EXPECT_EQ(re_state->black, 254);
  EXPECT_EQ(re_state->white, 255);
  HDC screen = GetDC(nullptr);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, e), 256u);
  ReleaseDC(nullptr, screen);
  const double gamma = 1.5;
  for (int slot : {0, 100, 253}) {
    const int v = int(std::floor(std::pow((slot + 1) / 255.0, 1.0 / gamma) * 255.0 + 0.5));
    EXPECT_EQ(e[slot].peRed, v) << slot;
    EXPECT_EQ(e[slot].peBlue, v) << slot;
  }
  EXPECT_EQ(e[254].peRed, 0);
  EXPECT_EQ(e[255].peGreen, 255);
}

// 64 cells, two ramps and a fixed colour: 61 free cells give the ramps 33
// and 32 levels (31 and 30 colours), then the fixed colour, black, white.
TEST_F(RealtimeTest, FreeCellsAreSharedAmongTheRamps) {
  open(64);
  const CtInt32 red = add(255, 0, 0, CV_RT_RAMP);
  const CtInt32 fixed = add(0, 0, 255, CV_RT_FIXED);
  ASSERT_EQ(prepare(0), 0u);
  const ReColour *c = re_state->colours;
  EXPECT_EQ(c[0].levels, 33);
  EXPECT_EQ(c[red].levels, 32);
  EXPECT_EQ(c[0].first, 0);
  EXPECT_EQ(c[red].first, 31);
  EXPECT_EQ(c[red].last, 60);
  EXPECT_EQ(c[fixed].first, 61);
  EXPECT_EQ(re_state->black, 62);
  EXPECT_EQ(re_state->white, 63);
  // The red ramp keeps its saturation below the top quarter, then pales.
  HDC screen = GetDC(nullptr);
  PALETTEENTRY e[64];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 64, e), 64u);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(e[31].peGreen, 0);
  EXPECT_GT(e[31].peRed, 0);
  EXPECT_GT(e[60].peGreen, 0) << "the brightest red level is paler";
  EXPECT_EQ(e[61].peBlue, 255);
}

// With fewer cells than black and white need, the share of the ramps would
// go negative: prepare is refused and nothing is handed to the driver. (A
// driver answering one free cell stands in for a display too small for the
// window driver to start on.)
TEST_F(RealtimeTest, PrepareRefusedWhenTheCellsCannotHoldBlackAndWhite) {
  open(1);
  EXPECT_EQ(prepare(0), 0x12u);
  EXPECT_FALSE(re_state->prepared);
  EXPECT_EQ(re_state->indices, nullptr);
}

// A 3-level ramp in an index mode: intensities 0-63 black, 64-190 the
// colour, 191-255 white.
TEST_F(RealtimeTest, ThreeLevelRampInAnIndexMode) {
  open(3, 256, 1);
  ASSERT_EQ(prepare(0), 0u);
  const CtNat8 colour = 0, black = 1, white = 2;
  for (CtInt32 j = 0; j < 256; j++) ASSERT_EQ(flat({j, 0, j, 0}, 0, j), 0u);
  for (CtInt32 j = 0; j < 256; j++) {
    const CtNat8 want = j <= 63 ? black : j <= 190 ? colour : white;
    ASSERT_EQ(byte(j, 0), want) << j;
  }
}

// Dithered, a 3-level ramp: intensity 128 is level 1 with dither level 0
// (the colour itself); 191 is level 1 with dither level 7: 7 of 16 pixels
// white.
TEST_F(RealtimeTest, DitheredIntensitiesOfAThreeLevelRamp) {
  open(3, 8, 4);
  ASSERT_EQ(prepare(1), 0u);
  ASSERT_EQ(flat({0, 0, 3, 0, 3, 3, 0, 3}, 0, 128), 0u);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(byte(x, y), 0) << x << "," << y;
  ASSERT_EQ(flat({4, 0, 7, 0, 7, 3, 4, 3}, 0, 191), 0u);
  int white = 0;
  for (int y = 0; y < 4; y++)
    for (int x = 4; x < 8; x++) white += byte(x, y) == 2;
  EXPECT_EQ(white, 7);
  EXPECT_EQ(byte(4, 0), 2) << "(0,0) is the first position set";
  EXPECT_EQ(byte(4, 3), 0) << "(3,0) is never set";
}

TEST_F(RealtimeTest, DitherTableLevels) {
  const int ones[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14};
  for (int level = 0; level < 16; level++) {
    int n = 0;
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) {
        n += re_dither[level][r][c];
        if (level > 0) {
          EXPECT_GE(re_dither[level][r][c], re_dither[level - 1][r][c]) << "levels only add";
        }
      }
    EXPECT_EQ(n, ones[level]) << level;
  }
  EXPECT_EQ(re_dither[1][0][0], 1);
  EXPECT_EQ(re_dither[2][2][2], 1);
  EXPECT_EQ(re_dither[9][3][1], 1);
  EXPECT_EQ(re_dither[15][3][0], 0);
}

// A flat triangle in mode 0: the vertical edge going up writes the right
// side, the diagonal going down the left, the top edge both; the outline
// pass draws the shallow edges again.
TEST_F(RealtimeTest, FlatTriangleBytes) {
  open(16, 10, 8);
  const CtInt32 blue = add(0, 0, 255, CV_RT_FIXED);
  ASSERT_EQ(prepare(0), 0u);
  fill_frame(99);
  ASSERT_EQ(flat({1, 1, 6, 1, 1, 6}, blue, 200), 0u);
  const CtNat8 b = CtNat8(re_state->colours[blue].first);
  expect_picture({"..........", ".bbbbbb...", ".bbbbb....", ".bbbb.....", ".bbb......",
                  ".bb.......", ".b........", ".........."},
                 "b", {b}, 99);
}

// The same triangle dithered at intensity 191 on the 3-level grey ramp:
// every pixel is the dither table's pick at level 7.
TEST_F(RealtimeTest, DitheredTriangleBytes) {
  open(3, 10, 8);
  ASSERT_EQ(prepare(1), 0u);
  fill_frame(99);
  ASSERT_EQ(flat({1, 1, 6, 1, 1, 6}, 0, 191), 0u);
  // Level 7 sets (0,0) (2,2) (0,2) (2,0) (1,1) (3,3) (1,3): W there, C elsewhere.
  expect_picture({"..........", ".WCWCWC...", ".CWCWC....", ".CCWC.....", ".CWC......",
                  ".WC.......", ".C........", ".........."},
                 "CBW", {0, 1, 2}, 99);
}

// A shaded triangle in mode 4 on the 3-level grey ramp: intensity 0 at
// (0,0) and (0,4), 255 at (4,0). The widest span (row 0) runs 0 to 255 in
// four steps of 64, 64, 63, 64 entries: 0, 64, 128, 191, 255; every row
// starts at its left intensity 0 and takes the same steps.
TEST_F(RealtimeTest, ShadedTriangleBytes) {
  open(3, 8, 6);
  ASSERT_EQ(prepare(4), 0u);
  fill_frame(99);
  ASSERT_EQ(shaded({0, 0, 4, 0, 0, 4}, 0, {0, 255, 0}), 0u);
  // 64 is dither level 8 between black and the colour, 191 level 7
  // between the colour and white.
  expect_picture({"BBCCW...", "BCCW....", "BBC.....", "BB......", "B.......", "........"}, "CBW",
                 {0, 1, 2}, 99);
  fill_frame(99);
  ASSERT_EQ(shaded({0, 5, 4, 5}, 0, {0, 255}), 0u) << "two vertices: a shaded line";
  expect_picture({"........", "........", "........", "........", "........", "BCCWW..."}, "CBW",
                 {0, 1, 2}, 99); // row 5: the pattern's row 1
}

TEST_F(RealtimeTest, TriangleOnOneRowIsALine) {
  open(16, 10, 4);
  const CtInt32 blue = add(0, 0, 255, CV_RT_FIXED);
  ASSERT_EQ(prepare(4), 0u);
  fill_frame(99);
  ASSERT_EQ(shaded({5, 2, 1, 2, 8, 2}, blue, {100, 100, 100}), 0u);
  const CtNat8 b = CtNat8(re_state->colours[blue].first);
  expect_picture({"..........", "..........", ".bbbbbbbb.", ".........."}, "b", {b}, 99);
}

// The span table has one entry per row: a frame buffer taller than wide,
// and polygons reaching far outside it, write only inside (checked by the
// address sanitizer where it runs, and by the untouched guard value here).
TEST_F(RealtimeTest, TallFrameBufferAndVerticesOutsideAreClipped) {
  open(16, 6, 40);
  const CtInt32 blue = add(0, 0, 255, CV_RT_FIXED);
  for (CtInt32 mode : {0, 1, 4}) {
    SCOPED_TRACE(mode);
    if (re_state->prepared) {
      ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_CLOSE)(), 0u);
      ASSERT_EQ(call<CtRtOpenFunc>(CV_CALL_RT_OPEN)(nullptr), 0u);
      add(0, 0, 255, CV_RT_FIXED);
    }
    ASSERT_EQ(prepare(mode), 0u);
    fill_frame(99);
    EXPECT_EQ(flat({2, 30, 3, 39, 1, 38}, blue, 128), 0u);
    EXPECT_EQ(flat({-50, -70, 300, 20, -10, 5000}, blue, 128), 0u);
    EXPECT_EQ(flat({INT_MIN / 2, 0, INT_MAX / 2, 3, 0, INT_MAX / 2}, blue, 60), 0u);
    EXPECT_EQ(flat({-100, -100, 1000, 1000}, blue, 128), 0u);
    EXPECT_EQ(shaded({-20, 10, 30, 12, 2, 300, -9, 39}, blue, {0, 255, 128, 40}), 0u);
    EXPECT_NE(byte(3, 20), 99) << "the big triangle covers the middle";
  }
}

// Polygons with vertices near +-2^31 (every product of two coordinate
// differences passes 2^63), flat, dithered and shaded: the pixels more than
// a pixel and a half from every edge are painted exactly when they lie
// inside, as the exact half-plane tests say (the sanitizer build also
// stops at any overflow on the way).
TEST_F(RealtimeTest, PolygonsWithVerticesNearTheIntegerLimitsFillWhatTheyCover) {
  const CtInt32 lo = INT_MIN, hi = INT_MAX;
  const CtInt32 d = (1 << 30) - 12345; // to and from the middle of the frame
  std::vector<std::vector<CtInt32>> polygons = {
      {lo, lo, hi, hi, lo, hi},                                     // the diagonal y = x
      {lo, lo, hi, lo, hi, hi, lo, hi},                             // everything
      {8 - 2 * d, 4 - d, 8 + 2 * d, 4 + d, lo, hi},                 // slope 1/2 through (8, 4)
      {8 - d / 3, 4 - d, 8 + d / 3, 4 + d, hi, lo},                 // slope 3 through (8, 4)
      {8 - 2 * d, 4 + d / 7 * 3, 8 + 2 * d, 4 - d / 7 * 3, hi, hi}, // a gentle fall
      {hi, 3, lo, 5, 7, hi},                                        // long and low
      {lo, lo, 20, 2, hi, 6},                                       // one vertex near the frame
  };
  CtNat32 seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int k = 0; k < 12; k++) { // random triangles over the whole range
    std::vector<CtInt32> t;
    for (int j = 0; j < 6; j++) t.push_back(CtInt32(next()));
    polygons.push_back(t);
  }
  open(16, 16, 8);
  const CtInt32 blue = add(0, 0, 255, CV_RT_FIXED);
  for (CtInt32 mode : {0, 1, 4}) {
    if (re_state->prepared) {
      ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_CLOSE)(), 0u);
      ASSERT_EQ(call<CtRtOpenFunc>(CV_CALL_RT_OPEN)(nullptr), 0u);
      add(0, 0, 255, CV_RT_FIXED);
    }
    ASSERT_EQ(prepare(mode), 0u);
    for (size_t k = 0; k < polygons.size(); k++)
      for (bool as_shaded : {false, true}) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " polygon " + std::to_string(k) +
                     (as_shaded ? " shaded" : " flat"));
        const std::vector<CtInt32> &v = polygons[k];
        const size_t n = v.size() / 2;
        fill_frame(99);
        if (as_shaded)
          ASSERT_EQ(shaded(v, blue, std::vector<CtInt32>(n, 128)), 0u);
        else
          ASSERT_EQ(flat(v, blue, 128), 0u);
        // Signed distances of the pixel to each edge, exact enough in long
        // double; the polygon is convex, of either winding.
        for (int y = 0; y < 8; y++)
          for (int x = 0; x < 16; x++) {
            int above = 0, below = 0;
            for (size_t e = 0; e < n; e++) {
              const long double ax = v[2 * e], ay = v[2 * e + 1];
              const long double bx = v[2 * ((e + 1) % n)], by = v[2 * ((e + 1) % n) + 1];
              const long double ex = bx - ax, ey = by - ay;
              const long double dist = ((x - ax) * ey - (y - ay) * ex) / std::hypot(ex, ey);
              above += dist > 1.5L, below += dist < -1.5L;
            }
            const bool in = above == int(n) || below == int(n);
            const bool out = above > 0 && below > 0;
            if (in) {
              EXPECT_NE(byte(x, y), 99) << x << "," << y << " inside";
            } else if (out) {
              EXPECT_EQ(byte(x, y), 99) << x << "," << y << " outside";
            }
          }
      }
  }
}

TEST_F(RealtimeTest, FlatRequestOf250VerticesInModeFour) {
  open(16, 40, 40);
  const CtInt32 blue = add(0, 0, 255, CV_RT_FIXED);
  ASSERT_EQ(prepare(4), 0u);
  std::vector<CtInt32> circle;
  for (int k = 0; k < 250; k++) {
    const double a = 2 * M_PI * k / 250;
    circle.push_back(CtInt32(20 + 15 * std::cos(a)));
    circle.push_back(CtInt32(20 + 15 * std::sin(a)));
  }
  fill_frame(99);
  ASSERT_EQ(flat(circle, blue, 128), 0u);
  EXPECT_EQ(byte(20, 20), re_state->colours[blue].first);
  EXPECT_EQ(byte(1, 1), 99);
}

// Lighting on the 256-level grey ramp in mode 2, where intensity j (0 <
// j < 255) shows slot j - 1.
TEST_F(RealtimeTest, LitPolygonsTakeAmbientAndLights) {
  open(256, 8, 4);
  ASSERT_EQ(call<CtRtAmbientFunc>(CV_CALL_RT_AMBIENT)(0.5f), 0u);
  const CtVector up{0, 0, 2}; /* not of unit length: the length is divided out */
  EXPECT_EQ(call<CtRtAddLightFunc>(CV_CALL_RT_ADD_LIGHT)(&up, 0.25f), 0);
  const CtInt32 matte = call<CtRtAddMaterialFunc>(CV_CALL_RT_ADD_MATERIAL)(0, 1.0f, 1.0f);
  ASSERT_EQ(prepare(2), 0u);
  EXPECT_EQ(call<CtRtAddLightFunc>(CV_CALL_RT_ADD_LIGHT)(&up, 1.0f), 0)
      << "no lights after prepare";
  const CtInt32 square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  CtRtLitFlatRequest away{4, matte, CtVector{0, 0, -1}, 0, square};
  ASSERT_EQ(call<CtRtLitFlatFunc>(CV_CALL_RT_LIT_FLAT_POLYGON)(&away), 0u);
  EXPECT_EQ(byte(0, 0), 128 - 1) << "ambient 127.5 rounds to 128";
  CtRtLitFlatRequest facing{4, matte, CtVector{0, 0, 1}, 0, square};
  ASSERT_EQ(call<CtRtLitFlatFunc>(CV_CALL_RT_LIT_FLAT_POLYGON)(&facing), 0u);
  EXPECT_EQ(byte(0, 0), 191 - 1) << "127.5 + 63.75 = 191.25";
  EXPECT_EQ(call<CtRtLitFlatFunc>(CV_CALL_RT_LIT_FLAT_POLYGON)(nullptr), 0x40000012u);
  const CtVector sideways{1, 0, 0};
  EXPECT_EQ(call<CtRtSetLightFunc>(CV_CALL_RT_SET_LIGHT)(3, &sideways, 1.0f), 0x40000012u);
  EXPECT_EQ(call<CtRtSetLightFunc>(CV_CALL_RT_SET_LIGHT)(0, &sideways, 1.0f), 0u);
  const CtVector normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const CtInt32 wide[8] = {3, 0, 6, 0, 6, 2, 3, 2};
  CtRtLitShadedRequest lit{4, matte, normals, 0, wide};
  ASSERT_EQ(call<CtRtLitShadedFunc>(CV_CALL_RT_LIT_SHADED_POLYGON)(&lit), 0u);
  EXPECT_EQ(byte(4, 1), 128 - 1) << "the only light is sideways: the ambient term at every vertex";
}

TEST_F(RealtimeTest, ClearFillsBlackAndShowCopiesToTheWindow) {
  CtData on;
  CvDataSetBoolean(&on, 1);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_CLEAR, &on), 0u);
  open(16, 8, 4);
  const CtInt32 red = add(255, 0, 0, CV_RT_FIXED);
  ASSERT_EQ(prepare(0), 0u);
  fill_frame(99);
  ASSERT_EQ(call<CtRtClearFunc>(CV_CALL_RT_CLEAR)(0, 7, 0, 3), 0u);
  EXPECT_EQ(byte(5, 2), re_state->black);
  ASSERT_EQ(flat({1, 1, 6, 1, 6, 2, 1, 2}, red, 200), 0u);
  ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_SHOW)(), 0u);
  EXPECT_EQ(pixel(3, 1), RGB(255, 0, 0));
  EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));
  ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_NEXT_BUFFER)(), 0u);
  ASSERT_EQ(call<CtRtClearFunc>(CV_CALL_RT_CLEAR)(2, 3, 1, 1), 0u);
  EXPECT_EQ(byte(2, 1), re_state->black);
  EXPECT_EQ(byte(4, 1), re_state->colours[red].first);
  EXPECT_EQ(frame()->x0, 2) << "the rectangle becomes the buffer's window";
  EXPECT_EQ(frame()->y1, 1);
  ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_CLOSE)(), 0u);
  EXPECT_FALSE(wn_state->direct_active) << "close ends the direct output";
}

// Rectangles that miss the frame, or reach past it at the integer limits:
// clear fills only the frame's part of each (none for one wholly outside)
// and show copies that part alone (the sanitizer build stops at any
// signed overflow on the way to the window).
TEST_F(RealtimeTest, ClearAndShowKeepARectangleInsideTheFrame) {
  struct Case {
    CtInt32 x0, x1, y0, y1;
    CtInt32 cx0, cx1, cy0, cy1; // the part cleared, x0 > x1 for none
  };
  const Case cases[] = {
      {100, 200, 0, 3, 1, 0, 0, 0}, // right of the frame
      {-50, -10, 0, 3, 1, 0, 0, 0}, // left of it
      {0, 7, 40, 50, 1, 0, 0, 0},   // below it
      {INT_MAX - 4, INT_MAX, INT_MAX - 4, INT_MAX, 1, 0, 0, 0},
      {INT_MIN, INT_MIN + 4, 0, 3, 1, 0, 0, 0},
      {5, 2, 0, 3, 1, 0, 0, 0},                         // the wrong way round
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX, 0, 7, 0, 3}, // the whole frame and more
      {6, INT_MAX, -3, 1, 6, 7, 0, 1},                  // the corner part
  };
  CtData on;
  CvDataSetBoolean(&on, 1);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_CLEAR, &on), 0u);
  open(16, 8, 4);
  const CtInt32 red = add(255, 0, 0, CV_RT_FIXED);
  ASSERT_EQ(prepare(0), 0u);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x0) + ".." + std::to_string(c.x1) + " x " + std::to_string(c.y0) +
                 ".." + std::to_string(c.y1));
    fill_frame(99);
    ASSERT_EQ(call<CtRtClearFunc>(CV_CALL_RT_CLEAR)(c.x0, c.x1, c.y0, c.y1), 0u);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 8; x++) {
        const bool cleared = x >= c.cx0 && x <= c.cx1 && y >= c.cy0 && y <= c.cy1;
        ASSERT_EQ(byte(x, y), cleared ? re_state->black : 99) << x << "," << y;
      }
    // The stored rectangle is the part cleared, or the empty 0, -1.
    const bool none = c.cx0 > c.cx1;
    EXPECT_EQ(frame()->x0, none ? 0 : c.cx0);
    EXPECT_EQ(frame()->x1, none ? -1 : c.cx1);
    EXPECT_EQ(frame()->y0, none ? 0 : c.cy0);
    EXPECT_EQ(frame()->y1, none ? -1 : c.cy1);
    ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_SHOW)(), 0u);
  }
  // An empty rectangle shown copies nothing: the window keeps what the
  // last whole show put there.
  ASSERT_EQ(call<CtRtClearFunc>(CV_CALL_RT_CLEAR)(0, 7, 0, 3), 0u);
  ASSERT_EQ(flat({1, 1, 6, 1, 6, 2, 1, 2}, red, 200), 0u);
  ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_SHOW)(), 0u);
  ASSERT_EQ(pixel(3, 1), RGB(255, 0, 0));
  ASSERT_EQ(call<CtRtClearFunc>(CV_CALL_RT_CLEAR)(100, 200, 0, 3), 0u);
  fill_frame(re_state->black);
  ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_SHOW)(), 0u);
  EXPECT_EQ(pixel(3, 1), RGB(255, 0, 0));
  ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_CLOSE)(), 0u);
}

// The image window closed under an open, painting renderer (WM_CLOSE
// posted and pumped, or the window destroyed): the driver ends the direct
// output and frees the frame, and every later call that would touch it
// answers a failure and writes nothing (the address sanitizer stops at any
// write into the freed frame). Closing the renderer still works.
TEST_F(RealtimeTest, AfterTheWindowClosesTheRendererTouchesNothing) {
  for (bool destroy : {false, true})
    for (CtInt32 mode : {0, 1, 4}) {
      SCOPED_TRACE(std::string(destroy ? "destroyed" : "WM_CLOSE") + " mode " +
                   std::to_string(mode));
      CtData on;
      CvDataSetBoolean(&on, 1);
      ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_CLEAR, &on), 0u);
      open(16, 16, 8);
      const CtInt32 red = add(255, 0, 0, CV_RT_FIXED);
      ASSERT_EQ(prepare(mode), 0u);
      ASSERT_EQ(call<CtRtClearFunc>(CV_CALL_RT_CLEAR)(0, 15, 0, 7), 0u);
      ASSERT_EQ(flat({1, 1, 6, 1, 6, 2, 1, 2}, red, 200), 0u);
      ASSERT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_SHOW)(), 0u);
      HWND w = image_window();
      ASSERT_NE(w, nullptr);
      if (destroy) {
        DestroyWindow(w);
      } else {
        PostMessageA(w, WM_CLOSE, 0, 0);
      }
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      EXPECT_FALSE(IsWindow(w));
      EXPECT_FALSE(wn_state->direct_active);
      EXPECT_NE(call<CtRtClearFunc>(CV_CALL_RT_CLEAR)(0, 15, 0, 7), 0u);
      EXPECT_NE(flat({1, 1, 6, 1, 6, 2, 1, 2}, red, 200), 0u);
      EXPECT_NE(shaded({0, 0, 4, 0, 0, 4}, red, {0, 255, 0}), 0u);
      const CtInt32 square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
      CtRtLitFlatRequest lit{4, 0, CtVector{0, 0, 1}, 0, square};
      EXPECT_NE(call<CtRtLitFlatFunc>(CV_CALL_RT_LIT_FLAT_POLYGON)(&lit), 0u);
      EXPECT_NE(call<CtRtVoidFunc>(CV_CALL_RT_SHOW)(), 0u);
      EXPECT_NE(call<CtRtVoidFunc>(CV_CALL_RT_NEXT_BUFFER)(), 0u);
      EXPECT_NE(call<CtRtVoidFunc>(CV_CALL_RT_PREPARE)(), 0u);
      EXPECT_EQ(re_state->frame, nullptr);
      EXPECT_EQ(call<CtRtVoidFunc>(CV_CALL_RT_CLOSE)(), 0u);
      TearDown();
      SetUp();
    }
}
