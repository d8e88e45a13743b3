// Win32 stand-in: the kernel32 file calls and the Windows folder.
//
// Paths may use backslashes as separators (they become slashes). File
// handles are kernel objects of the stand-in: a failed open answers
// INVALID_HANDLE_VALUE, and every call on that or any other unknown handle
// answers false (or the call's failure value) with ERROR_INVALID_HANDLE.
// Files are opened and created with the owner's read and write permission;
// OPEN_ALWAYS and OPEN_EXISTING never truncate.
//
// A file is replaced whole as Win32 does it: written under a name of its own
// (GetTempFileNameA) in the same folder, flushed, then put in place with
// ReplaceFileA (an existing file) or MoveFileExA (a new one). A crash at
// any moment leaves the old file or the new one, never a mix. A device the
// replaced name stands for (through links) is written into instead: it
// stays a device.
//
// The "Windows folder" is where the filter keeps its settings files: a
// folder set with W32SetWindowsDirectory, by default
// $XDG_CONFIG_HOME/emberline, else ~/.config/emberline, made on first use.
#pragma once

#include "win32/win_base.h"

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define MAX_PATH 260
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
#define REPLACEFILE_WRITE_THROUGH 0x00000001u
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001u
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002u

#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_WRITE_PROTECT 19
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_LOCK_VIOLATION 33
#define ERROR_FILE_EXISTS 80
#define ERROR_DISK_FULL 112
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_ALREADY_EXISTS 183
#define ERROR_UNABLE_TO_REMOVE_REPLACED 1175
#define ERROR_UNABLE_TO_MOVE_REPLACEMENT 1176

typedef struct _SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES;
typedef struct _OVERLAPPED OVERLAPPED;

extern "C" {
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES *security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL CloseHandle(HANDLE handle);
// Answers the new position's low 32 bits (and the high ones in *high).
DWORD SetFilePointer(HANDLE file, LONG distance, LONG *high, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD *high);
// Reading at the end reads 0 bytes and succeeds.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD *read, OVERLAPPED *overlapped);
BOOL WriteFile(HANDLE file, const void *buffer, DWORD count, DWORD *written, OVERLAPPED *overlapped);
// Writes what the file holds through to the disk.
BOOL FlushFileBuffers(HANDLE file);
BOOL DeleteFileA(LPCSTR name);
// Locks the whole file for the handle (the byte range is not looked at),
// shared or, with LOCKFILE_EXCLUSIVE_LOCK, exclusive: an advisory lock that
// other handles of the file conflict with, in this process or another.
// Waits until it can be had, or with LOCKFILE_FAIL_IMMEDIATELY answers
// ERROR_LOCK_VIOLATION while another handle holds a conflicting one.
// `reserved` must be 0 and `overlapped` null. The lock goes with the handle
// (CloseHandle), later while replacements are held (w32::HoldReplacements).
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD lowBytes, DWORD highBytes, OVERLAPPED *overlapped);

// Makes an empty file "<path>/<first 3 characters of prefix><hex>.TMP" that
// did not exist (owner read and write only) and copies its name into
// `name`, which must hold strlen(path) + 14 bytes (any length the system
// takes, not only MAX_PATH); answers its number, 0 on failure. The file is
// noted before it is made, so W32RemoveTemporaryFiles never misses one, and
// held by the process (an advisory lock) until it is moved, put in place
// or deleted. A `unique` other than 0 only forms the name, as Win32 does.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name);
// Renames `existing` to `replacement` name; an existing file of that name
// is replaced only with MOVEFILE_REPLACE_EXISTING (else ERROR_FILE_EXISTS).
// MOVEFILE_WRITE_THROUGH also writes the folder's change to the disk.
BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags);
// Puts `replacement` in the place of the existing file `replaced`, which
// it takes the permission bits of, and its owner and group where the
// process may give them (the group alone when only that is allowed). A
// symbolic link as `replaced` stays: the file it names is replaced, which
// must then lie on the same file system. With a `backup` name the replaced
// file is kept under it (a second name of the same file, made before the
// replacement, so that the original is never missing); a backup name that
// exists already is refused with ERROR_ALREADY_EXISTS and nothing changes.
// A missing `replaced` answers ERROR_FILE_NOT_FOUND, one the process may not
// write (a read-only file) ERROR_UNABLE_TO_REMOVE_REPLACED; a failed replacement
// ERROR_UNABLE_TO_MOVE_REPLACEMENT, leaving both files as they were.
// `exclude` and `reserved` must be null.
BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved);

// Removes the files GetTempFileNameA made that were not since moved, put in
// place or deleted, held replacements included: for a program that ends on
// a signal while it writes a file whole (from a thread of its own, not a
// signal handler), or ends without putting them in place. No temporary file
// is made after it.
void W32RemoveTemporaryFiles(void);

// Copies the folder's path when it fits in `size` bytes and answers its
// length; answers the size needed (terminator included) when it does not,
// 0 when the folder cannot be made.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
// Sets the folder (a Linux path, not made until used); null restores the
// default.
BOOL W32SetWindowsDirectory(LPCSTR path);
}

#ifdef __cplusplus
#include <functional>
#include <string>
#include <vector>

namespace w32 {

// From HoldReplacements on, ReplaceFileA and MoveFileExA with
// MOVEFILE_REPLACE_EXISTING of a file GetTempFileNameA made check all they
// can (the replaced file may be written, the backup name is free, both lie
// on one file system) and answer as they would, but put nothing in place:
// PlaceHeldReplacements does, in the order they were made, so that a
// program puts its settings files in place together with its other files
// when nothing can stop it any more. A later replacement of the same file
// supersedes an earlier one. A file locked with LockFileEx whose handle is
// closed while replacements are held keeps its lock until they are placed
// or dropped (the process's end at the latest): another process that
// waits for the lock to read the files it guards reads them as placed.
void HoldReplacements();
// Drops the held replacements (their files removed), for a program whose
// save of files that belong together failed part way: none of them is put
// in place. PlaceHeldReplacements then answers false with `failure` (as
// "PATH: reason"), unless a replacement is held after this. True when a
// replacement was dropped. Before HoldReplacements it does nothing.
bool DropHeldReplacements(const std::string &failure);
// Puts the held replacements in place, `placed` receiving their files'
// paths; at the first that cannot be, it and those after it are dropped
// (their files removed). False with "PATH: reason" for that one, or with
// what DropHeldReplacements was told.
bool PlaceHeldReplacements(std::string &failure, std::vector<std::string> &placed);
// Removes the temporary files "<prefix><hex>.TMP" of `folder` that no
// process holds, however young (GetTempFileNameA's file is locked before it
// has its name): those a run that ended abruptly left behind.
void RemoveStaleTemporaryFiles(const std::string &folder, const char *prefix);
// The one rule by which every program's temporary files are told from
// those a run that ended abruptly (kill -9) left behind: a file is held by
// its maker (an exclusive flock on a descriptor kept open) from when it is
// made until it is placed or dropped. RemoveUnheldFiles removes the regular
// files of `folder` whose names `matches` takes and that no process holds;
// HoldMadeFile takes the hold on a file just made, false when it cannot be
// held or was removed as unheld meanwhile (the maker then makes another).
void RemoveUnheldFiles(const std::string &folder, const std::function<bool(const std::string &)> &matches);
bool HoldMadeFile(int fd);

} // namespace w32
#endif
