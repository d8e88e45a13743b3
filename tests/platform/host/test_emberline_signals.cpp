// emberline ended by SIGINT or SIGTERM at points spread over a whole run:
// either the signal ends it, as the signal's default action would (a shell
// reports 130 or 143), with every file it was asked for as it was and no
// file left beside them, or the signal came after the files were in place
// and the run exits 0 with the whole picture.
#include "emberline_process.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

using namespace emberline_test;

TEST(EmberlineSignals, AnEndingSignalAtAnyPointOfARunWritesNothingOrTheWholePicture) {
    const Folder folder, reference;
    const std::string dir = folder.Path();
    MakePhoto(dir + "/in.png", 64, 48);
    const std::string err = cvtest::test_tmp_dir() + "/stderr.txt";
    auto args = [&](const std::string &outDir) {
        return std::vector<std::string>{
            EMBERLINE_COMMAND, dir + "/in.png",     "-o",           outDir + "/out.png", "--set", "text=Ab",
            "--preview-out",   outDir + "/pre.png", "--screenshot", outDir + "/win.png"};
    };
    // The whole run, unsignalled: the picture every completed run writes,
    // and how long a run takes, to spread the signals over one.
    Options options;
    std::chrono::microseconds whole{0};
    {
        const Folder settings;
        options.configHome = settings.Path();
        const auto start = std::chrono::steady_clock::now();
        const Ended run = RunCommand(args(reference.Path()), err, options);
        whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const host::Image picture = Load(reference.Path() + "/out.png");

    struct Point {
        int signal;
        double share; // of the whole run's time
    } const points[] = {{SIGINT, 0.1}, {SIGTERM, 0.4}, {SIGINT, 0.7}, {SIGTERM, 1.0}};
    int ended = 0;
    for (const Point &point : points) {
        SCOPED_TRACE(testing::Message() << "signal " << point.signal << " at " << point.share << " of the run");
        const Folder settings;
        options.configHome = settings.Path();
        options.signal = point.signal;
        options.after = std::chrono::microseconds(static_cast<long>(static_cast<double>(whole.count()) * point.share));
        Put(dir + "/out.png", "the old output");
        const Ended run = RunCommand(args(dir), err, options);
        if (run.status == 0) {
            EXPECT_EQ(Names(dir), (std::vector<std::string>{"in.png", "out.png", "pre.png", "win.png"}));
            const host::Image out = Load(dir + "/out.png");
            EXPECT_EQ(out.width, picture.width);
            EXPECT_TRUE(out.pixels == picture.pixels) << "the whole picture";
            std::filesystem::remove(dir + "/pre.png");
            std::filesystem::remove(dir + "/win.png");
        } else {
            EXPECT_EQ(run.signal, point.signal) << "status " << run.status << ": " << run.err;
            EXPECT_EQ(Bytes(dir + "/out.png"), "the old output");
            EXPECT_EQ(Names(dir), (std::vector<std::string>{"in.png", "out.png"}));
            ++ended;
        }
    }
    EXPECT_GE(ended, 1) << "a signal a tenth into the run ends it";
}

} // namespace

namespace {

using namespace emberline_test;

// The run's time, and its picture, unsignalled.
std::chrono::microseconds TimedRun(const std::vector<std::string> &args, const Options &options) {
    const auto start = std::chrono::steady_clock::now();
    const Ended run = RunCommand(args, cvtest::test_tmp_dir() + "/stderr.txt", options);
    EXPECT_EQ(run.status, 0) << run.err;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// A signal the parent left ignored (nohup, a shell's background job, which
// ignores SIGINT) stays ignored: the run goes on and writes its picture,
// wherever in the run the signal comes.
TEST(EmberlineSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    const Folder folder, settings;
    const std::string dir = folder.Path();
    MakePhoto(dir + "/in.png");
    const std::vector<std::string> args = {EMBERLINE_COMMAND, dir + "/in.png", "-o",
                                           dir + "/out.png",  "--set",         "text=Ab"};
    Options options;
    options.configHome = settings.Path();
    const std::chrono::microseconds whole = TimedRun(args, options);
    const host::Image picture = Load(dir + "/out.png");
    struct Case {
        int signal;
        std::vector<std::string> starter; // what leaves the signal ignored
    } const cases[] = {
        {SIGHUP, {"/usr/bin/nohup"}},
        {SIGINT, {"/bin/sh", "-c", "trap '' INT; exec \"$0\" \"$@\""}},
    };
    for (const Case &c : cases)
        for (const double share : {0.3, 0.8}) {
            SCOPED_TRACE(testing::Message() << "signal " << c.signal << " at " << share << " of the run");
            std::filesystem::remove(dir + "/out.png");
            options.asUser = c.starter;
            options.signal = c.signal;
            options.after = std::chrono::microseconds(static_cast<long>(static_cast<double>(whole.count()) * share));
            const Ended run = RunCommand(args, cvtest::test_tmp_dir() + "/stderr.txt", options);
            EXPECT_EQ(run.status, 0) << "signal " << run.signal << ": " << run.err;
            EXPECT_TRUE(Load(dir + "/out.png").pixels == picture.pixels);
        }
}

// The settings files change only with the outputs: a signal while the
// changed image is being written (after the settings were saved aside), or
// anywhere else before the outputs are in place, leaves both settings files
// as they were and no file of theirs beside them.
TEST(EmberlineSignals, ASignalBeforeTheOutputsAreInPlaceLeavesTheSettingsFiles) {
    const Folder folder, settings;
    const std::string dir = folder.Path(), files = settings.Path() + "/emberline";
    MakePhoto(dir + "/in.png");
    const std::string err = cvtest::test_tmp_dir() + "/stderr.txt";
    Options options;
    options.configHome = settings.Path();
    auto convert = [&](const char *path, const char *name) {
        return std::vector<std::string>{
            EMBERLINE_COMMAND,           dir + "/in.png", "-o", dir + "/out.png", "--set",  "text=Ab", "--set",
            std::string("path=") + path, "--name",        name, "--press",        "Convert"};
    };
    ASSERT_EQ(RunCommand(convert("Wave", "A"), err, options).status, 0);
    std::filesystem::remove(dir + "/out.png");
    const std::vector<std::string> before = Names(files);
    std::vector<std::string> kept;
    for (const std::string &name : before)
        kept.push_back(Bytes(files + "/" + name));
    auto unchanged = [&] {
        EXPECT_EQ(Names(files), before) << "no file beside them";
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(Bytes(files + "/" + before[i]), kept[i]) << before[i];
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
    };

    // As the changed image is flushed, the settings long since written.
    setenv("SIGNAL_ON_FLUSH_PATH", "/out.png.", 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(testing::Message() << "signal " << signal << " as the picture is flushed");
        setenv("SIGNAL_ON_FLUSH_NUMBER", std::to_string(signal).c_str(), 1);
        Options flushed = options;
        flushed.asUser = {"/usr/bin/env", std::string("LD_PRELOAD=") + SIGNAL_ON_FLUSH};
        const Ended run = RunCommand(convert("Bump", "B"), err, flushed);
        EXPECT_EQ(run.signal, signal) << "status " << run.status << ": " << run.err;
        unchanged();
    }
    unsetenv("SIGNAL_ON_FLUSH_PATH");
    unsetenv("SIGNAL_ON_FLUSH_NUMBER");

    // At points over the run: ended with the files as they were, or done
    // with both files new.
    const std::chrono::microseconds whole = TimedRun(convert("Bump", "B"), options);
    const std::string paths = files + "/Quintara 3D Emberline Custom Paths";
    const std::string newPaths = Bytes(paths);
    ASSERT_NE(newPaths, kept[0]);
    for (const double share : {0.2, 0.5, 0.8, 0.95}) {
        SCOPED_TRACE(testing::Message() << "SIGTERM at " << share << " of the run");
        std::filesystem::remove(dir + "/out.png");
        for (size_t i = 0; i < before.size(); ++i)
            Put(files + "/" + before[i], kept[i]);
        Options timed = options;
        timed.signal = SIGTERM;
        timed.after = std::chrono::microseconds(static_cast<long>(static_cast<double>(whole.count()) * share));
        const Ended run = RunCommand(convert("Bump", "B"), err, timed);
        if (run.status == 0) {
            EXPECT_EQ(Bytes(paths), newPaths);
            EXPECT_EQ(Names(files), before);
        } else {
            EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status << ": " << run.err;
            unchanged();
        }
    }
}

} // namespace
