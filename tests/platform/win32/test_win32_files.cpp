// The kernel32 file calls and the Windows folder.
#include "user_test_support.h"

#include "support/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The Windows folder setting outlives a single test, so TearDown resets it with null even after a
// failed assertion. Files may be left from an earlier run, so tests that need a fresh path remove
// it first.
class Win32FilesTest : public ::testing::Test {
protected:
    void TearDown() override { W32SetWindowsDirectory(nullptr); }
    std::string Dir() { return cvtest::test_tmp_dir(); }
    // Opens the file if it is there and makes it if not, without cutting it. The last error right
    // after a successful call tells the two cases apart, and the caller must close the handle.
    HANDLE Open(const std::string &path) {
        return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
};

TEST_F(Win32FilesTest, OpenAlwaysMakesAnEmptyFileAndWritesPastTheEndExtendIt) {
    std::string path = Dir() + "/settings";
    // A leftover file would make the open answer ERROR_ALREADY_EXISTS and keep its old length.
    fs::remove(path);
    HANDLE f = Open(path);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(GetFileSize(f, nullptr), 0u);
    // Moving past the end leaves the length alone; the write at 1024 extends the file to 1024 +
    // 512 = 1536.
    EXPECT_EQ(SetFilePointer(f, 1024, nullptr, FILE_BEGIN), 1024u);
    std::vector<char> block(512, 'x');
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(f, block.data(), 512, &done, nullptr));
    EXPECT_EQ(done, 512u);
    EXPECT_EQ(GetFileSize(f, nullptr), 1536u);
    EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_CURRENT), 1536u) << "tell";
    char byte;
    EXPECT_TRUE(ReadFile(f, &byte, 1, &done, nullptr)) << "a read at the end succeeds";
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(SetFilePointer(f, -512, nullptr, FILE_END), 1024u);
    EXPECT_TRUE(ReadFile(f, &byte, 1, &done, nullptr));
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(byte, 'x');
    EXPECT_EQ(SetFilePointer(f, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_EQ(fs::file_size(path), 1536u);

    // opened again "always", the file keeps its length and says it was there
    f = Open(path);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(f, nullptr), 1536u);
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_EQ(fs::file_size(path), 1536u);
}

TEST_F(Win32FilesTest, AFailedOpenGivesAnInvalidHandleOnWhichEveryCallFails) {
    // OPEN_ALWAYS makes a file but no folders, so a missing parent fails even here.
    HANDLE f = Open(Dir() + "/no/such/folder/settings");
    EXPECT_EQ(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    char buffer[4];
    // Starts at 7 so that the 0 below shows that a failing read clears the count.
    DWORD done = 7;
    EXPECT_FALSE(ReadFile(f, buffer, 4, &done, nullptr));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(WriteFile(f, buffer, 4, &done, nullptr));
    EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetFileSize(f, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(CreateFileA((Dir() + "/absent").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    HANDLE readOnly = CreateFileA(Dir().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(readOnly, INVALID_HANDLE_VALUE) << "a folder is not a file";
}

TEST_F(Win32FilesTest, TheWindowsFolderIsSetOrDefaultsUnderTheConfigFolderAndBackslashesSeparate) {
    std::string folder = Dir() + "/windows";
    fs::remove_all(folder);
    ASSERT_TRUE(W32SetWindowsDirectory(folder.c_str()));
    char buffer[255];
    // A buffer too small gets the length plus 1 for the terminator as the answer; a call that fits
    // answers the length without it.
    EXPECT_EQ(GetWindowsDirectoryA(buffer, 4), folder.size() + 1) << "the size needed";
    ASSERT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), folder.size());
    EXPECT_EQ(std::string(buffer), folder);
    EXPECT_TRUE(fs::is_directory(folder)) << "made on first use";
    // the filter joins "%s\\%s"
    std::string joined = std::string(buffer) + "\\Preferences";
    // The backslash must act as a folder separator: taken literally it would be part of a file
    // name beside the folder, and Preferences would be missing inside it.
    HANDLE f = Open(joined);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_TRUE(fs::exists(folder + "/Preferences"));
    EXPECT_FALSE(W32SetWindowsDirectory("relative"));

    std::string config = Dir() + "/config";
    const char *saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once because setenv may invalidate the pointer from getenv; afterwards saved only
    // tells whether the variable was set, so that an unset one ends unset and not empty.
    std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Null drops the folder set above, so the next query works out the default from the changed
    // variable.
    W32SetWindowsDirectory(nullptr);
    ASSERT_GT(GetWindowsDirectoryA(buffer, sizeof buffer), 0u);
    EXPECT_EQ(std::string(buffer), config + "/emberline");
    EXPECT_TRUE(fs::is_directory(config + "/emberline"));
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Replacing a file whole: a temporary name of its own in the folder, then
// ReplaceFileA, which keeps the replaced file's permission bits and, with a
// backup name, the replaced file under it; a name taken already is never
// overwritten by a backup or by MoveFileExA without REPLACE_EXISTING.
TEST_F(Win32FilesTest, AFileIsReplacedWholeKeepingItsModeAndABackupOnlyUnderAFreeName) {
    const std::string dir = Dir() + "/replace";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto write = [](const std::string &path, const std::string &text) { std::ofstream(path) << text; };
    auto read = [](const std::string &path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    char first[MAX_PATH], second[MAX_PATH];
    // Unique number 0 makes the call pick a free name and create the file, which reserves the
    // name, so the second call gives another. Only three letters of the prefix are used: "emb" of
    // "embers".
    ASSERT_NE(GetTempFileNameA(dir.c_str(), "embers", 0, first), 0u);
    ASSERT_NE(GetTempFileNameA(dir.c_str(), "embers", 0, second), 0u);
    EXPECT_NE(std::string(first), std::string(second));
    EXPECT_EQ(fs::path(first).filename().string().substr(0, 3), "emb");
    EXPECT_EQ(fs::file_size(first), 0u) << "made empty";

    const std::string target = dir + "/settings", kept = dir + "/settings.old";
    write(target, "old");
    fs::permissions(target, fs::perms(0640));
    write(first, "new");
    EXPECT_FALSE(ReplaceFileA((dir + "/absent").c_str(), first, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    write(kept, "taken");
    // A taken backup name must stop the call before anything moves. The temporary file has to
    // survive both refusals, as the successful call below uses it.
    EXPECT_FALSE(ReplaceFileA(target.c_str(), first, kept.c_str(), 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(read(kept), "taken");
    fs::remove(kept);
    // Afterwards the old text is under kept and the new text under target, and the temporary name
    // is gone: the file was moved, not copied.
    ASSERT_TRUE(ReplaceFileA(target.c_str(), first, kept.c_str(), REPLACEFILE_WRITE_THROUGH, nullptr, nullptr));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(read(kept), "old");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_FALSE(fs::exists(first));

    write(second, "newer");
    EXPECT_FALSE(MoveFileExA(second, target.c_str(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(read(target), "new");
    EXPECT_TRUE(MoveFileExA(second, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(read(target), "newer");
    EXPECT_TRUE(DeleteFileA(kept.c_str()));
    EXPECT_FALSE(DeleteFileA(kept.c_str()));
}

// A file lock conflicts with every other handle of the file, in this process
// or another, and goes with its handle; while replacements are held it stays
// until they are placed, so that the next holder reads the files as placed.
TEST_F(Win32FilesTest, AFileLockGoesWithItsHandleOrWithTheReplacementsHeld) {
    const std::string dir = Dir() + "/locks";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string lock = dir + "/lock", target = dir + "/settings";
    auto contents = [](const std::string &path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Whether a new handle of the lock file takes the lock at once (and lets
    // it go again).
    auto lockFree = [&] {
        // A new handle each time, since the lock belongs to the handle; closing it drops a lock it
        // took, so a probe leaves nothing held.
        HANDLE h = Open(lock);
        const BOOL taken = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr);
        // Read before CloseHandle, which may change the last error. An error other than a lock
        // violation fails the test instead of passing as a held lock.
        const DWORD error = GetLastError();
        CloseHandle(h);
        EXPECT_TRUE(taken || error == ERROR_LOCK_VIOLATION) << error;
        return taken != FALSE;
    };
    HANDLE held = Open(lock);
    ASSERT_TRUE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, nullptr));
    EXPECT_FALSE(lockFree());
    EXPECT_TRUE(CloseHandle(held));
    EXPECT_TRUE(lockFree());

    std::ofstream(target) << "old";
    // One pipe each way keeps the two processes in step: the child writes 'h' when it holds the
    // replacement, the parent 'g' to place it, the child 'p' when placed, the parent 'e' to end.
    // An 'x' reports a failure.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // Failed expectations in the child would be lost to the parent, so it reports by bytes and
    // exit status. It leaves through _exit, which skips the exit handlers and buffered output
    // inherited from the test runner.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds its replacement of the settings, locked, then places it when
        // told.
        w32::HoldReplacements();
        HANDLE h = Open(lock);
        char temporary[MAX_PATH];
        bool ok = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, nullptr) &&
                  GetTempFileNameA(dir.c_str(), "emb", 0, temporary) != 0;
        if (ok) {
            std::ofstream(temporary) << "new";
            // Both calls must succeed although the replacement is only held: target still reads
            // "old", and the lock stays taken after its handle is closed.
            ok = ReplaceFileA(target.c_str(), temporary, nullptr, 0, nullptr, nullptr) && CloseHandle(h);
        }
        char step = ok ? 'h' : 'x';
        std::string failure;
        std::vector<std::string> placed;
        // The read blocks until the parent has checked the held state. Placing stands before "&&
        // ok", so it runs even after an earlier failure.
        if (write(toParent[1], &step, 1) == 1 && read(toChild[0], &step, 1) == 1)
            ok = w32::PlaceHeldReplacements(failure, placed) && ok;
        step = ok ? 'p' : 'x';
        // The child waits here alive, so the parent finds the lock free because of the placing and
        // not because the process ended.
        if (write(toParent[1], &step, 1) == 1 && read(toChild[0], &step, 1) == 1)
            _exit(ok ? 0 : 1);
        _exit(1);
    }
    char step = 0;
    ASSERT_EQ(read(toParent[0], &step, 1), 1);
    EXPECT_EQ(step, 'h');
    EXPECT_EQ(contents(target), "old");
    EXPECT_FALSE(lockFree()) << "the replacement is held: so is the lock, its handle closed";
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    ASSERT_EQ(read(toParent[0], &step, 1), 1);
    EXPECT_EQ(step, 'p');
    EXPECT_EQ(contents(target), "new");
    EXPECT_TRUE(lockFree()) << "placed: the lock went";
    ASSERT_EQ(write(toChild[1], "e", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

} // namespace
