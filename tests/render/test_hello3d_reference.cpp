// The "Hello 3D" reference scene as the bench program renders it: the
// anti-aliased picture at 200 x 150 against a saved picture of the same
// view (rendered before coplanar fragments were merged and before
// fragments were shaded only where the resolution reaches them), and the
// camera against the view that the scene describes (horizontal field of
// view 45 degrees), with the places of the floor's far edge and of the
// text worked out by projecting the scene by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/rgb_picture.h"
#include "support/test_paths.h"

namespace {

using Picture = cvtest::RgbPicture;
using cvtest::read_ppm;

// Renders the scene with the bench program into a picture.
Picture render(const char *size) {
  const std::string out = cvtest::test_tmp_dir() + "/hello3d.ppm";
  const std::string command = std::string("\"") + CV_RENDER_HELLO3D + "\" --execute full --size " +
                              size + " --out \"" + out + "\" \"" + CV_HELLO3D_MESH +
                              "\" > /dev/null";
  Picture p;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(read_ppm(out, &p)) << out;
  return p;
}

bool is_background(const unsigned char *c) { return c[0] == 51 && c[1] == 77 && c[2] == 128; }
// The text is the only red in the scene: the floor is grey, the background
// has more green than red.
bool shows_text(const unsigned char *c) { return c[0] > c[1] + 2; }

// The picture, rendered once per test program. A failed render leaves it
// empty, and every test that reads it fails (a failure in a suite's set-up
// would only mark the tests skipped).
const Picture &picture() {
  static const Picture p = render("200x150");
  return p;
}

class Hello3d : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(picture().rgb.empty()) << "the bench program rendered no picture";
    picture_ = &picture();
  }
  const Picture *picture_ = nullptr;
};

} // namespace

TEST_F(Hello3d, MatchesTheSavedPictureWithinOneLevel) {
  Picture saved;
  ASSERT_TRUE(read_ppm(CV_HELLO3D_REFERENCE, &saved));
  const Picture &p = *picture_;
  ASSERT_EQ(p.width, saved.width);
  ASSERT_EQ(p.height, saved.height);
  int largest = 0, differing = 0;
  for (size_t k = 0; k < p.rgb.size(); k++) {
    int d = std::abs((int)p.rgb[k] - (int)saved.rgb[k]);
    largest = std::max(largest, d);
    differing += d != 0;
  }
  EXPECT_LE(largest, 1);
  EXPECT_LT(differing, 300); // a few edge pixels, where a merged fragment is shaded at one point
}

TEST_F(Hello3d, FloorEndsWhereTheCameraPutsItsFarEdge) {
  // The floor's far edge (z = -30) projects to y = 22.90, below the lowest
  // sub-row of samples of row 22 (y = 22.875): rows 0 to 22 are background,
  // row 23 is all floor (grey).
  const Picture &p = *picture_;
  ASSERT_EQ(p.height, 150);
  for (int y = 0; y <= 22; y++)
    for (int x = 0; x < p.width; x++) ASSERT_TRUE(is_background(p.at(x, y))) << x << ", " << y;
  for (int x = 0; x < p.width; x++) {
    const unsigned char *floor = p.at(x, 23);
    EXPECT_TRUE(floor[0] == floor[1] && floor[1] == floor[2]) << x;
  }
}

TEST_F(Hello3d, TextSpansWhatTheCameraMakesOfIt) {
  // The mesh's vertices project to x in [20.26, 178.69] and y in
  // [61.00, 89.33]; with 45 degrees across the shorter side instead the
  // text would span only x in [42, 158].
  const Picture &p = *picture_;
  int x0 = p.width, x1 = -1, y0 = p.height, y1 = -1;
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      if (shows_text(p.at(x, y))) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  EXPECT_EQ(x0, 20);
  EXPECT_EQ(x1, 178);
  EXPECT_EQ(y0, 61);
  EXPECT_EQ(y1, 89);
}
