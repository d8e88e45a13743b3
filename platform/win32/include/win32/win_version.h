// Win32 stand-in: version information of program files (VERSION).
//
// Linux programs carry no version resources, so a file has a version block
// only when one was given for its path (SetFileVersionBlock, the way a test
// or a host describes the program it stands for). A block is laid out as the
// 8-bit form of a version resource: each node is wLength, wValueLength,
// wType (16-bit little-endian), a NUL-terminated key, padding to a 4-byte
// boundary, the value (binary, or text counted in characters with its NUL),
// padding, then the children. The root "VS_VERSION_INFO" holds the fixed
// information; its "StringFileInfo" child holds one table per language and
// code page ("040904E4"), each holding key/text pairs; "VarFileInfo" holds
// "Translation".
//
// VerQueryValueA walks a block by a path of keys separated by backslashes:
// "\" answers the fixed information, "\StringFileInfo\040904E4\InternalName"
// a text (its length counts the NUL). Every length in a block is checked
// against its parent before it is followed, so a damaged block answers
// FALSE rather than being read past its end.
#pragma once

#include "win32/win_modules.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FF_DEBUG 0x00000001u
#define VS_FF_PRERELEASE 0x00000002u
#define VOS_DOS 0x00010000u
#define VOS_NT 0x00040000u
#define VOS__WINDOWS32 0x00000004u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_APP 0x00000001u

// 52 bytes, as in a version resource.
typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

extern "C" {
// The path of a module's file: the running program for a null module. The
// length copied (without the NUL), cut to fit; 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size);
// The size of the file's version block; 0 (ERROR_RESOURCE_DATA_NOT_FOUND)
// when it has none. `handle` is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR path, DWORD *handle);
// Copies the block (FALSE, ERROR_INSUFFICIENT_BUFFER, when it does not fit).
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
// Points `value` into the block at the node named by `subBlock`; FALSE when
// there is none or the block is damaged.
BOOL VerQueryValueA(const void *block, LPCSTR subBlock, LPVOID *value, UINT *length);
}

namespace w32::headless {
// The version block of the file at `path` (an empty block removes it).
void SetFileVersionBlock(const std::string &path, std::vector<uint8_t> block);
// A version block with the fixed information and one string table (key,
// text) under `languageCodePage`, and a translation of that language.
std::vector<uint8_t> MakeVersionBlock(const VS_FIXEDFILEINFO &fixed,
                                      const std::vector<std::pair<std::string, std::string>> &strings,
                                      const std::string &languageCodePage = "040904E4");
} // namespace w32::headless
