// Win32 stand-in: the system's version and libraries loaded at run time.
//
// GetVersionExA reports the NT platform, so callers take their 32-bit paths.
//
// LoadLibraryA loads a shared library, but only by an absolute path: a bare
// or relative name would load whatever a search path or the working folder
// offers, so it is refused (ERROR_INVALID_PARAMETER) before anything is
// looked at. Loading one library twice answers the same handle and counts;
// FreeLibrary unloads it when the count returns to zero. GetProcAddress
// finds exported symbols by name only (no ordinals). These modules are not
// the ones that register resources (GetModuleHandleA): a handle of one kind
// is refused by the functions of the other. The system's own libraries
// ("gdi32") are found by GetModuleHandleA, and GetProcAddress finds the
// stand-in's functions in them.
#pragma once

#include "win32/win_base.h"

typedef struct HINSTANCE__ *HINSTANCE;
typedef HINSTANCE HMODULE;
typedef intptr_t (*FARPROC)(void);

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127

// 148 bytes, as callers set dwOSVersionInfoSize.
typedef struct tagOSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA;

extern "C" {
// Fails (ERROR_INVALID_PARAMETER) unless dwOSVersionInfoSize is 148.
BOOL GetVersionExA(OSVERSIONINFOA *info);

// Null with ERROR_INVALID_PARAMETER for a name that is not an absolute path,
// ERROR_MOD_NOT_FOUND when the library does not load.
HMODULE LoadLibraryA(LPCSTR path);
// Null with ERROR_PROC_NOT_FOUND when the library does not export the name.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
}
