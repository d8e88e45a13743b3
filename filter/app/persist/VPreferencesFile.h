// VPreferencesFile: a settings file in the Windows folder, opened for the
// length of one load or save.
//
// Opening never reports: when the file cannot be opened or created the object
// holds no file and every operation answers false, so a reader finds nothing
// and a writer writes nothing. Reads and writes answer true only when every
// byte was transferred, so a short read at the end of a damaged file ends
// its reader's loop like a failed one.
#pragma once

#include "win32/win_base.h"

#include <cstdint>

class VPreferencesFile {
public:
    VPreferencesFile() = default;
    // Opens (creating it empty when missing) the file of that name in the
    // Windows folder, for reading, or for reading and writing.
    VPreferencesFile(const char* name, bool readWrite);
    virtual ~VPreferencesFile();
    VPreferencesFile(const VPreferencesFile&) = delete;
    VPreferencesFile& operator=(const VPreferencesFile&) = delete;

    bool IsOpen() const { return fHandle != nullptr; }

    bool Tell(std::uint32_t& position) const;
    bool Seek(std::uint32_t position);
    bool SeekEnd();
    bool Size(std::uint32_t& size) const;
    bool Read(std::uint32_t count, void* buffer);
    bool Write(std::uint32_t count, const void* buffer);

private:
    HANDLE fHandle = nullptr;
};
