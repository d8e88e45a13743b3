// Texts typed into the emberline command, rendered over a photograph, and
// their letters read back from the picture: the pixels the text changed,
// split into letters by the empty columns between them and into lines by
// the empty rows between them.
#include "filter/model/glyphs/picture_letters.h"
#include "platform/host/emberline_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using emberline_test::Settings;
using namespace picture_letters;

class TextInEmberline : public ::testing::Test {
 protected:
  void SetUp() override {
    photo_ = cvtest::test_tmp_dir() + "/photo.png";
    emberline_test::MakePhoto(photo_, "240x180");
  }

  // The mask of `text` rendered in `font`; fails the test when the run
  // does not write the picture.
  Mask Render(const std::string& text, const std::string& font) {
    const std::string out = cvtest::test_tmp_dir() + "/text" + std::to_string(serial_++) + ".png";
    const cvtest::Ran ran = emberline_test::RunEmberline(
        {photo_, "-o", out, "--set", "text=" + text, "--set", "font=" + font, "--press", "OK"},
        settings_);
    EXPECT_EQ(ran.status, 0) << ran.err;
    if (ran.status != 0) return Mask();
    return Changed(emberline_test::Load(photo_), emberline_test::Load(out));
  }

  std::string photo_;
  Settings settings_;
  int serial_ = 0;
};

TEST_F(TextInEmberline, LettersWhoseContoursRunEitherWayKeepTheirShapeAndHoles) {
  // Z003's O: a ring, its hole open in the middle.
  {
    SCOPED_TRACE("O in Z003");
    const Mask m = Render("O", "Z003 Medium Italic (Type 1)");
    ASSERT_FALSE(m.on.empty());
    const Box o = Whole(m);
    ASSERT_GT(o.Width(), 10);
    const int cx = (o.x0 + o.x1) / 2, cy = (o.y0 + o.y1) / 2;
    EXPECT_EQ(Count(m, {cx - 2, cy - 2, cx + 2, cy + 2}), 0) << "the hole is open";
    EXPECT_GT(Count(m, {o.x0, cy, cx - 3, cy}), 0) << "the ring's left side";
    EXPECT_GT(Count(m, {cx + 3, cy, o.x1, cy}), 0) << "the ring's right side";
  }
  // Noto Sans Mono's < and \, which run their contours the other way.
  {
    SCOPED_TRACE("<\\ in Noto Sans Mono");
    const Mask m = Render("<\\", "Noto Sans Mono Regular");
    ASSERT_FALSE(m.on.empty());
    const std::vector<Box> letters = Runs(m, true);
    ASSERT_EQ(letters.size(), 2u);
    // <: its point at the left, in the middle of its height; its two
    // ends at the right, at the top and the bottom, open between.
    const Box lt = letters[0];
    const int ly = (lt.y0 + lt.y1) / 2, third = lt.Height() / 3;
    const Box point = Bounds(m, {lt.x0, lt.y0, lt.x0 + lt.Width() / 5, lt.y1});
    EXPECT_LE(std::abs((point.y0 + point.y1) / 2 - ly), third / 2);
    const int rightColumns = lt.x1 - lt.Width() / 5;
    EXPECT_GT(Count(m, {rightColumns, lt.y0, lt.x1, lt.y0 + third}), 0);
    EXPECT_GT(Count(m, {rightColumns, lt.y1 - third, lt.x1, lt.y1}), 0);
    EXPECT_EQ(Count(m, {rightColumns, ly - 1, lt.x1, ly + 1}), 0);
    // \: from the top left down to the bottom right.
    const Box bs = letters[1];
    const Box top = Bounds(m, {bs.x0, bs.y0, bs.x1, bs.y0 + bs.Height() / 5});
    const Box bottom = Bounds(m, {bs.x0, bs.y1 - bs.Height() / 5, bs.x1, bs.y1});
    EXPECT_LT(top.x1, bottom.x0 + bs.Width() / 2);
    EXPECT_GT(bottom.x1, top.x1);
  }
}

TEST_F(TextInEmberline, ACharacterPastUFFFFIsOneGlyph) {
  // The middle letter of three, set apart by spaces: the font's glyph, or
  // one missing-glyph box, never two boxes or two gaps.
  struct Case {
    const char* font;
    const char* text;
  };
  const Case cases[] = {
      {"DejaVu Sans", "A \xF0\x9F\x98\x80 B"},                  // U+1F600, a face
      {"DejaVu Serif", "x \xF0\x9D\x90\xB4 y"},                 // U+1D434, an italic A
      {"Nimbus Sans Regular (Type 1)", "A \xF0\x9F\x98\x80 B"}, // the font has none: a box
  };
  std::vector<std::vector<Box>> letters;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + ": " + c.text);
    letters.push_back(Runs(Render(c.text, c.font), true));
    EXPECT_EQ(letters.back().size(), 3u);
  }
  // The face is wider than the box DejaVu Sans draws for a character it
  // lacks (U+E000): 0.88 em against 0.5 em.
  const std::vector<Box>& face = letters[0];
  const std::vector<Box> box = Runs(Render("A \xEE\x80\x80 B", "DejaVu Sans"), true);
  ASSERT_EQ(face.size(), 3u);
  ASSERT_EQ(box.size(), 3u);
  EXPECT_GT(face[1].Width(), box[1].Width() * 3 / 2);
}

TEST_F(TextInEmberline, ALineBreakLaysTheNextLineBelow) {
  for (const char* font : {"DejaVu Sans", "Nimbus Sans Regular (Type 1)"}) {
    SCOPED_TRACE(font);
    const Box one = Whole(Render("Line1", font));
    const Mask two = Render("Line1\nLine2", font);
    ASSERT_FALSE(two.on.empty());
    const std::vector<Box> lines = Runs(two, false);
    ASSERT_EQ(lines.size(), 2u);
    // The first line stays at the height of a text of one line; the
    // second starts at its left and lies below it, by more than a
    // line's height.
    EXPECT_LE(std::abs(lines[0].y0 - one.y0), 2);
    EXPECT_LE(std::abs(lines[0].y1 - one.y1), 2);
    EXPECT_LE(std::abs(lines[1].x0 - lines[0].x0), 3);
    EXPECT_GT(lines[1].y0, lines[0].y1);
    EXPECT_GT(lines[1].y0 - lines[0].y0, lines[0].Height());
    // CR LF and CR break the line as LF does (the same glyphs in either
    // kind of font: once is enough).
    if (font != std::string("DejaVu Sans")) continue;
    for (const char* text : {"Line1\r\nLine2", "Line1\rLine2"}) {
      const Mask other = Render(text, font);
      EXPECT_TRUE(other.on == two.on)
          << "as with LF: " << (text[5] == '\r' && text[6] == '\n' ? "CR LF" : "CR");
    }
  }
}

} // namespace
