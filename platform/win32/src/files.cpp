// Win32 stand-in: file handles over POSIX descriptors, and the Windows
// folder.
#include "file_paths.h"

#include "win32/win_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>
#include <sys/file.h>
#include <time.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace w32 {
namespace {

struct FileObject {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    bool locked = false; // LockFileEx took its lock
};

struct HeldReplacement {
    std::string source; // the temporary file
    std::string target; // the file it replaces
    std::string backup; // a second name the replaced file keeps, or ""
};

struct Files {
    std::mutex lock;
    std::unordered_set<FileObject *> open;
    std::string windowsFolder; // empty: the default
    // The files GetTempFileNameA made that are still under their own name,
    // each with the descriptor that holds its lock (-1 while it is made).
    std::unordered_map<std::string, int> temporaries;
    bool temporariesClosed = false; // W32RemoveTemporaryFiles ran
    // Replacements held for PlaceHeldReplacements, in order.
    bool holding = false;
    std::vector<HeldReplacement> held;
    // Why the held replacements were dropped, until one is held again.
    std::string heldFailure;
    // The descriptors of locked files closed while replacements were held:
    // their locks go when the replacements are placed or dropped.
    std::vector<int> heldLocks;
};

Files &files() {
    static Files f;
    return f;
}

FileObject *file_of(HANDLE h) {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    auto *o = static_cast<FileObject *>(h);
    if (!f.open.count(o)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return o;
}

DWORD error_from_errno(int e) {
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    }
    return ERROR_ACCESS_DENIED;
}

// Makes `path` and its parents.
bool make_folders(const std::string &path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string default_folder() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/emberline";
    const char *home = std::getenv("HOME");
    if (!home || !home[0])
        return {};
    return std::string(home) + "/.config/emberline";
}

bool access_path_exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Under the lock: the locks kept for held replacements go.
void release_held_locks(Files &f) {
    for (int fd : f.heldLocks)
        close(fd);
    f.heldLocks.clear();
}

// Under the lock: a temporary file is no longer one (moved, put in place or
// deleted); its lock goes.
void forget_temporary(Files &f, const std::string &path) {
    const auto found = f.temporaries.find(path);
    if (found == f.temporaries.end())
        return;
    if (found->second >= 0)
        close(found->second);
    f.temporaries.erase(found);
}

void note_temporary(const std::string &path, bool made) {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    if (!made)
        forget_temporary(f, path);
}

bool is_temporary(const std::string &path) {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    return f.temporaries.count(path) != 0;
}

// Holds a replacement of `target` by the temporary `source` when
// replacements are held: an earlier one of the same target is dropped.
bool hold_replacement(const std::string &source, const std::string &target, const std::string &backup) {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    if (!f.holding || !f.temporaries.count(source))
        return false;
    for (auto it = f.held.begin(); it != f.held.end();)
        if (it->target == target) {
            unlink(it->source.c_str());
            forget_temporary(f, it->source);
            it = f.held.erase(it);
        } else {
            ++it;
        }
    f.held.push_back({source, target, backup});
    f.heldFailure.clear();
    return true;
}

std::string folder_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a folder's entries (a rename, a new name) through to the disk.
void sync_folder(const std::string &path) {
    const int fd = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Whether `path` names a device (through links), which a replacement is
// written into rather than renamed over: the device stays.
bool is_device(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

// Puts the temporary `source` in place of `target`: renamed over it, or
// for a device, its content written into the device and the temporary
// removed. False with errno.
bool put_in_place(const std::string &source, const std::string &target) {
    if (!is_device(target))
        return rename(source.c_str(), target.c_str()) == 0;
    const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = from < 0 ? -1 : open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    bool ok = to >= 0;
    char buffer[1 << 14];
    while (ok) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            if (put == 0)
                errno = ENOSPC;
            done += put > 0 ? put : 0;
        }
    }
    const int error = errno;
    if (to >= 0 && close(to) != 0 && ok)
        ok = false;
    if (from >= 0)
        close(from);
    if (ok)
        unlink(source.c_str());
    else
        errno = error;
    return ok;
}

// The file a name stands for: the file a symbolic link names, else the name.
std::string final_path(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string p(resolved);
    std::free(resolved);
    return p;
}

} // namespace

std::string native_path(const char *path) {
    std::string p(path ? path : "");
    for (char &c : p)
        if (c == '\\')
            c = '/';
    return p;
}

} // namespace w32

using namespace w32;

extern "C" HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES *security,
                              DWORD disposition, DWORD flags, HANDLE templateFile) {
    (void)shareMode;
    (void)security;
    (void)flags;
    (void)templateFile;
    if (!name || !name[0]) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool r = access & GENERIC_READ, w = access & GENERIC_WRITE;
    int mode = r && w ? O_RDWR : w ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case CREATE_NEW: mode |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: mode |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: mode |= O_CREAT; break;
    case TRUNCATE_EXISTING: mode |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    if ((mode & O_TRUNC) && !w) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = native_path(name);
    const bool existed = access_path_exists(path);
    int fd = open(path.c_str(), mode | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto *o = new FileObject{fd, r, w};
    {
        Files &f = files();
        std::lock_guard<std::mutex> guard(f.lock);
        f.open.insert(o);
    }
    // As Win32 reports it: opening an existing file "always" is a success
    // that says the file was there.
    SetLastError((disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS) && existed ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
    return o;
}

extern "C" BOOL CloseHandle(HANDLE handle) {
    FileObject *o = file_of(handle);
    if (!o)
        return FALSE;
    {
        Files &f = files();
        std::lock_guard<std::mutex> guard(f.lock);
        f.open.erase(o);
        // The lock guards files the system still holds to put in place.
        if (o->locked && f.holding && !f.held.empty())
            f.heldLocks.push_back(o->fd);
        else
            close(o->fd);
    }
    delete o;
    return TRUE;
}

extern "C" BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD lowBytes, DWORD highBytes,
                           OVERLAPPED *overlapped) {
    (void)lowBytes;
    (void)highBytes;
    FileObject *o = file_of(file);
    if (!o)
        return FALSE;
    if (reserved != 0 || overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int operation =
        ((flags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH) | ((flags & LOCKFILE_FAIL_IMMEDIATELY) ? LOCK_NB : 0);
    int result;
    while ((result = flock(o->fd, operation)) != 0 && errno == EINTR) {}
    if (result != 0) {
        SetLastError(errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : error_from_errno(errno));
        return FALSE;
    }
    o->locked = true;
    return TRUE;
}

extern "C" DWORD SetFilePointer(HANDLE file, LONG distance, LONG *high, DWORD method) {
    FileObject *o = file_of(file);
    if (!o)
        return INVALID_SET_FILE_POINTER;
    int64_t move = high ? (int64_t(*high) << 32) | uint32_t(distance) : int64_t(distance);
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t at = lseek(o->fd, off_t(move), whence);
    if (at < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : error_from_errno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (high)
        *high = LONG(uint64_t(at) >> 32);
    SetLastError(ERROR_SUCCESS);
    return DWORD(uint64_t(at));
}

extern "C" DWORD GetFileSize(HANDLE file, DWORD *high) {
    FileObject *o = file_of(file);
    struct stat st;
    if (!o)
        return INVALID_FILE_SIZE;
    if (fstat(o->fd, &st) != 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_FILE_SIZE;
    }
    if (high)
        *high = DWORD(uint64_t(st.st_size) >> 32);
    SetLastError(ERROR_SUCCESS);
    return DWORD(uint64_t(st.st_size));
}

extern "C" BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD *read, OVERLAPPED *overlapped) {
    if (read)
        *read = 0;
    FileObject *o = file_of(file);
    if (!o)
        return FALSE;
    if (overlapped || (!buffer && count) || !o->canRead) {
        SetLastError(o->canRead ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        ssize_t n = ::read(o->fd, static_cast<char *>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetLastError(ERROR_READ_FAULT);
            return FALSE;
        }
        if (n == 0)
            break; // the end of the file
        done += DWORD(n);
    }
    if (read)
        *read = done;
    return TRUE;
}

extern "C" BOOL WriteFile(HANDLE file, const void *buffer, DWORD count, DWORD *written, OVERLAPPED *overlapped) {
    if (written)
        *written = 0;
    FileObject *o = file_of(file);
    if (!o)
        return FALSE;
    if (overlapped || (!buffer && count) || !o->canWrite) {
        SetLastError(o->canWrite ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        ssize_t n = ::write(o->fd, static_cast<const char *>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (written)
                *written = done;
            SetLastError(n < 0 ? error_from_errno(errno) : ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += DWORD(n);
    }
    if (written)
        *written = done;
    return TRUE;
}

extern "C" BOOL FlushFileBuffers(HANDLE file) {
    FileObject *o = file_of(file);
    if (!o)
        return FALSE;
    if (fsync(o->fd) != 0 && errno != EINVAL) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL DeleteFileA(LPCSTR name) {
    if (!name || unlink(native_path(name).c_str()) != 0) {
        SetLastError(name ? error_from_errno(errno) : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    note_temporary(native_path(name), false);
    return TRUE;
}

extern "C" void W32RemoveTemporaryFiles(void) {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    for (const auto &[path, fd] : f.temporaries) {
        unlink(path.c_str());
        if (fd >= 0)
            close(fd);
    }
    f.temporaries.clear();
    f.held.clear();
    release_held_locks(f);
    f.temporariesClosed = true;
}

namespace {

// Makes the file `formed` (which must not exist) already locked by its
// answered descriptor, so that no other process ever finds it under that
// name unlocked: an unnamed file is locked, then named; where the folder's
// file system makes no unnamed files, a file of another name (which no
// cleaner looks at) is made, locked and linked to `formed`. -1 with errno
// (EEXIST: `formed` exists).
int make_locked(const std::string &formed) {
    const std::string folder = formed.substr(0, formed.rfind('/'));
    int fd = open(folder.empty() ? "/" : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        flock(fd, LOCK_EX | LOCK_NB);
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (linkat(AT_FDCWD, self, AT_FDCWD, formed.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int error = errno;
        close(fd);
        if (error == EEXIST || (error != ENOENT && error != EXDEV && error != EPERM)) {
            errno = error;
            return -1;
        }
    }
    const std::string staged = formed + ".new";
    fd = open(staged.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    flock(fd, LOCK_EX | LOCK_NB);
    const int linked = link(staged.c_str(), formed.c_str());
    const int error = errno;
    unlink(staged.c_str());
    if (linked != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

extern "C" UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name) {
    if (!path || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string start = native_path(path) + "/" + std::string(prefix ? prefix : "").substr(0, 3);
    auto form = [&](UINT number) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X.TMP", number & 0xFFFFu);
        return start + hex;
    };
    if (unique != 0) {
        const std::string formed = form(unique);
        std::memcpy(name, formed.c_str(), formed.size() + 1);
        return unique & 0xFFFFu;
    }
    static std::atomic<unsigned> counter{0};
    const unsigned seed = unsigned(getpid()) * 2654435761u + counter.fetch_add(7919u);
    Files &f = files();
    for (unsigned i = 0; i < 0xFFFFu; ++i) {
        const UINT number = 1 + (seed + i) % 0xFFFFu;
        const std::string formed = form(number);
        // Noted before it is made, under the lock W32RemoveTemporaryFiles
        // takes: it finds the file made, or neither the note nor the file.
        std::lock_guard<std::mutex> guard(f.lock);
        if (f.temporariesClosed) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        auto &held = f.temporaries[formed];
        held = -1;
        const int fd = make_locked(formed);
        if (fd >= 0) {
            held = fd;
            std::memcpy(name, formed.c_str(), formed.size() + 1);
            return number;
        }
        const int error = errno;
        f.temporaries.erase(formed);
        if (error != EEXIST) {
            SetLastError(error_from_errno(error));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

extern "C" BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
    if (!existing || !newName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string from = native_path(existing), to = native_path(newName);
    if ((flags & MOVEFILE_REPLACE_EXISTING) && is_temporary(from)) {
        // Held: what the rename needs is checked now.
        struct stat source, folder;
        const std::string into = folder_of(to);
        if (stat(from.c_str(), &source) != 0 || stat(into.c_str(), &folder) != 0 ||
            access(into.c_str(), W_OK | X_OK) != 0) {
            SetLastError(error_from_errno(errno));
            return FALSE;
        }
        if (source.st_dev != folder.st_dev) {
            SetLastError(ERROR_NOT_SAME_DEVICE);
            return FALSE;
        }
        if (hold_replacement(from, to, {}))
            return TRUE;
    }
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        if (rename(from.c_str(), to.c_str()) != 0) {
            SetLastError(error_from_errno(errno));
            return FALSE;
        }
    } else {
        // A second name made only where none exists, then the first removed.
        if (link(from.c_str(), to.c_str()) != 0 || unlink(from.c_str()) != 0) {
            SetLastError(error_from_errno(errno));
            return FALSE;
        }
    }
    note_temporary(from, false);
    if (flags & MOVEFILE_WRITE_THROUGH)
        sync_folder(to);
    return TRUE;
}

extern "C" BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                             LPVOID reserved) {
    if (!replaced || !replacement || exclude || reserved) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string target = final_path(native_path(replaced));
    const std::string source = native_path(replacement);
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : error_from_errno(errno));
        return FALSE;
    }
    // As a read-only file on Windows, a file the user may not write is not
    // replaced.
    if (access(target.c_str(), W_OK) != 0) {
        SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
        return FALSE;
    }
    // The replaced file's owner and group where they can be given, its
    // group alone where only that can, then its permission bits (after the
    // owner, which may clear set-id bits).
    if (chown(source.c_str(), st.st_uid, st.st_gid) != 0 && chown(source.c_str(), uid_t(-1), st.st_gid) != 0) {
        // Neither can be given: the replacement keeps the process's.
    }
    if (chmod(source.c_str(), st.st_mode & 07777) != 0) {
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
    }
    if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) { // a device is written into
        struct stat from;
        if (stat(source.c_str(), &from) == 0 && from.st_dev != st.st_dev) {
            SetLastError(ERROR_NOT_SAME_DEVICE);
            return FALSE;
        }
    }
    if (backup && access_path_exists(native_path(backup))) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (hold_replacement(source, target, backup ? native_path(backup) : std::string()))
        return TRUE;
    std::string kept;
    if (backup) {
        kept = native_path(backup);
        if (link(target.c_str(), kept.c_str()) != 0) {
            SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_UNABLE_TO_REMOVE_REPLACED);
            return FALSE;
        }
    }
    if (!put_in_place(source, target)) {
        if (!kept.empty())
            unlink(kept.c_str());
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
    }
    note_temporary(source, false);
    if (flags & REPLACEFILE_WRITE_THROUGH) {
        sync_folder(target);
        if (!kept.empty())
            sync_folder(kept);
    }
    return TRUE;
}

extern "C" UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    std::string folder;
    {
        Files &f = files();
        std::lock_guard<std::mutex> guard(f.lock);
        folder = f.windowsFolder.empty() ? default_folder() : f.windowsFolder;
    }
    if (folder.empty() || !make_folders(folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    if (!buffer || folder.size() + 1 > size)
        return UINT(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return UINT(folder.size());
}

extern "C" BOOL W32SetWindowsDirectory(LPCSTR path) {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    if (path && path[0] != '/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    f.windowsFolder = path ? path : "";
    while (f.windowsFolder.size() > 1 && f.windowsFolder.back() == '/')
        f.windowsFolder.pop_back();
    return TRUE;
}

namespace w32 {

void HoldReplacements() {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    f.holding = true;
}

bool DropHeldReplacements(const std::string &failure) {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    if (!f.holding)
        return false;
    const bool any = !f.held.empty();
    for (const HeldReplacement &r : f.held) {
        unlink(r.source.c_str());
        forget_temporary(f, r.source);
    }
    f.held.clear();
    release_held_locks(f);
    f.heldFailure = failure;
    return any;
}

bool PlaceHeldReplacements(std::string &failure, std::vector<std::string> &placed) {
    Files &f = files();
    std::lock_guard<std::mutex> guard(f.lock);
    placed.clear();
    if (!f.heldFailure.empty()) {
        failure = f.heldFailure;
        f.heldFailure.clear();
        release_held_locks(f);
        return false;
    }
    bool ok = true;
    for (const HeldReplacement &r : f.held) {
        if (ok) {
            const bool kept = r.backup.empty() || link(r.target.c_str(), r.backup.c_str()) == 0;
            if (kept && put_in_place(r.source, r.target)) {
                forget_temporary(f, r.source);
                sync_folder(r.target);
                if (!r.backup.empty())
                    sync_folder(r.backup);
                placed.push_back(r.target);
                continue;
            }
            failure = (kept ? r.target : r.backup) + ": " + std::strerror(errno);
            if (kept && !r.backup.empty())
                unlink(r.backup.c_str());
            ok = false;
        }
        unlink(r.source.c_str());
        forget_temporary(f, r.source);
    }
    f.held.clear();
    release_held_locks(f);
    return ok;
}

void RemoveUnheldFiles(const std::string &folder, const std::function<bool(const std::string &)> &matches) {
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!matches(name))
            continue;
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // Held by no process, however young: its maker locks it as soon as
        // it is made, and until it is placed.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

bool HoldMadeFile(int fd) {
    struct stat st;
    return flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0;
}

void RemoveStaleTemporaryFiles(const std::string &folder, const char *prefix) {
    const std::string start = std::string(prefix ? prefix : "").substr(0, 3);
    // "<prefix>" then 1 to 4 upper-case hex digits and ".TMP"; a run's
    // replacement is locked before it has its name (GetTempFileNameA).
    RemoveUnheldFiles(folder, [&start](const std::string &name) {
        if (name.size() < start.size() + 5 || name.compare(0, start.size(), start) != 0 ||
            name.compare(name.size() - 4, 4, ".TMP") != 0)
            return false;
        const std::string digits = name.substr(start.size(), name.size() - start.size() - 4);
        return !digits.empty() && digits.size() <= 4 &&
               digits.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    });
}

} // namespace w32
