// A harness command file with a view, a light, a sphere and a patch, run
// by cvshell with the console and TIFF drivers enabled: the TIFF file
// holds the red sphere in the middle, the grey patch around it and the
// black background at the corners, and the console the harness's text.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(HarnessScene, RendersItsImageThroughTheTiffDriver) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "harness_scene";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char *f : {"harness_scene.cv", "harness_scene.ha"})
    fs::copy_file(fs::path(SCRIPTS) / f, dir / f);
  const std::string command =
      "cd '" + dir.string() + "' && '" CVSHELL "' harness_scene.cv > out.txt 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream out(dir / "out.txt");
  std::stringstream text;
  text << out.rdbuf();
  EXPECT_NE(text.str().find("Render test harness for "), std::string::npos);
  EXPECT_EQ(text.str().find('\a'), std::string::npos) << text.str();

  TIFF *t = TIFFOpen((dir / "harness.tif").c_str(), "r");
  ASSERT_NE(t, nullptr);
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  ASSERT_EQ(w, 64u);
  ASSERT_EQ(h, 48u);
  std::vector<uint32_t> px((size_t)w * h);
  ASSERT_TRUE(TIFFReadRGBAImageOriented(t, w, h, px.data(), ORIENTATION_TOPLEFT, 0));
  TIFFClose(t);
  auto at = [&](uint32_t x, uint32_t y) { return px[y * w + x]; };
  const uint32_t centre = at(32, 24), patch = at(20, 12), corner = at(0, 0);
  EXPECT_GT(TIFFGetR(centre), 150u);
  EXPECT_LT(TIFFGetG(centre), 30u);
  EXPECT_GT(TIFFGetR(patch), 40u);
  EXPECT_NEAR((int)TIFFGetR(patch), (int)TIFFGetB(patch), 2);
  EXPECT_EQ(TIFFGetR(corner) + TIFFGetG(corner) + TIFFGetB(corner), 0u);
}

} // namespace
