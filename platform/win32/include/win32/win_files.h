// Win32 stand-in: the kernel32 file calls and the Windows folder.
//
// Paths may use backslashes as separators (they become slashes). File
// handles are kernel objects of the stand-in: a failed open answers
// INVALID_HANDLE_VALUE, and every call on that or any other unknown handle
// answers false (or the call's failure value) with ERROR_INVALID_HANDLE.
// Files are opened and created with the owner's read and write permission;
// OPEN_ALWAYS and OPEN_EXISTING never truncate.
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

#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_FILE_EXISTS 80
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_ALREADY_EXISTS 183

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

// Copies the folder's path when it fits in `size` bytes and answers its
// length; answers the size needed (terminator included) when it does not,
// 0 when the folder cannot be made.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
// Sets the folder (a Linux path, not made until used); null restores the
// default.
BOOL W32SetWindowsDirectory(LPCSTR path);
}
