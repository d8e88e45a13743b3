// How the emberline command lays a text out on the photograph, read back
// from the picture: lines placed as one block by the widest, a line's start
// whatever the letter spacing, the whole text on the photograph for every
// path, and a text with nothing to draw refused as an empty one is.
#include "filter/model/glyphs/picture_letters.h"
#include "platform/host/emberline_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using emberline_test::Settings;
using namespace picture_letters;

class TextLayoutInEmberline : public ::testing::Test {
 protected:
  // The photograph of that size ("WxH"), made once.
  std::string Photo(const std::string& size) {
    const std::string path = cvtest::test_tmp_dir() + "/photo" + size + ".png";
    if (!std::filesystem::exists(path)) emberline_test::MakePhoto(path, size);
    return path;
  }

  struct Run {
    int status = -1;
    std::string err;
    bool written = false;
    Mask mask; // what the text changed; empty when nothing was written
  };

  // emberline on the photograph with these settings, OK pressed.
  Run Render(const std::string& size, const std::vector<std::string>& sets) {
    const std::string photo = Photo(size);
    const std::string out = cvtest::test_tmp_dir() + "/layout" + std::to_string(serial_++) + ".png";
    std::vector<std::string> args{photo, "-o", out};
    for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
    args.insert(args.end(), {"--press", "OK"});
    const cvtest::Ran ran = emberline_test::RunEmberline(args, settings_);
    Run run{ran.status, ran.err, std::filesystem::exists(out), {}};
    if (run.written) run.mask = Changed(emberline_test::Load(photo), emberline_test::Load(out));
    return run;
  }

  Settings settings_;
  int serial_ = 0;
};

// The middle column of a box, doubled (to stay whole).
int Middle2(const Box& b) { return b.x0 + b.x1; }

TEST_F(TextLayoutInEmberline, LinesArePlacedByTheWidestAndStartWhereTheFirstDoes) {
  // On the straight path at its middle, a block of lines is centred on the
  // photograph whichever line is the widest.
  for (const char* text : {"Long\nA", "A\nLong"}) {
    SCOPED_TRACE(text);
    const Run run = Render("300x200", {"text=" + std::string(text), "path=Line"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Box> lines = Runs(run.mask, false);
    ASSERT_EQ(lines.size(), 2u);
    const Box all = Whole(run.mask);
    EXPECT_LE(std::abs(Middle2(all) - (run.mask.width - 1)), 8) << all.x0 << " to " << all.x1;
    // Both lines start at the left edge of the block.
    EXPECT_LE(std::abs(lines[0].x0 - lines[1].x0), 3);
  }
  // A line longer than the photograph is wide stays on it.
  {
    const Run run = Render("300x200", {"text=Longerline\nA", "path=Line"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Box all = Whole(run.mask);
    EXPECT_GT(all.x0, 0);
    EXPECT_LT(all.x1, run.mask.width - 1);
  }
  // With letters spaced apart, or drawn together, the second line still
  // starts where the first does; the spacing does move the letters.
  int widthAtZero = 0;
  for (const char* spacing : {"0", "50", "-20"}) {
    SCOPED_TRACE(std::string("spacing ") + spacing);
    const Run run =
        Render("300x200", {"text=HH\nHH", "path=Line", "spacing=" + std::string(spacing)});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Box> lines = Runs(run.mask, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LE(std::abs(lines[0].x0 - lines[1].x0), 3);
    EXPECT_LE(std::abs(lines[0].x1 - lines[1].x1), 3);
    if (std::string(spacing) == "0") widthAtZero = lines[0].Width();
    if (std::string(spacing) == "50") {
      EXPECT_GT(lines[0].Width(), widthAtZero + 10);
    }
  }
}

TEST_F(TextLayoutInEmberline, EveryPathKeepsTheWholeTextOnThePhotograph) {
  // The framing goes by the photograph's shape, not its size: small ones
  // of the shapes of 800 x 500 and 700 x 700 keep the runs short.
  struct Case {
    const char* size;
    const char* path;
    const char* text;
  };
  const Case cases[] = {
      {"160x100", "Bump", "Quintara 3D"},
      {"140x140", "Bump", "Quintara 3D"},
      {"140x140", "Line", "Quintara 3D"},
      {"140x140", "Ellipse", "Quintara 3D"},
      {"140x140", "Wave", "The quick brown fox jumps over the lazy dog"},
      {"140x140", "Decaying Wave", "Quintara 3D"},
      {"140x140", "Helix", "Quintara 3D"},
      {"140x140", "Spherical Helix", "Quintara 3D"},
      {"140x140", "Vortex", "Quintara 3D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " on " + c.size);
    const Run run = Render(c.size, {"text=" + std::string(c.text), "path=" + std::string(c.path)});
    ASSERT_EQ(run.status, 0) << run.err;
    const Box all = Whole(run.mask);
    // Drawn, and clear of every edge.
    ASSERT_LE(all.x0, all.x1);
    EXPECT_GT(Count(run.mask, all), 40);
    EXPECT_GT(all.x0, 0);
    EXPECT_GT(all.y0, 0);
    EXPECT_LT(all.x1, run.mask.width - 1);
    EXPECT_LT(all.y1, run.mask.height - 1);
  }
}

TEST_F(TextLayoutInEmberline, ATextWithNothingToDrawIsRefusedAsAnEmptyOneIs) {
  const Run empty = Render("60x45", {"text="});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("Nothing to render!"), std::string::npos) << empty.err;
  EXPECT_FALSE(empty.written);
  for (const char* blanks : {"   ", " \t\r\n\n "}) {
    SCOPED_TRACE(testing::PrintToString(std::string(blanks)));
    const Run run = Render("60x45", {"text=" + std::string(blanks)});
    EXPECT_EQ(run.status, empty.status);
    EXPECT_NE(run.err.find("Nothing to render!"), std::string::npos) << run.err;
    EXPECT_FALSE(run.written);
  }
  // Blanks around a letter do not hide it.
  const Run letter = Render("60x45", {"text= \tx\n"});
  ASSERT_EQ(letter.status, 0) << letter.err;
  EXPECT_GT(Count(letter.mask, Whole(letter.mask)), 5);
}

} // namespace
