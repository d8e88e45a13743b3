// Two emberline runs at once on one settings folder: each run's change to
// the custom paths survives the other's save, whichever saves first.
#include "emberline_runner.h"

#include <algorithm>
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

} // namespace
