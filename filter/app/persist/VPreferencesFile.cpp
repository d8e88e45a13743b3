// The settings file wrapper over the Win32 file calls.
#include "app/persist/VPreferencesFile.h"

#include "win32/win_files.h"

#include <string>

VPreferencesFile::VPreferencesFile(const char* name, bool readWrite) {
    char folder[255];
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder || !name) return;
    const std::string path = std::string(folder, length) + "/" + name;
    const DWORD access = readWrite ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
    HANDLE h =
        CreateFileA(path.c_str(), access, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) fHandle = h;
}

VPreferencesFile::~VPreferencesFile() {
    if (fHandle) CloseHandle(fHandle);
}

bool VPreferencesFile::Tell(std::uint32_t& position) const {
    if (!fHandle) return false;
    const DWORD at = SetFilePointer(fHandle, 0, nullptr, FILE_CURRENT);
    if (at == INVALID_SET_FILE_POINTER) return false;
    position = at;
    return true;
}

bool VPreferencesFile::Seek(std::uint32_t position) {
    if (!fHandle || position > 0x7fffffffu) return false;
    return SetFilePointer(fHandle, static_cast<LONG>(position), nullptr, FILE_BEGIN) !=
           INVALID_SET_FILE_POINTER;
}

bool VPreferencesFile::SeekEnd() {
    return fHandle && SetFilePointer(fHandle, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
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
    return fHandle && ReadFile(fHandle, buffer, count, &done, nullptr) && done == count;
}

bool VPreferencesFile::Write(std::uint32_t count, const void* buffer) {
    DWORD done = 0;
    return fHandle && WriteFile(fHandle, buffer, count, &done, nullptr) && done == count;
}
