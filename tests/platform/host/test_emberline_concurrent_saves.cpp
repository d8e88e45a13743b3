// Two emberline runs at once on one settings folder: each run's change to
// the custom paths survives the other's save, whichever saves first; a run
// that waits for another's lock says so.
#include "emberline_runner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using emberline_test::CountedPathNames;
using emberline_test::RunEmberline;
using emberline_test::Settings;

class EmberlineConcurrentSaves : public ::testing::Test {
protected:
    void SetUp() override {
        dir = cvtest::test_tmp_dir();
        photo = dir + "/photo.png";
        emberline_test::MakePhoto(photo, "64x48");
        paths = settings.Files() + "/Quintara 3D Emberline Custom Paths";
    }
    // The two scripts run at once, each with outputs of its own; both must
    // apply.
    void RunBoth(const std::vector<std::string> &first, const std::vector<std::string> &second) {
        cvtest::Ran ran[2];
        const std::vector<std::string> *scripts[2] = {&first, &second};
        std::vector<std::thread> runs;
        for (int i = 0; i < 2; ++i)
            runs.emplace_back([&, i] {
                const std::string n = std::to_string(i);
                std::vector<std::string> args = {photo, "-o", dir + "/out" + n + ".png"};
                args.insert(args.end(), scripts[i]->begin(), scripts[i]->end());
                ran[i] = RunEmberline(args, settings, "", {}, dir + "/stderr" + n + ".txt");
            });
        for (std::thread &run : runs)
            run.join();
        for (const cvtest::Ran &r : ran)
            EXPECT_EQ(r.status, 0) << r.err;
    }
    bool Stored(const std::string &name) {
        const std::vector<std::string> names = CountedPathNames(paths);
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    std::string dir, photo, paths;
    Settings settings;
};

std::vector<std::string> Convert(const std::string &kind, const std::string &name) {
    return {"--set", "path=" + kind, "--name", name, "--press", "Convert", "--press", "OK"};
}

// Each round both runs convert a path of their own: every path of every
// round is stored, once.
TEST_F(EmberlineConcurrentSaves, BothRunsKeepTheirNewPaths) {
    std::vector<std::string> expected;
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string a = "A" + std::to_string(round), b = "B" + std::to_string(round);
        RunBoth(Convert("Wave", a), Convert("Helix", b));
        expected.push_back(a);
        expected.push_back(b);
        std::vector<std::string> names = CountedPathNames(paths);
        std::sort(names.begin(), names.end());
        std::vector<std::string> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(names, sorted);
    }
}

// One run deletes a path while the other adds one: the deleted path stays
// deleted, the added one is stored, the path neither touched stays.
TEST_F(EmberlineConcurrentSaves, ADeletionAndAnAdditionBothHold) {
    std::vector<std::string> seed = {photo, "-o", dir + "/out.png"};
    for (const char *name : {"Kept", "Gone1", "Gone2"})
        seed.insert(seed.end(), {"--set", "path=Bump", "--name", name, "--press", "Convert"});
    seed.insert(seed.end(), {"--press", "OK"});
    ASSERT_EQ(RunEmberline(seed, settings).status, 0);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string gone = "Gone" + std::to_string(round), added = "Added" + std::to_string(round);
        ASSERT_TRUE(Stored(gone));
        RunBoth({"--name", gone, "--set", "path=Delete Path...", "--press", "OK"}, Convert("Helix", added));
        EXPECT_FALSE(Stored(gone));
        EXPECT_TRUE(Stored(added));
        EXPECT_TRUE(Stored("Kept"));
    }
}

// Another run holds the settings lock (here the test, as a run holds it):
// the saving run says on standard error that it waits, for which lock file
// and for how long at most, and once the lock is let go it saves and ends
// as it would have.
TEST_F(EmberlineConcurrentSaves, ARunWaitingForTheLockSaysSo) {
    std::filesystem::create_directories(settings.Files());
    const std::string lockFile = settings.Files() + "/Quintara 3D Emberline Settings Lock";
    const int held = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::string errPath = dir + "/stderr_waiting.txt";
    std::remove(errPath.c_str());
    cvtest::Ran ran;
    std::thread run([&] {
        std::vector<std::string> args = {photo, "-o", dir + "/out.png"};
        const std::vector<std::string> convert = Convert("Wave", "Waited");
        args.insert(args.end(), convert.begin(), convert.end());
        ran = RunEmberline(args, settings, "", {}, errPath);
    });
    // The run has told its wait, or (without the telling) a minute passed.
    const std::string told = "waiting for the settings lock " + lockFile;
    std::string err;
    for (int k = 0; k < 600 && err.find(told) == std::string::npos; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(errPath);
        std::stringstream text;
        text << in.rdbuf();
        err = text.str();
    }
    close(held);
    run.join();
    EXPECT_NE(err.find(told + ", which another run holds, for at most 10 minutes\n"), std::string::npos) << err;
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(Stored("Waited"));
}

} // namespace
