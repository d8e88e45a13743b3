// What a user brings and keeps, through the emberline command: texture
// pictures larger than the kernel renderer's textures are used (reduced),
// never rendered as black letters, a damaged preferences file does not
// take the custom paths with it, and one that is an endless device is read
// for the length it has.
#include "emberline_runner.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using emberline_test::CountedPathNames;
using emberline_test::Load;
using emberline_test::ReadAll;
using emberline_test::RunEmberline;
using emberline_test::Settings;

void PutLE(std::vector<std::uint8_t> &b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// A 24-bit Windows bitmap of one colour.
void WriteBitmap(const std::string &path, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::uint32_t row = (std::uint32_t(width) * 3 + 3) & ~3u, size = row * std::uint32_t(height);
    std::vector<std::uint8_t> file = {'B', 'M'};
    PutLE(file, 54 + size, 4);
    PutLE(file, 0, 4);
    PutLE(file, 54, 4);
    PutLE(file, 40, 4);
    PutLE(file, std::uint32_t(width), 4);
    PutLE(file, std::uint32_t(height), 4);
    PutLE(file, 1, 2);
    PutLE(file, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLE(file, i == 1 ? size : 0, 4);
    std::vector<std::uint8_t> line(row, 0);
    for (int x = 0; x < width; ++x)
        line[size_t(x) * 3] = b, line[size_t(x) * 3 + 1] = g, line[size_t(x) * 3 + 2] = r;
    for (int y = 0; y < height; ++y)
        file.insert(file.end(), line.begin(), line.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
}

// A red picture wider or taller than the kernel renderer's textures (2 048
// texels a side) gives the letters the picture of that colour that fits
// gives them, never black ones, and the user is told of the reduction.
TEST(EmberlineTextures, APictureLargerThanATextureTakesGivesItsColourNotBlack) {
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "160x120");
    const host::Image before = Load(photo);
    host::Image fitting;
    struct Case {
        int width, height;
    } cases[] = {{2048, 64}, {2049, 64}, {64, 2049}};
    for (const Case &c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name);
        const std::string picture = dir + "/red-" + name + ".bmp", out = dir + "/out-" + name + ".png";
        WriteBitmap(picture, c.width, c.height, 255, 0, 0);
        const Settings settings;
        const cvtest::Ran ran = RunEmberline({photo, "-o", out, "--set", "text=Hi", "--texture", picture, "--set",
                                              "surface=New Texture...", "--press", "OK"},
                                             settings);
        ASSERT_EQ(ran.status, 0) << ran.err;
        // The kernel renderer's note of the reduction (diagnostic 690, in
        // words or numbers) is shown as an alert, once; none for a picture
        // that fits.
        const std::string alert = "emberline: alert (Corvane Brisa for Emberline): ";
        const size_t at = ran.err.find(alert);
        if (c.width == 2048) {
            EXPECT_EQ(at, std::string::npos) << ran.err;
        } else {
            ASSERT_NE(at, std::string::npos) << ran.err;
            const std::string note = ran.err.substr(at, ran.err.find('\n', at) - at);
            for (const char *says : {"690", "2049", "2048"})
                EXPECT_NE(note.find(says), std::string::npos) << note;
            EXPECT_EQ(ran.err.find(alert, at + 1), std::string::npos) << ran.err;
        }
        const host::Image after = Load(out);
        ASSERT_EQ(after.width, before.width);
        ASSERT_EQ(after.height, before.height);
        if (c.width == 2048) {
            fitting = after;
            continue;
        }
        long changed = 0, black = 0, unlike = 0;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) {
                const std::uint8_t *a = after.Pixel(x, y), *b = before.Pixel(x, y), *f = fitting.Pixel(x, y);
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(a[k]) - int(f[k])) > 2) {
                        ++unlike;
                        break;
                    }
                if (std::equal(a, a + 3, b))
                    continue;
                ++changed;
                black += std::max({a[0], a[1], a[2]}) < 40;
            }
        EXPECT_GT(changed, 200);
        EXPECT_LT(black, changed / 20);
        EXPECT_EQ(unlike, 0) << "pixels unlike those the fitting picture gives";
    }
}


// One bit flipped inside the camera record of the preferences file: the
// next run falls back to the default settings but keeps the custom path,
// which later runs still offer.
TEST(EmberlineSettings, ADamagedPreferencesFileKeepsTheCustomPaths) {
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "160x120");
    const Settings settings;
    const std::vector<std::string> io = {photo, "-o", dir + "/out.png"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = io;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    cvtest::Ran ran = RunEmberline(
        with({"--set", "path=Wave", "--name", "My Wave", "--press", "Convert", "--press", "OK"}), settings);
    ASSERT_EQ(ran.status, 0) << ran.err;

    const std::string preferences = settings.Files() + "/Quintara 3D EmberlineFilter Preferences";
    const std::string paths = settings.Files() + "/Quintara 3D Emberline Custom Paths";
    const std::vector<char> pathsBefore = ReadAll(paths);
    std::vector<char> file = ReadAll(preferences);
    const std::string key("Camera", 7); // with its NUL
    const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
    ASSERT_NE(at, file.end());
    at[std::ptrdiff_t(key.size()) + 1] ^= 0x04;
    std::ofstream(preferences, std::ios::binary | std::ios::trunc).write(file.data(), std::streamsize(file.size()));

    ran = RunEmberline(with({"--set", "text=Again", "--press", "OK"}), settings);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ReadAll(paths), pathsBefore) << "the custom paths file was written with what it held";
    ran = RunEmberline(with({"--set", "path=My Wave", "--press", "OK"}), settings);
    EXPECT_EQ(ran.status, 0) << ran.err;
}

// A preferences file that is an endless device, or a link to one, reads
// as the length the file system gives it (none): the run takes the default
// settings, renders and ends, where it once read blocks for ever; saving
// the settings into a device that takes nothing (/dev/full) fails as any
// full disk does. (The run is stopped after a minute, which only a read
// without end takes.)
TEST(EmberlineSettings, APreferencesFileThatIsADeviceIsReadForItsLength) {
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "160x120");
    for (const char *device : {"/dev/zero", "/dev/full", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        const Settings settings;
        std::filesystem::create_directories(settings.Files());
        const std::string preferences = settings.Files() + "/Quintara 3D EmberlineFilter Preferences";
        std::filesystem::create_symlink(device, preferences);
        const std::string out = dir + "/device.png";
        std::filesystem::remove(out);
        const cvtest::Ran ran = RunEmberline({photo, "-o", out, "--set", "text=Device", "--press", "OK"}, settings, "",
                                             {"/usr/bin/timeout", "60"});
        ASSERT_NE(ran.status, 124) << "the run read its preferences without end";
        if (std::string(device) == "/dev/full") {
            EXPECT_EQ(ran.status, 6) << ran.err;
            EXPECT_NE(ran.err.find("the settings were not saved: /dev/full: No space left on device"),
                      std::string::npos)
                << ran.err;
        } else {
            EXPECT_EQ(ran.status, 0) << ran.err;
        }
        EXPECT_TRUE(std::filesystem::exists(out));
    }
}

// --name answers the Delete Path dialog with the custom path to delete: the
// path leaves the menu and the custom paths file; a name the dialog does
// not list, or a dialog with nothing to delete, exits 2 saying what it lists.
TEST(EmberlineSettings, DeletePathTakesTheCustomPathNamed) {
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png";
    emberline_test::MakePhoto(photo, "64x48");
    const Settings settings;
    const std::string paths = settings.Files() + "/Quintara 3D Emberline Custom Paths";
    const std::string del = "path=Delete Path...";
    struct Step {
        std::vector<std::string> script;
        int status;
        std::string said;                // empty: nothing said
        std::vector<std::string> stored; // the custom paths the file counts after it
    } const steps[] = {
        {{"--set", "path=Wave", "--name", "W", "--press", "Convert", "--set", "path=Helix", "--name", "V", "--press",
          "Convert", "--press", "OK"},
         0,
         "",
         {"W", "V"}},
        {{"--set", del},
         2,
         "--set " + del +
             ": it opened a dialog that nothing answered (the custom path to delete: "
             "give --name NAME before it)",
         {"W", "V"}},
        {{"--name", "W", "--set", del, "--press", "OK"}, 0, "", {"V"}},
        // The next run's menu offers V alone.
        {{"--name", "X", "--set", del},
         2,
         "--name X: the window offers no custom path named 'X'; it offers 'V';",
         {"V"}},
        // The second Delete Path... has nothing left to offer.
        {{"--name", "V", "--set", del, "--name", "V", "--set", del},
         2,
         "--name V: the window offers no custom path named 'V' (it offers none);",
         {"V"}},
    };
    for (const Step &s : steps) {
        std::vector<std::string> args = {photo, "-o", dir + "/out.png"};
        args.insert(args.end(), s.script.begin(), s.script.end());
        std::string line;
        for (const std::string &a : s.script)
            line += a + " ";
        SCOPED_TRACE(line);
        const cvtest::Ran ran = RunEmberline(args, settings);
        EXPECT_EQ(ran.status, s.status) << ran.err;
        if (s.said.empty())
            EXPECT_EQ(ran.err, "");
        else
            EXPECT_NE(ran.err.find(s.said), std::string::npos) << ran.err;
        EXPECT_EQ(CountedPathNames(paths), s.stored);
    }
}

} // namespace

namespace {

// A texture file chosen a second time is a new entry bearing the name of
// the one shown: the command takes it as made, not as nothing made.
TEST(EmberlineTextures, AFileChosenAgainIsTaken) {
    const std::string dir = cvtest::test_tmp_dir(), photo = dir + "/photo.png", picture = dir + "/again.bmp";
    emberline_test::MakePhoto(photo, "64x48");
    WriteBitmap(picture, 4, 4, 255, 0, 0);
    const Settings settings;
    const cvtest::Ran ran = RunEmberline(
        {photo, "-o", dir + "/out.png", "--set", "text=Hi", "--texture", picture, "--set", "surface=New Texture...",
         "--texture", picture, "--set", "surface=New Texture...", "--press", "OK"},
        settings);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
}

} // namespace
