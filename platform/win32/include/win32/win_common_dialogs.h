// Win32 stand-in: the open-file and colour common dialogs and file titles.
//
// Headless, a common dialog asks the scripted user (the answers queued
// below) and records what it showed. An open-file dialog whose answer it
// cannot accept (a missing file under OFN_FILEMUSTEXIST, a missing folder
// under OFN_PATHMUSTEXIST) takes the next answer, as a person would try
// again; with no answer left it is cancelled. A path longer than nMaxFile - 1
// characters fails with FNERR_BUFFERTOOSMALL and the size needed in the
// buffer's first two bytes. The colour dialog keeps 16 custom colours for
// the process, loaded from and given back to the caller's array.
//
// The records hold pointers, so lStructSize is this stand-in's sizeof of
// them, not the 76 and 36 bytes of the 32-bit platform.
#pragma once

#include "win32/win_gdi_bitmaps.h"

#include <optional>
#include <string>
#include <vector>

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of description and pattern, each ending in 0, then 0
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile; // in: the initial name; out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} OPENFILENAMEA;

#define OFN_READONLY 0x00000001
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#define OFN_LONGNAMES 0x00200000

typedef struct tagCHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF *lpCustColors; // 16 colours
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLORA;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

extern "C" {
// TRUE with the chosen path; FALSE when cancelled or failed
// (CommDlgExtendedError tells which: 0 for a cancel).
BOOL GetOpenFileNameA(OPENFILENAMEA *ofn);
BOOL ChooseColorA(CHOOSECOLORA *cc);
DWORD CommDlgExtendedError(void);
// The file name of a path (what follows its last '\\', '/' or ':'): 0 when
// copied, the size needed (terminator included) when `size` is too small,
// -1 for an empty path or one ending in a separator.
SHORT GetFileTitleA(LPCSTR file, LPSTR title, WORD size);
}

namespace w32::headless {

// The next open-file dialog's answer: a path, or nullopt for a cancel.
void AnswerOpenFileName(std::optional<std::string> path);
// The next colour dialog's answer: a colour (and, when not empty, the
// custom colours the user left), or nullopt for a cancel.
void AnswerChooseColor(std::optional<COLORREF> color, std::vector<COLORREF> custom = {});

struct FileDialogRecord {
    HWND owner = nullptr;
    std::string initialName;
    std::string filter; // the pairs joined by '|'
    DWORD flags = 0;
    std::vector<std::string> refused; // answers the dialog could not accept
    std::optional<std::string> chosen;
    DWORD bufferSize = 0; // the caller's file buffer, in bytes: a longer name does not fit
    bool scripted = false;
    bool asked = false; // a person answered it in a window (W32SetLiveUser)
};
const std::vector<FileDialogRecord> &FileDialogs();

struct ColorDialogRecord {
    HWND owner = nullptr;
    COLORREF initial = 0;
    DWORD flags = 0;
    std::vector<COLORREF> custom; // the 16 custom colours shown
    std::optional<COLORREF> chosen;
    bool scripted = false;
};
const std::vector<ColorDialogRecord> &ColorDialogs();

} // namespace w32::headless
