// The emberline command answering the filter's name and open-file dialogs:
// a custom view, chosen by name later in the run that made it (the
// workspace keeps the camera, not the custom views), and a custom path made
// by Convert and a texture file, each made in one run and chosen by name in
// the next, as the workspace keeps them.
//
// What a custom thing must show comes from the standard thing it was made
// of, rendered in a settings folder of its own: the custom view "High" made
// from Top renders as Top does, the custom path made from Wave renders as
// the run that made it, and a red texture turns the text's pixels red where
// the default colour paints them blue.
#include "emberline_runs.h"

#include "host/png_io.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using cvtest::Ran;

class DialogAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = cvtest::test_tmp_dir();
        photo_ = dir_ + "/photo.png";
        const e2e::SettingsFolder settings;
        const Ran made =
            e2e::Spawn({EMBERLINE_SAMPLE, photo_}, settings.Path(), dir_ + "/sample.err");
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // One run with the settings folder given; the result's path.
    std::string Run(const e2e::SettingsFolder& settings, const std::string& name,
                    std::vector<std::string> script) {
        const std::string out = dir_ + "/" + name + ".png";
        std::vector<std::string> args = {EMBERLINE_COMMAND, photo_, "-o", out};
        args.insert(args.end(), script.begin(), script.end());
        const Ran ran = e2e::Spawn(args, settings.Path(), dir_ + "/" + name + ".err");
        EXPECT_EQ(ran.status, 0) << name << ": " << ran.err;
        return out;
    }

    // The largest difference of a channel between two pictures of one size.
    static int Worst(const host::Image& a, const host::Image& b) {
        EXPECT_EQ(a.pixels.size(), b.pixels.size());
        int worst = 0;
        for (std::size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i)
            worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
        return worst;
    }
    // Pixels whose colour differs by more than 2 levels.
    static std::size_t Differing(const host::Image& a, const host::Image& b) {
        std::size_t count = 0;
        for (std::size_t p = 0; p + 2 < std::min(a.pixels.size(), b.pixels.size()); p += 3)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.pixels[p + c]) - int(b.pixels[p + c])) > 2) {
                    ++count;
                    break;
                }
        return count;
    }

    std::string dir_;
    std::string photo_;
};

const std::vector<std::string> kHello = {"--set", "text=Hello", "--set", "font=DejaVu Sans"};

std::vector<std::string> With(std::vector<std::string> more) {
    std::vector<std::string> all = kHello;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

TEST_F(DialogAnswers, ACustomViewMadeFromTopRendersAsTop) {
    const e2e::SettingsFolder topSettings;
    const host::Image top =
        e2e::Load(Run(topSettings, "top", With({"--set", "view=Top", "--press", "OK"})));
    const e2e::SettingsFolder homeSettings;
    const host::Image home = e2e::Load(Run(homeSettings, "home", With({"--press", "OK"})));

    const e2e::SettingsFolder highSettings;
    const host::Image high =
        e2e::Load(Run(highSettings, "high",
                      With({"--set", "view=Top", "--name", "High", "--set", "view=Set View...",
                            "--set", "view=Home", "--set", "view=High", "--press", "OK"})));
    EXPECT_LE(Worst(high, top), 2);
    EXPECT_GT(Differing(home, top), 500u) << "Top shows the text otherwise than Home";
}

// A flat preset and one that winds through space (the custom paths file
// holds no start frame: the path read back takes it from its shape alone,
// as the converted one did).
TEST_F(DialogAnswers, APathConvertedUnderANameIsChosenByItInTheNextRun) {
    const e2e::SettingsFolder fresh;
    const host::Image line = e2e::Load(Run(fresh, "line", With({"--press", "OK"})));

    for (const std::string preset : {"Wave", "Vortex"}) {
        SCOPED_TRACE(preset);
        const e2e::SettingsFolder kept;
        const host::Image converted =
            e2e::Load(Run(kept, preset + "-converted",
                          With({"--set", "path=" + preset, "--name", "My " + preset, "--press",
                                "Convert", "--press", "OK"})));
        Run(kept, preset + "-back-to-line", {"--set", "path=Line", "--press", "OK"});
        const host::Image again = e2e::Load(
            Run(kept, preset + "-chosen", {"--set", "path=My " + preset, "--press", "OK"}));
        EXPECT_LE(Worst(again, converted), 2);
        EXPECT_GT(Differing(again, line), 500u) << "the text follows the path, not the line";
    }
}

// A 24-bit Windows bitmap of one colour.
void WriteBitmap(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t size = 54u + std::uint32_t(rowBytes) * std::uint32_t(height);
    std::vector<std::uint8_t> file(size, 0);
    auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = std::uint8_t(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(width), 4);
    put(22, std::uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + std::size_t(y) * rowBytes + std::size_t(x) * 3;
            file[at] = b;
            file[at + 1] = g;
            file[at + 2] = r;
        }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), long(size));
}

TEST_F(DialogAnswers, ATextureFileTurnsTheTextRedAndIsChosenByItsNameInTheNextRun) {
    const std::string red = dir_ + "/red.bmp";
    WriteBitmap(red, 32, 32, 230, 20, 20);
    const host::Image photo = e2e::Load(photo_);

    const e2e::SettingsFolder fresh;
    const host::Image blue = e2e::Load(Run(fresh, "blue", With({"--press", "OK"})));
    const e2e::SettingsFolder kept;
    const host::Image textured = e2e::Load(
        Run(kept, "textured",
            With({"--texture", red, "--set", "surface=New Texture...", "--press", "OK"})));
    // Where the blue text lies, the textured text is red.
    std::size_t text = 0, redThere = 0;
    for (std::size_t p = 0; p + 2 < photo.pixels.size(); p += 3) {
        const std::uint8_t* b = &blue.pixels[p];
        if (!(b[2] > b[0] + 40 && b[2] > b[1] + 20) || std::equal(b, b + 3, &photo.pixels[p]))
            continue;
        ++text;
        const std::uint8_t* t = &textured.pixels[p];
        if (t[0] > t[1] + 40 && t[0] > t[2] + 40) ++redThere;
    }
    ASSERT_GT(text, 500u);
    EXPECT_GT(redThere, text * 9 / 10) << redThere << " of " << text;

    const host::Image again =
        e2e::Load(Run(kept, "red-again", {"--set", "surface=red.bmp", "--press", "OK"}));
    EXPECT_LE(Worst(again, textured), 2);
}

} // namespace
