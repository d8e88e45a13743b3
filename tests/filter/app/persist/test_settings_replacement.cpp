// Saving a settings file replaces it whole: a save killed at any byte of its
// writing (the process stopped by its file size limit, as a crash or a
// signal would stop it) leaves the old file or the new one, never a mix; a
// failed write leaves the old file and no other; the file's permissions,
// its owner where it can be given, and a symbolic link to it are kept.
#include "block_bytes.h"
#include "scratch_folder.h"

#include "app/persist/VKestrelWorkspace.h"
#include "app/persist/VPreferences.h"
#include "model/pathedit/VCustomPathData.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

namespace {

constexpr const char* kPathsFile = VKestrelWorkspace::kDefaultCustomPathsFile;

// A cubic path of four points along x from `x`.
VCustomPathData* Path(const char* name, float x) {
    auto* r = new VCustomPathData();
    const KVector3D points[4] = {KVector3D(x, 0, 0, 1), KVector3D(x + 1, 1, 0, 1),
                                 KVector3D(x + 2, 1, 0, 1), KVector3D(x + 3, 0, 0, 1)};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_TRUE(r->Set(4, points, 8, knots, false, KVector3D(), KVector3D()));
    std::strcpy(r->name, name);
    r->editKind = 1;
    return r;
}

// Saves `count` paths into the custom paths file.
void SavePaths(int count) {
    VKestrelWorkspace w(false);
    for (int i = 1; i <= count; ++i)
        w.AddCustomPath(Path(("Path " + std::to_string(i)).c_str(), float(i)));
    w.SaveCustomPaths();
}

// Stores `records` records of 200 bytes of `fill` in a section.
void SaveRecords(const char* section, int records, std::uint8_t fill) {
    VPreferences p("Quintara 3D", "EmberlineFilter", section);
    const Bytes value(200, fill);
    for (int i = 0; i < records; ++i)
        p.SetValue(("r" + std::to_string(i)).c_str(), value.data(), 200);
}

struct Outcome {
    bool killed; // by the file size limit
    int status;  // the exit status otherwise
};

// Runs `save` in a child process that may write at most `limit` bytes into
// any file; a write beyond it stops the child (SIGXFSZ) unless `ignore`,
// when the write fails instead.
Outcome SaveWithin(std::uint64_t limit, const std::function<bool()>& save, bool ignore = false) {
    const pid_t child = fork();
    if (child == 0) {
        if (ignore) std::signal(SIGXFSZ, SIG_IGN);
        const rlimit most = {rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &most);
        _exit(save() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return {WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class SettingsReplacement : public ScratchFolderTest {
protected:
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            names.insert(e.path().filename().string());
        return names;
    }
    void RemoveLeftovers(const std::set<std::string>& keep) const {
        for (const std::string& name : Names())
            if (!keep.count(name)) std::filesystem::remove(PathOf(name));
    }
};

// A save that adds a fourth path, and one that adds blocks to a section
// that lies between another section's blocks, stopped at every kind of
// moment: before the first byte, inside the first chunk or block, in the
// middle, one byte short; and let through.
TEST_F(SettingsReplacement, ASaveStoppedAtAnyByteLeavesTheOldFileOrTheNew) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void()> old;
        std::function<bool()> save;
    } cases[] = {
        {"custom paths", kPathsFile, [] { SavePaths(3); },
         [] {
             SavePaths(4);
             return true;
         }},
        {"preferences", kPreferences,
         [] {
             SaveRecords("Settings", 2, 1);
             SaveRecords("Other", 3, 2);
         },
         [] {
             SaveRecords("Settings", 6, 3);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file and the new one a whole save makes of it.
        c.old();
        const Bytes before = ReadAll(c.file);
        c.save();
        const Bytes after = ReadAll(c.file);
        WriteAll(c.file, before);
        ASSERT_NE(before, after);
        ASSERT_GT(after.size(), 600u);
        const std::set<std::string> files = Names();
        for (std::uint64_t limit :
             {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{512},
              std::uint64_t{after.size() / 2}, std::uint64_t{after.size() - 1}}) {
            SCOPED_TRACE(limit);
            const Outcome o = SaveWithin(limit, c.save);
            EXPECT_TRUE(o.killed) << "status " << o.status;
            EXPECT_EQ(ReadAll(c.file), before);
            RemoveLeftovers(files);
        }
        const Outcome o = SaveWithin(after.size(), c.save);
        EXPECT_FALSE(o.killed);
        EXPECT_EQ(ReadAll(c.file), after);
    }
}

// A write that fails (the process takes the size limit's signal as a
// failed write) leaves the old file and nothing beside it.
TEST_F(SettingsReplacement, AFailedWriteLeavesTheOldFileAndNoOther) {
    SavePaths(3);
    const Bytes before = ReadAll(kPathsFile);
    const std::set<std::string> files = Names();
    const Outcome o = SaveWithin(
        before.size(),
        [] {
            VKestrelWorkspace w(false);
            for (int i = 1; i <= 4; ++i) w.AddCustomPath(Path("P", float(i)));
            return w.SaveCustomPaths();
        },
        true);
    EXPECT_FALSE(o.killed);
    EXPECT_EQ(o.status, 1) << "the save answers that it failed";
    EXPECT_EQ(ReadAll(kPathsFile), before);
    EXPECT_EQ(Names(), files);
}

// The permission bits the user gave each file stay, and its owner when the
// process may give it; a file reached through
// a symbolic link is replaced where it lies and the link stays.
TEST_F(SettingsReplacement, ModeAndLinkAreKept) {
    for (const char* file : {kPathsFile, kPreferences}) {
        SCOPED_TRACE(file);
        SavePaths(1);
        SaveRecords("Settings", 1, 1);
        for (const auto mode : {0640, 0604, 0600}) {
            ASSERT_EQ(chmod(PathOf(file).c_str(), mode_t(mode)), 0);
            SavePaths(2);
            SaveRecords("Settings", 2, 2);
            struct stat st = {};
            ASSERT_EQ(stat(PathOf(file).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode_t(mode));
        }
    }
    // The owner and group, where the process may give them (as root).
    if (chown(PathOf(kPathsFile).c_str(), 65534, 65534) == 0) {
        SavePaths(2);
        struct stat st = {};
        ASSERT_EQ(stat(PathOf(kPathsFile).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, uid_t(65534));
        EXPECT_EQ(st.st_gid, gid_t(65534));
    }
    std::filesystem::create_directory(PathOf("real"));
    std::filesystem::rename(PathOf(kPathsFile), PathOf("real/paths"));
    std::filesystem::create_symlink("real/paths", PathOf(kPathsFile));
    SavePaths(3);
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf(kPathsFile)));
    VKestrelWorkspace w(false);
    EXPECT_TRUE(w.LoadCustomPaths());
    EXPECT_EQ(w.CustomPathCount(), 3);
}

} // namespace
