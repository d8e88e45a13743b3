// The "Hello 3D" reference scene shown by the window display driver in a
// real window on an X server: a screenshot of the window finds the text's
// red pixels where the memory-image render has them.
//
// The test starts its own Xvfb (a 24-bit screen) and waits until it answers;
// without Xvfb it uses $DISPLAY, and is skipped only when no X server can be
// had and Xvfb is not installed.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/rgb_picture.h"
#include "support/test_paths.h"
#include "support/xvfb_server.h"

namespace {

using Rgb = cvtest::RgbPicture;
using cvtest::read_ppm;

bool read_png(const std::string &path, Rgb *p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  p->width = int(image.width);
  p->height = int(image.height);
  p->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, p->rgb.data(), 0, nullptr) != 0;
}

// The text is the scene's only red: the floor is grey, the background
// blue-grey. The window shows the picture through its gamma (1.5 unless
// set), which keeps red red.
bool red(const unsigned char *c) { return c[0] > 60 && c[0] > 2 * c[1] && c[0] > 2 * c[2]; }

} // namespace

TEST(Hello3dWindow, ScreenshotShowsTheTextWhereTheMemoryRenderHasIt) {
  pid_t xvfb = -1;
  const std::string display = cvtest::x_server(&xvfb);
  if (display.empty()) CV_NO_X_SERVER();

  const std::string dir = cvtest::test_tmp_dir();
  const std::string ppm = dir + "/hello3d-memory.ppm", png = dir + "/hello3d-window.png";
  const std::string program = std::string("\"") + CV_RENDER_HELLO3D + "\" --size 200x150 \"" +
                              CV_HELLO3D_MESH + "\" --out ";
  const std::string memory = program + "\"" + ppm + "\" > /dev/null";
  const std::string window =
      "DISPLAY=" + display + " " + program + "window --screenshot \"" + png + "\" > /dev/null";
  const int memory_status = std::system(memory.c_str());
  const int window_status = std::system(window.c_str());
  cvtest::stop_xvfb(&xvfb);
  ASSERT_EQ(memory_status, 0) << memory;
  ASSERT_EQ(window_status, 0) << window;

  Rgb a, b;
  ASSERT_TRUE(read_ppm(ppm, &a));
  ASSERT_TRUE(read_png(png, &b));
  ASSERT_EQ(b.width, a.width) << "the window's client area is the picture";
  ASSERT_EQ(b.height, a.height);
  int text = 0, both = 0, window_only = 0;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) {
      const bool in_memory = red(a.at(x, y)), in_window = red(b.at(x, y));
      text += in_memory;
      both += in_memory && in_window;
      window_only += !in_memory && in_window;
    }
  EXPECT_GT(text, 1000) << "the text covers a good part of the picture";
  EXPECT_GE(both, text * 99 / 100) << "the window shows the text's red pixels";
  EXPECT_LE(window_only, text / 100) << "and no red elsewhere";
}
