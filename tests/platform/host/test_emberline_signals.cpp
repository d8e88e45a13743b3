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
