// A scene written by the geometry output and replayed by cvshell renders
// the same pixels as the scene it was written from.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs cvshell on a script that writes a scene and then on one that replays it, both in one
// emptied folder, and compares the two TIFF pictures pixel by pixel. pixels decodes a picture to
// packed RGBA from the top left, and answers an empty list when the file cannot be opened or
// decoded.
std::vector<uint32_t> pixels(const std::string &path, uint32_t *w, uint32_t *h) {
  std::vector<uint32_t> px;
  TIFF *t = TIFFOpen(path.c_str(), "r");
  if (!t) return px;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, h);
  px.resize((size_t)*w * *h);
  if (!TIFFReadRGBAImageOriented(t, *w, *h, px.data(), ORIENTATION_TOPLEFT, 0)) px.clear();
  TIFFClose(t);
  return px;
}

TEST(GeometryOutput, AWrittenSceneReplaysToTheSamePixels) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "geoout_replay";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char *f : {"geoout_common.cv", "geoout_write.cv", "geoout_replay.cv"})
    fs::copy_file(fs::path(SCRIPTS) / f, dir / f);
  // The order matters: the replay needs what the first script wrote. A non-zero status ends the
  // test there.
  for (const char *script : {"geoout_write.cv", "geoout_replay.cv"}) {
    const std::string command = "cd '" + dir.string() + "' && '" CVSHELL "' " + script + " > " +
                                script + ".out 2> " + script + ".err";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  const std::vector<uint32_t> a = pixels((dir / "written.tif").string(), &w1, &h1);
  const std::vector<uint32_t> b = pixels((dir / "replayed.tif").string(), &w2, &h2);
  ASSERT_EQ(w1, 32u);
  ASSERT_EQ(h1, 24u);
  ASSERT_EQ(w2, w1);
  ASSERT_EQ(h2, h1);
  // Two pictures that both failed to decode would compare equal as empty lists.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  size_t lit = 0;
  // The sum is taken before the comparison, so a pixel adds 1 when its red, green or blue is above
  // zero; alpha is ignored. Of 32 x 24 = 768 pixels, more than 192 must be lit.
  for (uint32_t p : a) lit += TIFFGetR(p) + TIFFGetG(p) + TIFFGetB(p) > 0;
  EXPECT_GT(lit, a.size() / 4); // the scene covers the picture, lit
}

} // namespace
