// The emberline command refusing a script the window would not follow as
// written: an answer no question asked for, a question nothing answered, a
// text or a name longer than its field, a name the window does not offer,
// Convert where the window shows no Convert button, a name the window does
// not take, and a font without glyphs for the text. Each run exits with its
// status, says why on standard error and writes no image; a refused run
// stores nothing for the next one.
#include "emberline_runs.h"

#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cvtest::Ran;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Refusals : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = cvtest::test_tmp_dir();
        photo_ = dir_ + "/refusals-photo.png";
        const e2e::SettingsFolder settings;
        const Ran made = e2e::Spawn({EMBERLINE_SAMPLE, "--size", "96x72", photo_}, settings.Path(),
                                    dir_ + "/sample.err");
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // One run; its image, when written, is Out(name).
    Ran Run(const e2e::SettingsFolder& settings, const std::string& name,
            std::vector<std::string> script) {
        std::filesystem::remove(Out(name));
        std::vector<std::string> args = {EMBERLINE_COMMAND, photo_, "-o", Out(name)};
        args.insert(args.end(), script.begin(), script.end());
        return e2e::Spawn(args, settings.Path(), dir_ + "/" + name + ".err");
    }
    std::string Out(const std::string& name) const { return dir_ + "/" + name + ".png"; }

    // A refused run: the status, the reason, and no image.
    void ExpectRefused(const e2e::SettingsFolder& settings, const std::string& name,
                       std::vector<std::string> script, int status, const std::string& said) {
        const Ran ran = Run(settings, name, std::move(script));
        EXPECT_EQ(ran.status, status) << name << ": " << ran.err;
        EXPECT_NE(ran.err.find(said), std::string::npos) << name << ": " << ran.err;
        EXPECT_FALSE(std::filesystem::exists(Out(name))) << name;
    }

    std::string dir_;
    std::string photo_;
};

TEST_F(Refusals, AnAnswerNoQuestionAskedForExitsTwo) {
    const e2e::SettingsFolder settings;
    const std::string said =
        "--answer: 1 of 1 answers went unasked (no question was asked after them)";
    ExpectRefused(settings, "yes-unasked", {"--set", "text=Ab", "--answer", "yes", "--press", "OK"},
                  2, said);
    // The script's own final OK asks nothing either.
    ExpectRefused(settings, "no-unasked", {"--set", "text=Ab", "--answer", "no"}, 2, said);
}

// "One" is made from Wave; a Convert of Helix under the same name asks
// whether to replace it, and nothing answers: the run ends and "One" still
// renders as the wave. Answered yes, the same Convert is taken.
TEST_F(Refusals, AQuestionNothingAnsweredEndsTheRunAndChangesNothing) {
    const e2e::SettingsFolder kept;
    const Ran one = Run(kept, "one",
                        {"--set", "text=Ab", "--set", "path=Wave", "--name", "One", "--press",
                         "Convert", "--press", "OK"});
    ASSERT_EQ(one.status, 0) << one.err;
    ExpectRefused(
        kept, "unanswered",
        {"--set", "path=Helix", "--name", "One", "--press", "Convert", "--press", "OK"}, 2,
        "--press Convert: the filter asked \"Do you want to replace the existing path: One ?\" and "
        "nothing answered it");
    const Ran again = Run(kept, "one-again", {"--set", "path=One", "--press", "OK"});
    ASSERT_EQ(again.status, 0) << again.err;
    const host::Image first = e2e::Load(Out("one")), second = e2e::Load(Out("one-again"));
    ASSERT_EQ(first.pixels.size(), second.pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < first.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(first.pixels[i]) - int(second.pixels[i])));
    EXPECT_LE(worst, 2) << "One is still the wave";

    const Ran yes = Run(kept, "replaced",
                        {"--set", "path=Helix", "--name", "One", "--answer", "yes", "--press",
                         "Convert", "--press", "OK"});
    EXPECT_EQ(yes.status, 0) << yes.err;
}

TEST_F(Refusals, TextsAndNamesLongerThanTheirFieldsAreRefusedSayingWhatWouldBeCut) {
    const e2e::SettingsFolder settings;
    // The Text field takes 126 bytes.
    ExpectRefused(
        settings, "text-127", {"--set", "text=" + std::string(126, 'a') + "Z"}, 2,
        "the Text field takes 126 bytes and the text has 127 bytes; its last 1 byte ('Z') "
        "would be cut");
    ExpectRefused(
        settings, "text-300", {"--set", "text=" + std::string(300, 'b')}, 2,
        "the Text field takes 126 bytes and the text has 300 bytes; its last 174 bytes ('" +
            std::string(20, 'b') + "...') would be cut");
    // 64 two-byte letters: the cut falls before the last whole one, and what
    // is shown is whole letters.
    std::string cyrillic;
    for (int i = 0; i < 64; ++i) cyrillic += "\xD0\xB1"; // б
    ExpectRefused(settings, "text-cyrillic", {"--set", "text=" + cyrillic}, 2,
                  "--set text=" + cyrillic.substr(0, 20) +
                      "...: the Text field takes 126 bytes and the text has 128 bytes (64 "
                      "characters); its last 2 bytes (1 character) ('\xD0\xB1') would be cut");
    // The name dialogs take 39 bytes, for paths and views alike.
    const std::string name39(39, 'n');
    ExpectRefused(settings, "path-name-40",
                  {"--set", "path=Wave", "--name", name39 + "X", "--press", "Convert"}, 2,
                  "--name " + name39 +
                      "X: the name field kept 39 of the name's 40 bytes; it would be cut to '" +
                      name39 + "'");
    ExpectRefused(settings, "view-name-40", {"--name", name39 + "Y", "--set", "view=Set View..."},
                  2, "the name field kept 39 of the name's 40 bytes");
    // Twenty two-byte letters: 38 bytes are whole letters, the 39th would
    // split one.
    const std::string name20 = cyrillic.substr(0, 40), name19 = cyrillic.substr(0, 38);
    ExpectRefused(settings, "path-name-cyrillic",
                  {"--set", "path=Wave", "--name", name20, "--press", "Convert"}, 2,
                  "--name " + name20 +
                      ": the name field kept 38 of the name's 40 bytes (19 of its 20 characters); "
                      "it would be cut to '" +
                      name19 + "'");
    const Ran whole =
        Run(settings, "view-name-39",
            {"--set", "text=Ab", "--name", name39, "--set", "view=Set View...", "--press", "OK"});
    EXPECT_EQ(whole.status, 0) << whole.err;
}

TEST_F(Refusals, ANameTheWindowDoesNotOfferListsWhatItOffers) {
    const e2e::SettingsFolder settings;
    // A short list, whole: the paths, and no separator line.
    ExpectRefused(settings, "spiral", {"--set", "path=Spiral"}, 2,
                  "the window offers no path named 'Spiral'; it offers 'Line', 'Ellipse', 'Wave',");
    const std::string spiral = ReadFile(dir_ + "/spiral.err");
    EXPECT_NE(spiral.find("'Helix'"), std::string::npos) << spiral;
    EXPECT_NE(spiral.find("'New Path...'"), std::string::npos) << spiral;
    EXPECT_EQ(spiral.find("'--"), std::string::npos) << spiral;
    ExpectRefused(settings, "renderer", {"--set", "renderer=Nope"}, 2, "'Interactive'");

    // A long list: the nearest first, then every entry on a line of its own.
    // A Type 1 font goes by its menu name.
    const Ran font = Run(settings, "font", {"--set", "font=Nimbus Sans"});
    EXPECT_EQ(font.status, 2) << font.err;
    const std::size_t reason = font.err.find("emberline: --set font=");
    ASSERT_NE(reason, std::string::npos) << font.err;
    const std::string first = font.err.substr(reason, font.err.find('\n', reason) - reason);
    EXPECT_NE(first.find("the window offers no font named 'Nimbus Sans'; the nearest of its "),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("'Nimbus Sans Regular (Type 1)'"), std::string::npos) << first;
    const std::string head = "emberline: the ";
    const std::size_t at = font.err.find(head);
    ASSERT_NE(at, std::string::npos) << font.err;
    const int count = std::atoi(font.err.c_str() + at + head.size());
    std::size_t lines = 0;
    for (std::size_t p = font.err.find("\nemberline:   "); p != std::string::npos;
         p = font.err.find("\nemberline:   ", p + 1))
        ++lines;
    EXPECT_GT(count, 12);
    EXPECT_EQ(lines, std::size_t(count)) << font.err;
    EXPECT_NE(font.err.find("\nemberline:   DejaVu Sans\n"), std::string::npos) << font.err;
    EXPECT_NE(font.err.find("\nemberline:   Nimbus Sans Regular (Type 1)\n"), std::string::npos)
        << font.err;
}

// Convert is shown for computed paths only; a name the window already
// offers is refused and asked for again.
TEST_F(Refusals, ConvertAndNameRefusalsSayWhy) {
    const e2e::SettingsFolder kept;
    const Ran made = Run(kept, "my-wave",
                         {"--set", "text=Ab", "--set", "path=Wave", "--name", "My Wave", "--press",
                          "Convert", "--press", "OK"});
    ASSERT_EQ(made.status, 0) << made.err;
    ExpectRefused(
        kept, "custom", {"--set", "path=My Wave", "--name", "Again", "--press", "Convert"}, 2,
        "--press Convert: the window shows no Convert button for the custom path 'My Wave'");
    ExpectRefused(kept, "own-entry",
                  {"--set", "path=Helix", "--name", "Wave", "--press", "Convert"}, 2,
                  "--press Convert: the window did not take the name 'Wave' (it names 'Wave', one "
                  "of the window's "
                  "own entries");
    ExpectRefused(
        kept, "kept",
        {"--set", "path=Helix", "--name", "my wave", "--answer", "no", "--press", "Convert"}, 2,
        "the window did not take the name 'my wave' (--answer no kept the existing 'My Wave')");
}

// Nothing of "Hello" is in a symbol or dingbat font, nor are Cyrillic
// letters (0xB1 is not read as a plus-minus sign here): each character the
// font lacks is a missing-glyph box, as in a TrueType font, so the text is
// drawn (exit 0 only when pixels changed) and nothing is refused.
TEST_F(Refusals, AFontWithoutGlyphsForTheTextDrawsAMissingGlyphBoxPerCharacter) {
    const e2e::SettingsFolder settings;
    for (const std::string font :
         {"Standard Symbols PS Regular (Type 1)", "D050000L Regular (Type 1)"})
        for (const std::string text : {"Hello", "\xD0\xB1\xD0\xB1"}) {
            const Ran boxes =
                Run(settings, "boxes", {"--set", "text=" + text, "--set", "font=" + font});
            EXPECT_EQ(boxes.status, 0) << font << ", " << text << ": " << boxes.err;
        }
    const Ran drawn = Run(settings, "glyphs",
                          {"--set", "text=Hello", "--set", "font=Nimbus Sans Regular (Type 1)"});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
}

} // namespace
