// Fonts with damaged glyphs, made by the test, typed into the emberline
// command: a glyph with nothing to fill draws nothing and keeps its room,
// and a glyph past the work a glyph may cost is a box, told in a note; the
// rest of the text draws either way.
#include "filter/model/glyphs/made_font.h"
#include "filter/model/glyphs/picture_letters.h"
#include "platform/host/emberline_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using emberline_test::Settings;
using made_font::Contour;
using made_font::Glyph;
using namespace picture_letters;

constexpr const char* kFamily = "Made Damaged";

// A square 400 units wide on the baseline, clockwise.
Contour Square(int x0, int y0, int size) {
  return {{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}};
}

// n points at random in the box, joined in the order drawn: a contour that
// crosses itself about n * n / 10 times.
Contour Scribble(std::mt19937& random, int n, int x0, int y0, int x1, int y1) {
  std::uniform_int_distribution<int> x(x0, x1), y(y0, y1);
  Contour c;
  for (int i = 0; i < n; ++i) c.push_back({x(random), y(random)});
  return c;
}

class DamagedGlyphsInEmberline : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::test_tmp_dir() + "/made-font";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::mt19937 random(98);
    // The box the filter stands in for a refused glyph, as a glyph of
    // the font: 0.05 to 0.55 em across, 0.7 em high, its stroke 0.05 em.
    Contour outer = {{50, 0}, {50, 700}, {550, 700}, {550, 0}};
    Contour inner = {{100, 50}, {500, 50}, {500, 650}, {100, 650}};
    const std::vector<Glyph> glyphs = {
        {'x', 600, {Square(100, 0, 400)}},
        {' ', 600, {}},
        // Six points in one place.
        {'C', 600, {Contour(6, {300, 300})}},
        // Contours of no area: a line there and back, and points on a
        // line.
        {'Z',
         600,
         {{{100, 0}, {500, 500}, {100, 0}}, {{100, 100}, {300, 100}, {500, 100}, {200, 100}}}},
        {'B', 600, {outer, inner}},
        {'M', 600, {Scribble(random, 1000, 50, 0, 550, 700)}},
        {'W', 600, {Scribble(random, 20000, 50, 0, 550, 700)}},
    };
    ASSERT_TRUE(made_font::Write(folder_ + "/MadeDamaged.ttf", kFamily, glyphs));
    const std::string conf = folder_ + ".conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                        << "<fontconfig><dir>" << folder_ << "</dir><cachedir>" << folder_
                        << ".cache</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    photo_ = cvtest::test_tmp_dir() + "/photo.png";
    emberline_test::MakePhoto(photo_, "240x180");
  }
  void TearDown() override { unsetenv("FONTCONFIG_FILE"); }

  // The mask of `text` in the made font; the run's standard error in *err.
  Mask Render(const std::string& text, std::string* err = nullptr) {
    const std::string out = cvtest::test_tmp_dir() + "/text" + std::to_string(serial_++) + ".png";
    const cvtest::Ran ran = emberline_test::RunEmberline(
        {photo_, "-o", out, "--set", std::string("font=") + kFamily + " Regular", "--set",
         "text=" + text, "--press", "OK"},
        settings_);
    EXPECT_EQ(ran.status, 0) << text << ": " << ran.err;
    if (err) *err = ran.err;
    if (ran.status != 0) return Mask();
    return Changed(emberline_test::Load(photo_), emberline_test::Load(out));
  }

  std::string folder_, photo_;
  Settings settings_;
  int serial_ = 0;
};

TEST_F(DamagedGlyphsInEmberline, AGlyphWithNothingToFillDrawsNothingAndKeepsItsRoom) {
  // The picture of a blank of the same advance in its place.
  const Mask blank = Render("x x");
  ASSERT_EQ(Runs(blank, true).size(), 2u);
  for (const char* text : {"xCx", "xZx"}) {
    SCOPED_TRACE(text);
    std::string err;
    const Mask m = Render(text, &err);
    EXPECT_TRUE(m.on == blank.on);
    EXPECT_EQ(err, "");
  }
}

TEST_F(DamagedGlyphsInEmberline, AGlyphPastTheWorkAGlyphMayCostIsABoxAndANote) {
  // The font's own box glyph, drawn as any glyph is.
  const std::vector<Box> boxed = Runs(Render("xBx"), true);
  ASSERT_EQ(boxed.size(), 3u);
  for (const char* text : {"xMx", "xWx"}) {
    SCOPED_TRACE(text);
    std::string err;
    const std::vector<Box> letters = Runs(Render(text, &err), true);
    ASSERT_EQ(letters.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_LE(std::abs(letters[i].x0 - boxed[i].x0), 1) << i;
      EXPECT_LE(std::abs(letters[i].x1 - boxed[i].x1), 1) << i;
      EXPECT_LE(std::abs(letters[i].y0 - boxed[i].y0), 1) << i;
      EXPECT_LE(std::abs(letters[i].y1 - boxed[i].y1), 1) << i;
    }
    const std::string refused = std::string("'") + text[1] + "' have too many points";
    EXPECT_NE(err.find(refused), std::string::npos) << err;
  }
}

} // namespace
