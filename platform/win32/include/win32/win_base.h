// Win32 stand-in: the basic types, handles and the thread's last error.
//
// This header stands in for the base type definitions of the Win32 API that
// the filter is written against. Widths are fixed so that records keep the
// layout and meaning they have on the original 32-bit platform: a LONG is 32
// bits here even though a C long is 64 bits on Linux. Only what the filter
// and the kernel's window drivers use is declared.
#pragma once

#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef char16_t WCHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* LPWSTR;
typedef void* LPVOID;
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are pointers to distinct incomplete types, so that a device
// context cannot be passed where a font is expected.
typedef void* HANDLE;
typedef void* HGDIOBJ;
typedef struct HDC__* HDC;
typedef struct HFONT__* HFONT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

// Error codes a stand-in function leaves for GetLastError.
#define ERROR_SUCCESS 0
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_FLAGS 1004
#define ERROR_NO_UNICODE_TRANSLATION 1113

extern "C" {
DWORD GetLastError(void);
void SetLastError(DWORD code);
}
