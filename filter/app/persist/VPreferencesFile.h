// VPreferencesFile: a settings file in the Windows folder, opened for the
// length of one load or save.
//
// A file opened for reading is read no further than the length it had when
// opened: a device or a link to one (endless, or of no length) reads as
// what its length says, so no reader's loop outlasts the file's bytes.
//
// Opening never throws: when the file cannot be opened or created the object
// holds no file and every operation answers false, so a reader finds nothing
// and a writer writes nothing; Failure() tells why, for the user. Reads and writes answer true only when every
// byte was transferred, so a short read at the end of a damaged file ends
// its reader's loop like a failed one.
//
// A file is never rewritten where it lies: a writer opens a replacement, a
// new file beside it that receives the whole new contents, and Commit puts
// it in the file's place (keeping the file's permissions) in one step, so
// that a crash or a signal at any moment leaves the old file or the new
// one. A replacement that is not committed, or one that a write failed on,
// is removed and the file stays as it was.
#pragma once

#include "win32/win_base.h"

#include <cstdint>
#include <string>

class VPreferencesFile {
public:
    enum class Access {
        kRead,    // the file; a missing one reads as empty and is not created
        kReplace, // a new, empty file that Commit puts in its place
    };

    VPreferencesFile() = default;
    // Opens the file of that name in the Windows folder.
    VPreferencesFile(const char* name, Access access);
    virtual ~VPreferencesFile();
    VPreferencesFile(const VPreferencesFile&) = delete;
    VPreferencesFile& operator=(const VPreferencesFile&) = delete;

    bool IsOpen() const { return fHandle != nullptr; }
    // A file opened for reading that does not exist (it holds nothing).
    bool IsMissing() const { return fMissing; }
    // The file's full path ("" when the Windows folder cannot be had).
    const std::string& Path() const { return fPath; }

    bool Tell(std::uint32_t& position) const;
    bool Seek(std::uint32_t position);
    bool SeekEnd();
    bool Size(std::uint32_t& size) const;
    bool Read(std::uint32_t count, void* buffer);
    bool Write(std::uint32_t count, const void* buffer);

    // A replacement: puts it in the file's place when every write went
    // through. False, the file left as it was, otherwise.
    bool Commit();
    // As Commit, keeping the file it replaces under the first free name of
    // "<path><suffix>1", "<path><suffix>2", ...; `kept` receives that name.
    // A file that does not exist is not kept (`kept` empty); a null suffix
    // keeps nothing.
    bool CommitKeeping(const char* suffix, std::string& kept);

    // Why the file could not be opened, written or put in place ("" while
    // nothing failed), in words for the user.
    const std::string& Failure() const { return fFailure; }

    // The words for a file call's failure (a GetLastError code).
    static std::string ReasonOf(DWORD error);
    // The full path of a file of the Windows folder (of any length), or "".
    static std::string PathOf(const char* name);
    // Removes the replacements runs that ended abruptly left in the
    // Windows folder (files no running process holds).
    static void RemoveLeftovers();
    // A save of the settings files that failed part way: replacements the
    // system holds to put in place later, with the host's own files, are
    // dropped, so that neither file changes, and the host is told
    // `failure`. True when a committed replacement was dropped.
    static bool DropHeldReplacements(const std::string& failure);

private:
    bool Finish();
    void Discard();
    // Keeps the reason of the failure the last file call reports.
    void Fail();

    HANDLE fHandle = nullptr;
    std::uint64_t fAt = 0;               // where the next read starts
    std::uint64_t fReadEnd = UINT64_MAX; // the length a file opened for reading had
    std::string fPath;
    std::string fReplacement; // the replacement's path while it is open
    bool fWriteFailed = false;
    std::string fFailure;
    bool fMissing = false;
};
