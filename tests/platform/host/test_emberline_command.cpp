// The emberline command as a user runs it: exit statuses, messages on
// standard error, and files written whole or not at all.
#include "host/png_io.h"
#include "support/run_program.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using cvtest::Ran;

Ran RunEmberline(const std::vector<std::string> &args) {
    std::vector<std::string> all = {EMBERLINE_COMMAND};
    all.insert(all.end(), args.begin(), args.end());
    return cvtest::run_program(all, cvtest::test_tmp_dir() + "/stderr.txt");
}

void MakePhoto(const std::string &path, bool alpha) {
    host::Image image(48, 36, alpha ? 4 : 3);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 3));
    std::string error;
    ASSERT_TRUE(host::WritePng(path, image, error)) << error;
}

host::Image Load(const std::string &path) {
    host::Image image;
    host::PngReadInfo info;
    std::string error;
    EXPECT_TRUE(host::ReadPng(path, image, info, error)) << path << ": " << error;
    return image;
}

// Every test's settings live in a folder of its own, under a short path:
// the font configuration library leaks in its own parser under a settings
// folder of a hundred characters or more.
class SettingsFolder {
public:
    SettingsFolder() {
        char folder[] = "/tmp/emberline-settings-XXXXXX";
        if (mkdtemp(folder))
            path_ = folder;
        EXPECT_FALSE(path_.empty());
        setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    }
    ~SettingsFolder() {
        unsetenv("XDG_CONFIG_HOME");
        if (!path_.empty())
            fs::remove_all(path_);
    }
    SettingsFolder(const SettingsFolder &) = delete;
    SettingsFolder &operator=(const SettingsFolder &) = delete;
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// Pixels whose bytes differ between two images of one size.
size_t ChangedPixels(const host::Image &a, const host::Image &b, int channels) {
    size_t changed = 0;
    for (size_t p = 0; p < a.pixels.size() / a.channels; ++p)
        for (int c = 0; c < channels; ++c)
            if (a.pixels[p * a.channels + c] != b.pixels[p * b.channels + c]) {
                ++changed;
                break;
            }
    return changed;
}

TEST(EmberlineCommand, OkRendersTheTextIntoRgbAndRgbaImages) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir();
    for (bool alpha : {false, true}) {
        const std::string in = dir + (alpha ? "/rgba.png" : "/rgb.png");
        const std::string out = dir + (alpha ? "/rgba-out.png" : "/rgb-out.png");
        MakePhoto(in, alpha);
        const Ran ran = RunEmberline({in, "-o", out, "--set", "text=Ab", "--press", "OK"});
        EXPECT_EQ(ran.status, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        const host::Image result = Load(out);
        EXPECT_EQ(result.channels, alpha ? 4 : 3);
        EXPECT_GT(ChangedPixels(result, Load(in), 3), 20u);
    }
    // Protected transparency: the colours change, the transparency never;
    // a preview is written beside it.
    const Ran ran = RunEmberline({dir + "/rgba.png", "--protect-alpha", "-o", dir + "/p.png", "--desktop", "260x200",
                                  "--preview-out", dir + "/preview.png", "--press", "OK"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    const host::Image in = Load(dir + "/rgba.png"), out = Load(dir + "/p.png");
    ASSERT_EQ(out.pixels.size(), in.pixels.size());
    for (size_t p = 3; p < in.pixels.size(); p += 4)
        ASSERT_EQ(out.pixels[p], in.pixels[p]) << "pixel " << p / 4;
    EXPECT_GT(ChangedPixels(out, in, 3), 20u);
    const host::Image preview = Load(dir + "/preview.png");
    // 48 x 36 on 20 x 20 pixels to spare: reduced by 3.
    EXPECT_EQ(preview.width, 16);
    EXPECT_EQ(preview.height, 12);
}

// Every message is the command's own, in its words.
TEST(EmberlineCommand, TheScriptCancelsNamesItCannotFindAndAlerts) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir();
    const std::string in = dir + "/in.png", out = dir + "/out.png";
    MakePhoto(in, false);
    struct Case {
        std::vector<std::string> script;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {{"--press", "Cancel"}, 1, "the filter stopped at start (--press Cancel cancelled it)"},
        {{"--set", "font=No Such Font", "--press", "OK"}, 2, "offers no font named 'No Such Font'"},
        {{"--set", "surface=Marble"}, 2, "offers no surface named 'Marble'"},
        {{"--set", "renderer=corvane brisa for emberline"}, 2, "no renderer named"},
        // OK with no text: the alert goes to stderr, the window stays and the
        // script's end cancels it.
        {{"--set", "text=", "--press", "OK"},
         1,
         "Warning!\nNothing to render!\nemberline: the filter stopped at start (the window was still open when the "
         "script ended, after the alert above, so the script cancelled it)"},
        // A text of no size, or on a path with no room for any of its
        // letters, draws nothing: told as an empty text is.
        {{"--set", "width=0", "--press", "OK"}, 1, "Warning!\nNothing to render!\n"},
        {{"--set", "height=0", "--press", "OK"}, 1, "Warning!\nNothing to render!\n"},
        {{"--set", "width=0", "--set", "height=0", "--press", "OK"}, 1, "Warning!\nNothing to render!\n"},
        {{"--set", "path=Ellipse", "--set", "path1=0", "--set", "path2=0"}, 1, "Warning!\nNothing to render!\n"},
        {{"--set", "path=Wave", "--set", "path1=0", "--set", "path2=0"}, 1, "Warning!\nNothing to render!\n"},
        {{"--set", "path=Helix", "--set", "path1=0", "--set", "path2=0"}, 1, "Warning!\nNothing to render!\n"},
        // Letters the path has no room for are told at Preview, before OK.
        {{"--set", "text=The quick brown fox jumps over the lazy dog again", "--set", "path=Wave", "--press", "Preview",
          "--press", "Cancel"},
         1,
         ": left out of the picture.\nemberline: the filter stopped at start (--press Cancel cancelled it)"},
        // Delete Path... with no custom path to delete says so in the window.
        {{"--set", "path=Delete Path..."}, 2, "alert (Emberline Alert): There are no custom paths to delete."},
    };
    for (const Case &c : cases) {
        fs::remove(out);
        std::vector<std::string> args = {in, "-o", out};
        args.insert(args.end(), c.script.begin(), c.script.end());
        const Ran ran = RunEmberline(args);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        // Told in the words of the command line, not the window layer's
        // ("script: item 1043 has no entry", "unscripted message box").
        EXPECT_EQ(ran.err.find("win32:"), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(out));
        // A run that does not apply writes nothing, in the settings folder
        // either: it starts empty and stays so.
        std::vector<std::string> written;
        for (const auto &entry : fs::recursive_directory_iterator(settings.Path()))
            if (!entry.is_directory())
                written.push_back(entry.path().string());
        EXPECT_TRUE(written.empty()) << c.script[0] << " " << c.script[1] << " wrote " << written.front();
    }
    // Without a press the script ends with OK.
    const Ran ran = RunEmberline({in, "-o", out, "--set", "font=DejaVu Sans"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(fs::exists(out));
}

TEST(EmberlineCommand, ALibraryWithoutTheEntryExitsFour) {
    const std::string dir = cvtest::test_tmp_dir();
    MakePhoto(dir + "/in.png", false);
    const Ran ran = RunEmberline({dir + "/in.png", "-o", dir + "/out.png", "--filter", NO_ENTRY_FILTER});
    EXPECT_EQ(ran.status, 4);
    EXPECT_EQ(ran.err.rfind("emberline: ", 0), 0u) << ran.err;
    EXPECT_NE(ran.err.find(NO_ENTRY_FILTER), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("ENTRYPOINT"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(dir + "/out.png"));

    const Ran missing = RunEmberline({dir + "/in.png", "-o", dir + "/out.png", "--filter", dir + "/none.so"});
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("none.so"), std::string::npos) << missing.err;
}

TEST(EmberlineCommand, TheFiltersRefusalsAndErrors) {
    const std::string dir = cvtest::test_tmp_dir();
    // Too small for a preview: the filter stops at Start without a message,
    // and the command says why. The preview is the image reduced to fit the
    // desktop less 240 x 180; the filter needs more than 5 pixels each way.
    struct Small {
        int width, height;
        const char *desktop;
        const char *said;
    } const small[] = {
        {1, 1, "1024x768",
         "(1 x 1) is too small for the filter: on a 1024 x 768 desktop its preview would be 1 x 1 "
         "pixels (reduced by 1), and the filter needs more than 5 each way"},
        {2, 2, "1024x768", "preview would be 2 x 2 pixels"},
        {4, 4, "1024x768", "preview would be 4 x 4 pixels"},
        {300, 1, "1024x768", "preview would be 300 x 1 pixels"},
        {1, 300, "1024x768", "preview would be 1 x 300 pixels"},
        // Nothing left beside the margin: reduced by the larger side, and
        // the desktop is what is too small.
        {48, 36, "100x100", "small.png (48 x 36) would be reduced by 48 to a preview of 1 x 0 pixels"},
    };
    std::string error;
    for (const Small &c : small) {
        const std::string in = dir + "/small.png";
        ASSERT_TRUE(host::WritePng(in, host::Image(c.width, c.height, 3), error));
        const Ran ran = RunEmberline({in, "-o", dir + "/out.png", "--desktop", c.desktop});
        EXPECT_EQ(ran.status, 3) << ran.err;
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(dir + "/out.png"));
    }
    host::Image tiny(4, 4, 3);
    ASSERT_TRUE(host::WritePng(dir + "/tiny.png", tiny, error));
    Ran ran = RunEmberline({dir + "/tiny.png", "-o", dir + "/out.png", "--filter", FAILING_FILTER});
    EXPECT_EQ(ran.status, 5) << ran.err;
    EXPECT_NE(ran.err.find("at prepare: -108 (not enough memory)"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(dir + "/out.png"));
}

TEST(EmberlineCommand, AValueTheFieldDoesNotTakeExitsTwoNamingItsRange) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir();
    MakePhoto(dir + "/in.png", false);
    struct Case {
        const char *set;
        const char *said;
    } const cases[] = {
        // The values kept are the defaults: slide 50, rotate 0, depth 4.
        {"slide=150", "--set slide=150: the field takes 0 to 100 and kept 50;"},
        {"rotate=190", "--set rotate=190: the field takes -180 to 180 and kept 0;"},
        {"depth=-5", "--set depth=-5: the field takes 0 to 100 and kept 4;"},
        // Numbers of any length are typed, and the field says what it takes
        // (width and height keep 10).
        {"width=9999", "--set width=9999: the field takes 0 to 100 and kept 10;"},
        {"height=-9999", "--set height=-9999: the field takes 0 to 100 and kept 10;"},
        {"spacing=99999999999999999999", "--set spacing=99999999999999999999: the field takes -100 to 100 and kept 0;"},
        {"tilt=-99999999999999999999", "--set tilt=-99999999999999999999: the field takes -180 to 180 and kept 0;"},
    };
    for (const Case &c : cases) {
        fs::remove(dir + "/out.png");
        const Ran ran = RunEmberline({dir + "/in.png", "-o", dir + "/out.png", "--set", "text=Ab", "--set", c.set});
        EXPECT_EQ(ran.status, 2) << ran.err;
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(dir + "/out.png"));
    }
    // In range, the same fields are taken.
    const Ran ran = RunEmberline({dir + "/in.png", "-o", dir + "/out.png", "--set", "text=Ab", "--set", "slide=40",
                                  "--set", "rotate=-170", "--set", "depth=5"});
    EXPECT_EQ(ran.status, 0) << ran.err;
}

TEST(EmberlineCommand, AnswersNoDialogAskedForAndCommandsThatMadeNothingExitTwo) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir();
    MakePhoto(dir + "/in.png", false);
    struct Case {
        std::vector<std::string> script;
        int status;
        std::string said;
    } const cases[] = {
        {{"--set", "path=New Path..."}, 2, "--set path=New Path...: it opened a dialog that nothing answered (a name"},
        {{"--set", "view=Set View..."}, 2, "--set view=Set View...: it opened a dialog that nothing answered (a name"},
        {{"--press", "Convert"}, 2, "--press Convert: it opened a dialog that nothing answered (a name"},
        {{"--set", "surface=New Texture..."}, 2, "nothing was made (no texture file was taken"},
        {{"--name", "Unasked", "--press", "OK"}, 2, "--name: 1 of 1 names went unasked"},
        {{"--texture", dir + "/in.png", "--press", "OK"}, 2, "--texture: 1 of 1 files went unasked"},
        {{"--answer", "yes", "--press", "OK"}, 2, "--answer: 1 of 1 answers went unasked"},
        {{"--texture", dir + "/none.bmp"}, 3, "none.bmp: no such file"},
        // Not a picture the filter can read: its alert, then the reason.
        {{"--texture", dir + "/in.png", "--set", "surface=New Texture..."},
         3,
         "Try choosing another file.\nemberline: --set surface=New Texture...: nothing was made (the filter could not "
         "read the texture file " +
             dir + "/in.png, as its alert says)"},
        // The second W asks whether to replace the first; cancelled, nothing is made.
        {{"--set", "path=Wave", "--name", "W", "--press", "Convert", "--set", "path=Wave", "--answer", "cancel",
          "--name", "W", "--press", "Convert"},
         2,
         "--press Convert: nothing was made (--answer cancel cancelled the question \"Do you want to replace the "
         "existing path: W ?\")"},
    };
    for (const Case &c : cases) {
        fs::remove(dir + "/out.png");
        std::vector<std::string> args = {dir + "/in.png", "-o", dir + "/out.png", "--set", "text=Ab"};
        args.insert(args.end(), c.script.begin(), c.script.end());
        const Ran ran = RunEmberline(args);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(dir + "/out.png"));
    }
}

// A 2 x 2 blue Windows bitmap, 24 bits a pixel.
void MakeBitmap(const std::string &path) {
    const unsigned char bmp[] = {'B', 'M', 70, 0, 0,  0, 0,   0, 0, 0,   54, 0, 0, 0, 40,  0, 0, 0,   2, 0, 0, 0, 2, 0,
                                 0,   0,   1,  0, 24, 0, 0,   0, 0, 0,   16, 0, 0, 0, 0,   0, 0, 0,   0, 0, 0, 0, 0, 0,
                                 0,   0,   0,  0, 0,  0, 255, 0, 0, 255, 0,  0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bmp), sizeof bmp);
}

// What the command says names the cause: a texture path the filter's
// open-file dialog cannot take (254 bytes take, 255 do not), a folder given
// as the texture, a desktop too small for a photo that is large enough, and
// a deletion with nothing to delete.
TEST(EmberlineCommand, MessagesNameWhatIsWrongWithTheTextureTheDesktopOrTheDeletion) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir();
    MakePhoto(dir + "/in.png", false);
    const host::Image large(400, 300, 3);
    std::string error;
    ASSERT_TRUE(host::WritePng(dir + "/large.png", large, error)) << error;
    ASSERT_TRUE(host::WritePng(dir + "/wide.png", host::Image(8192, 4, 3), error)) << error;
    ASSERT_TRUE(host::WritePng(dir + "/widest.png", host::Image(8191, 100, 3), error)) << error;
    // Bitmaps at paths of exactly 254 and 255 bytes.
    std::string deep = dir + "/texture-folder";
    while (deep.size() < 200)
        deep += "/0123456789";
    fs::create_directories(deep);
    const std::string fits = deep + "/" + std::string(254 - deep.size() - 5, 'b') + ".bmp";
    const std::string over = deep + "/" + std::string(255 - deep.size() - 5, 'b') + ".bmp";
    ASSERT_EQ(fits.size(), 254u);
    ASSERT_EQ(over.size(), 255u);
    MakeBitmap(fits);
    MakeBitmap(over);
    struct Case {
        std::string input;
        std::vector<std::string> script;
        int status;
        std::string said;
    } const cases[] = {
        {"in.png", {"--texture", fits, "--set", "surface=New Texture..."}, 0, ""},
        {"in.png",
         {"--texture", over, "--set", "surface=New Texture..."},
         3,
         "the path of the texture file " + over +
             " is 255 bytes long, and the filter's open-file dialog takes at most "
             "254: give a shorter path to it"},
        {"in.png", {"--texture", deep, "--set", "surface=New Texture..."}, 3, deep + ": a folder, not a file;"},
        {"in.png", {"--texture", dir + "/none.bmp"}, 3, "none.bmp: no such file;"},
        {"large.png",
         {"--desktop", "200x150"},
         3,
         "the 200 x 150 desktop given by --desktop is too small for the filter's window: " + dir +
             "/large.png (400 x 300) would be reduced by"},
        // The full-size render's rows hold at most 8191 pixels: a wider
        // photo is refused before the filter's window, the widest rendered.
        {"wide.png",
         {},
         3,
         dir + "/wide.png (8192 x 4) is wider than the filter takes: at most 8191 pixels wide; " + dir +
             "/out.png not written"},
        {"widest.png", {}, 0, ""},
        {"in.png",
         {"--set", "path=Delete Path..."},
         2,
         "--set path=Delete Path...: there are no custom paths to delete"},
    };
    for (const Case &c : cases) {
        fs::remove(dir + "/out.png");
        std::vector<std::string> args = {dir + "/" + c.input, "-o", dir + "/out.png", "--set", "text=Ab"};
        args.insert(args.end(), c.script.begin(), c.script.end());
        const Ran ran = RunEmberline(args);
        EXPECT_EQ(ran.status, c.status) << c.input << "\n" << ran.err;
        if (c.status == 0) {
            EXPECT_EQ(ran.err, "") << c.input;
            EXPECT_TRUE(fs::exists(dir + "/out.png"));
        } else {
            EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
            EXPECT_EQ(ran.err.find("as its alert says"), std::string::npos) << ran.err;
            EXPECT_FALSE(fs::exists(dir + "/out.png"));
        }
    }
}

TEST(EmberlineCommand, ARunThatChangesNoPixelIsNotReportedAsApplied) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir();
    MakePhoto(dir + "/in.png", false);
    // Flat letters seen edge on from above: the render covers no pixel. (A
    // text of blanks draws nothing at all and is refused at OK.)
    const Ran ran = RunEmberline(
        {dir + "/in.png", "-o", dir + "/out.png", "--set", "text=x", "--set", "depth=0", "--set", "view=Top"});
    EXPECT_EQ(ran.status, 5) << ran.err;
    EXPECT_NE(ran.err.find("changed no pixel"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(dir + "/out.png"));
}

// A signal that ends the command while it writes the output: the output
// keeps its old bytes and no temporary file is left beside it.
TEST(EmberlineCommand, AnEndingSignalWhileWritingLeavesTheOldOutputAndNoTemporaryFile) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir() + "/signalled";
    fs::remove_all(dir);
    fs::create_directories(dir);
    MakePhoto(dir + "/in.png", false);
    const std::string out = dir + "/out.png";
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        {
            std::ofstream old(out, std::ios::binary | std::ios::trunc);
            old << "the old output";
        }
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(std::string("LD_PRELOAD=") + SIGNAL_ON_FLUSH);
        env.push_back("SIGNAL_ON_FLUSH_PATH=" + out + ".");
        env.push_back("SIGNAL_ON_FLUSH_NUMBER=" + std::to_string(signal));
        // A sanitizer runtime would otherwise insist on being loaded first.
        env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const Ran ran = cvtest::run_program({EMBERLINE_COMMAND, dir + "/in.png", "-o", out, "--set", "text=Ab"},
                                            cvtest::test_tmp_dir() + "/signalled.txt", envp.data());
        EXPECT_EQ(ran.status, -1) << "ended by the signal: " << ran.err;
        std::ifstream kept(out, std::ios::binary);
        std::stringstream bytes;
        bytes << kept.rdbuf();
        EXPECT_EQ(bytes.str(), "the old output");
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(dir))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"in.png", "out.png"}));
    }
}

TEST(EmberlineCommand, ATruncatedImageExitsThreeNamingTheFile) {
    const std::string dir = cvtest::test_tmp_dir();
    MakePhoto(dir + "/whole.png", false);
    fs::copy_file(dir + "/whole.png", dir + "/cut.png", fs::copy_options::overwrite_existing);
    fs::resize_file(dir + "/cut.png", fs::file_size(dir + "/whole.png") / 2);
    const Ran ran = RunEmberline({dir + "/cut.png", "-o", dir + "/out.png"});
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.err, "emberline: " + dir + "/cut.png: truncated PNG data\n");
    EXPECT_FALSE(fs::exists(dir + "/out.png"));
}

TEST(EmberlineCommand, AMissingOutputFolderExitsSixWithoutAFile) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir();
    MakePhoto(dir + "/in.png", false);
    const Ran ran = RunEmberline({dir + "/in.png", "-o", dir + "/missing/out.png", "--press", "OK"});
    EXPECT_EQ(ran.status, 6);
    EXPECT_NE(ran.err.find(dir + "/missing/out.png"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(dir + "/missing"));
}

TEST(EmberlineCommand, UsageErrorsExitTwoAndHelpExitsZero) {
    const std::string dir = cvtest::test_tmp_dir();
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"in.png"},
        {"-o", "out.png"},
        {"in.png", "-o", "out.png", "--bogus"},
        {"in.png", "-o", "out.png", "--desktop", "800"},
        {"in.png", "-o", "out.png", "--colour", "1,2,300"},
        {"in.png", "-o", "out.png", "--colour", "1,2,3", "--colour-cancel"},
        {"a.png", "b.png", "-o", "out.png"},
        {"in.png", "-o"},
        // The script: names it does not know, values it cannot take.
        {"in.png", "-o", "out.png", "--set", "colour=1,2,3"},
        {"in.png", "-o", "out.png", "--set", "text"},
        {"in.png", "-o", "out.png", "--set", "face=1,2"},
        {"in.png", "-o", "out.png", "--set", "side=0,0,256"},
        {"in.png", "-o", "out.png", "--set", "font="},
        {"in.png", "-o", "out.png", "--press", "Apply"},
        {"in.png", "-o", "out.png", "--answer", "maybe"},
        {"in.png", "-o", "out.png", "--press"},
    };
    for (const auto &args : bad) {
        const Ran ran = RunEmberline(args);
        EXPECT_EQ(ran.status, 2) << ran.err;
        EXPECT_EQ(ran.err.rfind("emberline: ", 0), 0u) << ran.err;
    }
    EXPECT_EQ(RunEmberline({"--help"}).status, 0);
}

} // namespace

namespace {

TEST(EmberlineCommand, PathsViewsTextValuesAndKeysAreChosenByName) {
    const std::string dir = cvtest::test_tmp_dir();
    const std::string in = dir + "/paths-in.png";
    MakePhoto(in, false);
    // A fresh folder each time: the workspace a run stores is the next run's.
    {
        const SettingsFolder settings;
        const Ran line = RunEmberline({in, "-o", dir + "/line.png", "--set", "text=Wave", "--press", "OK"});
        ASSERT_EQ(line.status, 0) << line.err;
    }
    {
        const SettingsFolder settings;
        const Ran wave =
            RunEmberline({in, "-o", dir + "/wave.png", "--set", "text=Wave", "--set", "path=Wave", "--press", "OK"});
        ASSERT_EQ(wave.status, 0) << wave.err;
    }
    EXPECT_GT(ChangedPixels(Load(dir + "/line.png"), Load(dir + "/wave.png"), 3), 20u)
        << "the text lies along the wave, not the line";
    const SettingsFolder settings;
    const Ran more = RunEmberline({in, "-o", dir + "/helix.png", "--set", "path=Helix", "--set", "path2=20", "--set",
                                   "view=Front", "--set", "depth=30", "--key", "w", "--press", "OK"});
    EXPECT_EQ(more.status, 0) << more.err;

    struct Case {
        std::vector<std::string> args;
        const char *message;
    } refused[] = {
        {{"--set", "path=Spiral"}, "offers no path named 'Spiral'"},
        {{"--set", "path1=101"}, "path1= needs a number from 0 to 100"},
        {{"--key", "Q"}, "unknown key 'Q'"},
        {{"--set", "colour=1"}, "unknown setting 'colour'"},
    };
    for (const Case &c : refused) {
        std::vector<std::string> args = {in, "-o", dir + "/refused.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ran ran = RunEmberline(args);
        EXPECT_EQ(ran.status, 2) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    }
}

} // namespace

namespace {

// The result, preview, shown picture and screenshot go together: a run
// that applies writes all four, and every other exit leaves each as it was.
TEST(EmberlineCommand, OnlyAnAppliedRunWritesAnyOutput) {
    const SettingsFolder settings;
    const std::string dir = cvtest::test_tmp_dir() + "/together";
    fs::remove_all(dir);
    fs::create_directories(dir);
    MakePhoto(dir + "/in.png", false);
    const std::vector<std::string> outputs = {dir + "/out.png", dir + "/preview.png", dir + "/display.png",
                                              dir + "/window.png"};
    struct Case {
        std::vector<std::string> script;
        int status;
    } const cases[] = {
        {{"--set", "text=Ab", "--press", "OK"}, 0},
        {{"--set", "text=Ab", "--press", "Preview", "--press", "Cancel"}, 1},
        {{"--set", "text=Ab", "--answer", "yes", "--press", "OK"}, 2}, // an answer nothing asked for
        {{"--set", "text=Ab", "--texture", dir + "/in.png", "--set", "surface=New Texture..."}, 3},
        {{"--set", "text=x", "--set", "depth=0", "--set", "view=Top", "--press", "OK"},
         5}, // no pixel changed: flat letters seen edge on
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        for (const std::string &out : outputs) {
            std::ofstream old(out, std::ios::binary | std::ios::trunc);
            old << "as it was";
        }
        std::vector<std::string> args = {dir + "/in.png", "-o",       outputs[0],     "--preview-out", outputs[1],
                                         "--display-out", outputs[2], "--screenshot", outputs[3]};
        args.insert(args.end(), c.script.begin(), c.script.end());
        const Ran ran = RunEmberline(args);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        for (const std::string &out : outputs) {
            std::ifstream in(out, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            if (c.status == 0)
                EXPECT_EQ(bytes.str().substr(1, 3), "PNG") << out;
            else
                EXPECT_EQ(bytes.str(), "as it was") << out;
        }
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(dir))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left.size(), 5u) << "no temporary file left";
    }
}

} // namespace
