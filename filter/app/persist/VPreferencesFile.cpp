// The settings file wrapper over the Win32 file calls.
#include "app/persist/VPreferencesFile.h"

#include "win32/win_files.h"

#include <cstring>

namespace {

// The first letters of a replacement's name ("embXXXX.TMP").
constexpr const char* kReplacementPrefix = "emb";
// The numbered names CommitKeeping tries before it gives up.
constexpr int kMostKeptNames = 999;

// Cuts at the last '/', which PathOf puts between folder and name. A path without one comes back
// whole, since substr then takes every character.
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

} // namespace

// A code without a case of its own still gives the user something to quote: 32 becomes "error 32".
std::string VPreferencesFile::ReasonOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_NOT_SAME_DEVICE:
        return "it lies on another file system than its folder";
    case ERROR_WRITE_PROTECT:
        return "Read-only file system";
    case ERROR_DISK_FULL:
        return "No space left on device";
    case ERROR_FILENAME_EXCED_RANGE:
        return "File name too long";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "Cannot allocate memory";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return "File exists";
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return "the file may not be written (read-only)";
    default:
        return "error " + std::to_string(error);
    }
}

// An empty name gives the folder with a closing '/', which RemoveLeftovers relies on; a null name
// gives "".
std::string VPreferencesFile::PathOf(const char* name) {
    if (!name) return {};
    // Asked with no buffer, the call answers the size with the NUL; the second call answers the
    // length without it. "C:\Windows" needs 11 and then gives 10, so an answer of `needed` or more
    // means that the path did not fit.
    const UINT needed = GetWindowsDirectoryA(nullptr, 0);
    if (needed == 0) return {};
    std::string folder(needed, '\0');
    const UINT length = GetWindowsDirectoryA(folder.data(), needed);
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    return folder + "/" + name;
}

void VPreferencesFile::RemoveLeftovers() {
    const std::string any = PathOf("");
    if (!any.empty()) w32::RemoveStaleTemporaryFiles(FolderOf(any), kReplacementPrefix);
}

bool VPreferencesFile::DropHeldReplacements(const std::string& failure) {
    return w32::DropHeldReplacements(failure);
}

VPreferencesFile::VPreferencesFile(const char* name, Access access) : fPath(PathOf(name)) {
    if (fPath.empty()) {
        Fail();
        return;
    }
    if (access == Access::kRead) {
        // Reading creates nothing: a run that saves nothing (Cancel) leaves
        // the settings folder as it found it.
        HANDLE h = CreateFileA(fPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        // A failed open leaves fHandle null rather than INVALID_HANDLE_VALUE, because the other
        // methods test only for null.
        if (h != INVALID_HANDLE_VALUE)
            fHandle = h;
        else
            fMissing = GetLastError() == ERROR_FILE_NOT_FOUND;
        // Without a handle or a known size the limit becomes 0, and Read then refuses every count
        // above 0.
        std::uint32_t size = 0;
        fReadEnd = Size(size) ? size : 0;
        return;
    }
    // The replacement is made in the file's own folder so that putting it in place is a rename and
    // not a copy between volumes.
    const std::string folder = FolderOf(fPath);
    // The 16 spare characters cover what the call adds to the folder: a separator, 3 prefix
    // letters, up to 4 hex digits, ".TMP" and the NUL, 13 in all.
    std::string temporary(folder.size() + 16, '\0');
    // With the number 0 the call picks a free name and creates the file to claim it, which is why
    // the open below uses OPEN_EXISTING.
    if (GetTempFileNameA(folder.c_str(), kReplacementPrefix, 0, temporary.data()) == 0) {
        Fail();
        return;
    }
    temporary.resize(std::strlen(temporary.c_str()));
    // Noted before the open, so that Discard can delete the created file when the open fails.
    fReplacement = temporary;
    HANDLE h = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Fail comes before Discard, whose delete could change the error code that Fail reads.
        Fail();
        Discard();
        return;
    }
    fHandle = h;
}

// Must directly follow the failing call, as it reads the thread's last error. Only the first
// reason is kept, so later failures that follow from it do not hide the cause.
void VPreferencesFile::Fail() {
    if (fFailure.empty()) fFailure = ReasonOf(GetLastError());
}

VPreferencesFile::~VPreferencesFile() {
    // Closed before the delete: the handle was opened without sharing, so the file could not be
    // deleted while it is open.
    if (fHandle) CloseHandle(fHandle);
    Discard();
}

void VPreferencesFile::Discard() {
    if (!fReplacement.empty()) DeleteFileA(fReplacement.c_str());
    fReplacement.clear();
}

bool VPreferencesFile::Tell(std::uint32_t& position) const {
    if (!fHandle) return false;
    const DWORD at = SetFilePointer(fHandle, 0, nullptr, FILE_CURRENT);
    if (at == INVALID_SET_FILE_POINTER) return false;
    position = at;
    return true;
}

bool VPreferencesFile::Seek(std::uint32_t position) {
    // The offset is passed as a signed LONG, so a position over 0x7fffffff would turn negative.
    if (!fHandle || position > 0x7fffffffu) return false;
    if (SetFilePointer(fHandle, static_cast<LONG>(position), nullptr, FILE_BEGIN) ==
        INVALID_SET_FILE_POINTER)
        return false;
    // fAt changes only when the pointer really moved, so the bound checked in Read matches the
    // place it reads from.
    fAt = position;
    return true;
}

bool VPreferencesFile::SeekEnd() {
    if (!fHandle) return false;
    const DWORD end = SetFilePointer(fHandle, 0, nullptr, FILE_END);
    if (end == INVALID_SET_FILE_POINTER) return false;
    fAt = end;
    return true;
}

bool VPreferencesFile::Size(std::uint32_t& size) const {
    if (!fHandle) return false;
    const DWORD s = GetFileSize(fHandle, nullptr);
    if (s == INVALID_FILE_SIZE) return false;
    size = s;
    return true;
}

bool VPreferencesFile::Read(std::uint32_t count, void* buffer) {
    DWORD done = 0;
    // Testing count first keeps fReadEnd - count from wrapping below zero. With a length of 1024
    // and a count of 512, a read may start at 512 at the latest.
    if (!fHandle || count > fReadEnd || fAt > fReadEnd - count) return false;
    const bool read = ReadFile(fHandle, buffer, count, &done, nullptr) && done == count;
    fAt += done;
    return read;
}

bool VPreferencesFile::Write(std::uint32_t count, const void* buffer) {
    DWORD done = 0;
    const bool written =
        fHandle && WriteFile(fHandle, buffer, count, &done, nullptr) && done == count;
    if (!written) {
        if (fHandle) Fail();
        // Stays set for the object's life: a later write that succeeds does not make the contents
        // whole, and Finish refuses them.
        fWriteFailed = true;
    }
    return written;
}

// Closes a replacement every write of which went through, on the disk.
bool VPreferencesFile::Finish() {
    // Refuses a file opened for reading, which has no replacement, and a second commit, whose
    // handle is already closed.
    if (fReplacement.empty() || !fHandle) return false;
    // Flushed before the swap, so that the file's name does not come to stand for contents that a
    // crash could still lose.
    const bool flushed = FlushFileBuffers(fHandle) != 0;
    if (!flushed) Fail();
    CloseHandle(fHandle);
    fHandle = nullptr;
    return flushed && !fWriteFailed;
}

bool VPreferencesFile::Commit() {
    std::string kept;
    return CommitKeeping(nullptr, kept);
}

bool VPreferencesFile::CommitKeeping(const char* suffix, std::string& kept) {
    kept.clear();
    if (!Finish()) {
        Discard();
        return false;
    }
    bool placed = false;
    // Only a taken name leads to another pass, with the next number. Without a suffix the first
    // pass ends the loop, whatever its result.
    for (int n = 1; n <= kMostKeptNames && !placed; ++n) {
        const std::string name = suffix ? fPath + suffix + std::to_string(n) : std::string();
        if (ReplaceFileA(fPath.c_str(), fReplacement.c_str(), suffix ? name.c_str() : nullptr,
                         REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)) {
            kept = name;
            placed = true;
        } else if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            // There is no old file to replace, so the replacement is simply moved to the path and
            // `kept` stays empty.
            placed = MoveFileExA(fReplacement.c_str(), fPath.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            if (!placed) Fail();
            break;
        } else if (!suffix || GetLastError() != ERROR_ALREADY_EXISTS) {
            Fail();
            break;
        }
    }
    // Reached with no reason yet when all the numbered names were taken; the last error still says
    // so.
    if (!placed && fFailure.empty()) Fail();
    // Once placed, the replacement's path is forgotten, so neither Discard below nor the
    // destructor deletes anything.
    if (placed) fReplacement.clear();
    Discard();
    return placed;
}
