// The custom paths a user keeps, through the emberline command: a save
// stopped at any moment leaves each settings file old or new; a damaged
// custom paths file loads up to the damage, is told on standard error and
// is kept beside the new file when the settings are saved; a path that
// loads but cannot be built is not offered, with the reason told.
#include "emberline_runner.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using emberline_test::ReadAll;
using emberline_test::RunEmberline;
using emberline_test::Settings;

constexpr const char *kPathsName = "Quintara 3D Emberline Custom Paths";
constexpr const char *kPreferencesName = "Quintara 3D EmberlineFilter Preferences";

std::uint32_t U32(const std::vector<char> &b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
    return v;
}

void PutU32(std::vector<char> &b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char(v >> (8 * i));
}

void WriteAll(const std::string &path, const std::vector<char> &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A chunk: length, data, the sum of the data's bytes taken as signed.
std::vector<char> Chunk(const std::vector<char> &data) {
    std::vector<char> c(4 + data.size() + 4);
    PutU32(c, 0, std::uint32_t(data.size()));
    std::copy(data.begin(), data.end(), c.begin() + 4);
    std::int32_t sum = 0;
    for (char v : data)
        sum += std::int8_t(v);
    PutU32(c, 4 + data.size(), std::uint32_t(sum));
    return c;
}

// The bytes of numbers as the file holds them (little-endian).
template <class T>
void Put(std::vector<char> &b, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    b.insert(b.end(), bytes, bytes + sizeof value);
}

// Where a path's chunks lie in the file: header (312 bytes: point count P,
// knot count K, ...), points (20 x P) and knots (8 x K) as chunks of a
// length word, the data and a sum word.
struct PathChunks {
    std::size_t header, points, knots, end;
    std::uint32_t pointCount, knotCount;
};

PathChunks ChunksAt(const std::vector<char> &file, std::size_t at) {
    PathChunks c{};
    c.header = at;
    c.pointCount = U32(file, at + 4);
    c.knotCount = U32(file, at + 8);
    c.points = at + 4 + 312 + 4;
    c.knots = c.points + 4 + 20 * c.pointCount + 4;
    c.end = c.knots + 4 + 8 * c.knotCount + 4;
    return c;
}

class EmberlineCustomPaths : public ::testing::Test {
protected:
    void SetUp() override {
        dir = cvtest::test_tmp_dir();
        photo = dir + "/photo.png";
        emberline_test::MakePhoto(photo, "120x90");
        paths = settings.Files() + "/" + kPathsName;
        preferences = settings.Files() + "/" + kPreferencesName;
    }
    cvtest::Ran Run(std::vector<std::string> more, const std::vector<std::string> &through = {}) {
        std::vector<std::string> args = {photo, "-o", dir + "/out.png"};
        args.insert(args.end(), more.begin(), more.end());
        return RunEmberline(args, settings, "", through);
    }
    std::string dir, photo, paths, preferences;
    Settings settings;
};

// Adding a fourth custom path, with the size of any file the command may
// write limited so that it stops while it writes the settings (at the first
// bytes, and further in): each settings file is the old one or the new one
// a whole run writes, and the custom paths file still loads its three paths.
TEST_F(EmberlineCustomPaths, ASaveStoppedWhileWritingLeavesEachFileOldOrNew) {
    const std::vector<std::string> abc = {
        "--set",   "path=Wave", "--name", "A",          "--press", "Convert", "--set",   "path=Bump", "--name",  "B",
        "--press", "Convert",   "--set",  "path=Helix", "--name",  "C",       "--press", "Convert",   "--press", "OK"};
    ASSERT_EQ(Run(abc).status, 0);
    const std::vector<char> oldPaths = ReadAll(paths), oldPreferences = ReadAll(preferences);
    const std::vector<std::string> addD = {"--set",   "path=Vortex", "--name",  "D",
                                           "--press", "Convert",     "--press", "OK"};
    // The files the filter was writing whole when the run stopped.
    auto partial = [&] {
        int n = 0;
        for (const auto &e : std::filesystem::directory_iterator(settings.Files()))
            if (e.path().filename().string().rfind("emb", 0) == 0) {
                ++n;
                std::filesystem::remove(e.path());
            }
        return n;
    };
    for (const char *blocks : {"1", "6"}) { // 512-byte blocks
        SCOPED_TRACE(blocks);
        const std::string limit = std::string("ulimit -c 0; ulimit -f ") + blocks + "; exec \"$0\" \"$@\"";
        const cvtest::Ran ran = Run(addD, {"/bin/sh", "-c", limit});
        EXPECT_EQ(ran.status, -1) << "stopped by the size limit\n" << ran.err;
        EXPECT_EQ(ReadAll(paths), oldPaths);
        EXPECT_EQ(ReadAll(preferences), oldPreferences);
        EXPECT_EQ(partial(), 1) << "it stopped inside the save, whose new file is left";
    }
    // SIGTERM as the new custom paths file is flushed: the run ends by it,
    // the files as they were and the new one removed.
    setenv("SIGNAL_ON_FLUSH_PATH", ".TMP", 1);
    setenv("SIGNAL_ON_FLUSH_NUMBER", std::to_string(SIGTERM).c_str(), 1);
    // A sanitizer runtime would otherwise insist on being loaded first.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    const cvtest::Ran ran = Run(addD, {"/usr/bin/env", std::string("LD_PRELOAD=") + SIGNAL_ON_FLUSH});
    unsetenv("SIGNAL_ON_FLUSH_PATH");
    unsetenv("SIGNAL_ON_FLUSH_NUMBER");
    EXPECT_EQ(ran.status, -1) << "ended by the signal\n" << ran.err;
    EXPECT_EQ(ReadAll(paths), oldPaths);
    EXPECT_EQ(ReadAll(preferences), oldPreferences);
    EXPECT_EQ(partial(), 0);
    ASSERT_EQ(Run(addD).status, 0) << "the three paths load and a fourth is added";
    EXPECT_EQ(U32(ReadAll(paths), 16), 4u);
}

// A byte flipped in the first path and in the second: the run goes on with the paths before the damage, says which
// file was damaged, how many paths were read and where the file was kept,
// and keeps it there byte for byte.
TEST_F(EmberlineCustomPaths, ADamagedFileIsToldAndKeptWhenTheSettingsAreSaved) {
    ASSERT_EQ(Run({"--set", "path=Wave", "--name", "W", "--press", "Convert", "--set", "path=Bump", "--name", "B",
                   "--press", "Convert", "--press", "OK"})
                  .status,
              0);
    const std::vector<char> file = ReadAll(paths);
    ASSERT_EQ(U32(file, 16), 2u);
    const PathChunks first = ChunksAt(file, 24), second = ChunksAt(file, first.end);
    ASSERT_EQ(second.end, file.size());
    struct Case {
        const char *what;
        std::size_t at;
        std::uint32_t read;
    } cases[] = {
        {"the first path's points", first.points + 30, 0},
        {"the second path's knots", second.knots + 12, 1},
    };
    const std::string kept = paths + ".damaged1";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> damaged = file;
        damaged[c.at] = char(damaged[c.at] ^ 0x10);
        WriteAll(paths, damaged);
        const cvtest::Ran ran = Run({"--set", "text=Hi", "--press", "OK"});
        ASSERT_EQ(ran.status, 0) << ran.err;
        EXPECT_NE(ran.err.find("alert (Emberline Alert): The custom paths file \"" + paths + "\" is damaged"),
                  std::string::npos)
            << ran.err;
        EXPECT_NE(ran.err.find("paths read from it: " + std::to_string(c.read) + "."), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find("the damaged file is kept as \"" + kept + "\""), std::string::npos) << ran.err;
        EXPECT_EQ(ReadAll(kept), damaged);
        const std::vector<char> saved = ReadAll(paths);
        ASSERT_GE(saved.size(), 24u);
        EXPECT_EQ(U32(saved, 16), c.read) << "the paths read, saved";
        std::filesystem::remove(kept);
    }
}

// "W" made by Convert, then its knots rewritten with their sum fixed: all
// 0, and reversed. W is not offered (exit 2, with what is) and the alert
// says why; the file is left as it was, the run being cancelled.
TEST_F(EmberlineCustomPaths, APathThatCannotBeBuiltIsNotOfferedAndTheReasonIsTold) {
    ASSERT_EQ(Run({"--set", "path=Wave", "--name", "W", "--press", "Convert", "--press", "OK"}).status, 0);
    const std::vector<char> file = ReadAll(paths);
    const PathChunks w = ChunksAt(file, 24);
    ASSERT_EQ(w.end, file.size());
    struct Case {
        const char *what;
        bool reversed;
        const char *reason;
    } cases[] = {{"knots all 0", false, "its knots span no length"}, {"knots reversed", true, "its knots decrease"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> bad = file;
        const std::size_t data = w.knots + 4, bytes = 8 * std::size_t(w.knotCount);
        for (std::size_t k = 0; k < w.knotCount; ++k) {
            const std::size_t from = data + 8 * (w.knotCount - 1 - k);
            for (std::size_t i = 0; i < 8; ++i)
                bad[data + 8 * k + i] = c.reversed ? file[from + i] : char(0);
        }
        std::int32_t sum = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            sum += std::int8_t(bad[data + i]);
        PutU32(bad, data + bytes, std::uint32_t(sum));
        WriteAll(paths, bad);

        const cvtest::Ran ran = Run({"--set", "path=W", "--press", "OK"});
        EXPECT_EQ(ran.status, 2) << ran.err;
        EXPECT_NE(ran.err.find("--set path=W: the window offers no path named 'W'"), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find(std::string("path 1 of 1: it cannot be built: ") + c.reason), std::string::npos)
            << ran.err;
        EXPECT_EQ(ReadAll(paths), bad);
    }
}

// A run killed (SIGKILL, which nothing can catch) as it flushes its new
// custom paths file leaves that replacement beside the settings; the next
// run, started at once, clears it, as no process holds it any more, and
// adds its path to the old ones.
TEST_F(EmberlineCustomPaths, AKilledRunsReplacementIsClearedByTheNextRunAtOnce) {
    ASSERT_EQ(Run({"--set", "path=Wave", "--name", "A", "--press", "Convert", "--press", "OK"}).status, 0);
    auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(settings.Files()))
            if (e.path().filename().string().rfind("emb", 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    };
    for (const char *name : {"B", "C"}) {
        SCOPED_TRACE(name);
        setenv("SIGNAL_ON_FLUSH_PATH", ".TMP", 1);
        setenv("SIGNAL_ON_FLUSH_NUMBER", std::to_string(SIGKILL).c_str(), 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        const cvtest::Ran killed =
            Run({"--set", "path=Bump", "--name", "Killed", "--press", "Convert", "--press", "OK"},
                {"/usr/bin/env", std::string("LD_PRELOAD=") + SIGNAL_ON_FLUSH});
        unsetenv("SIGNAL_ON_FLUSH_PATH");
        unsetenv("SIGNAL_ON_FLUSH_NUMBER");
        EXPECT_EQ(killed.status, -1) << "ended by the signal\n" << killed.err;
        ASSERT_EQ(leftovers().size(), 1u) << "the killed run's replacement is left";
        ASSERT_EQ(Run({"--set", "path=Helix", "--name", name, "--press", "Convert", "--press", "OK"}).status, 0);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
    EXPECT_EQ(U32(ReadAll(paths), 16), 3u);
}

} // namespace

// A closed path of one cubic segment whose ends meet: the file reads whole,
// but the view cannot close it as Bezier segments. Chosen, it is refused
// with exit 5 and the reason, and nothing is written.
TEST_F(EmberlineCustomPaths, APathTheViewCannotBuildIsRefusedWhenChosen) {
    std::vector<char> header, points, knots;
    Put(header, std::int32_t(4));
    Put(header, std::int32_t(8));
    header.push_back(1); // closed
    std::vector<char> name(299, 0);
    std::memcpy(name.data(), "Loop", 4);
    header.insert(header.end(), name.begin(), name.end());
    header.insert(header.end(), {1, 0, 0, 0}); // edited as Bezier segments
    const std::array<float, 4> loop[] = {{0, 0, 0, 1}, {2, 4, 0, 1}, {4, 4, 0, 1}, {0, 0, 0, 1}};
    for (const auto &p : loop) {
        Put(points, std::uint32_t(0));
        for (float v : p)
            Put(points, v);
    }
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1})
        Put(knots, k);
    std::vector<char> file = Chunk({'P', 'C', 'L', 'E'}), count;
    Put(count, std::int32_t(1));
    for (const std::vector<char> &part : {Chunk(count), Chunk(header), Chunk(points), Chunk(knots)})
        file.insert(file.end(), part.begin(), part.end());
    std::filesystem::create_directories(settings.Files());
    WriteAll(paths, file);

    const cvtest::Ran ran = Run({"--set", "path=Loop", "--press", "OK"});
    EXPECT_EQ(ran.status, 5) << ran.err;
    EXPECT_NE(ran.err.find("--set path=Loop: the filter refused it: The custom path \"Loop\" "
                           "cannot be built (the view could not make a curve of it); the path "
                           "stays as it was; " +
                           dir + "/out.png not written"),
              std::string::npos)
        << ran.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
    EXPECT_EQ(ReadAll(paths), file);
}
