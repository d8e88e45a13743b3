// The example script beside cvshell, run by cvshell in a scratch folder:
// the TIFF file it renders holds the sphere's red at the centre and the
// black background at the corners.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels; // ABGR, top row first
  uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

Image read_tiff(const std::string &path) {
  Image image;
  TIFF *t = TIFFOpen(path.c_str(), "r");
  if (!t) return image;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &image.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &image.height);
  image.pixels.resize((size_t)image.width * image.height);
  if (!TIFFReadRGBAImageOriented(t, image.width, image.height, image.pixels.data(),
                                 ORIENTATION_TOPLEFT, 0))
    image.pixels.clear();
  TIFFClose(t);
  return image;
}

TEST(SceneScript, RendersTheSphereOverTheBackgroundIntoATiffFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "scene_script";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string command =
      "cd '" + dir.string() + "' && '" CVSHELL "' '" SCENE_SCRIPT "' > out.txt 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Image image = read_tiff((dir / "scene.tif").string());
  ASSERT_EQ(image.width, 64u);
  ASSERT_EQ(image.height, 48u);
  ASSERT_FALSE(image.pixels.empty());
  // The sphere in the middle: lit red.
  uint32_t centre = image.at(32, 24);
  EXPECT_GT(TIFFGetR(centre), 150u);
  EXPECT_LT(TIFFGetG(centre), 30u);
  EXPECT_LT(TIFFGetB(centre), 30u);
  // Beside the sphere, on the square: grey.
  uint32_t square = image.at(20, 12);
  EXPECT_GT(TIFFGetR(square), 40u);
  EXPECT_NEAR((int)TIFFGetR(square), (int)TIFFGetB(square), 2);
  // Nothing at the corners: the black background.
  for (auto [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 47u}, {63u, 47u}}) {
    uint32_t p = image.at(x, y);
    EXPECT_EQ(TIFFGetR(p) + TIFFGetG(p) + TIFFGetB(p), 0u) << x << "," << y;
  }
}

} // namespace
