// Win32 stand-in: file handles over POSIX descriptors, and the Windows
// folder.
#include "file_paths.h"

#include "win32/win_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace w32 {
namespace {

struct FileObject {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
};

struct Files {
    std::mutex lock;
    std::unordered_set<FileObject *> open;
    std::string windowsFolder; // empty: the default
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
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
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
    }
    close(o->fd);
    delete o;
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
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += DWORD(n);
    }
    if (written)
        *written = done;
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
