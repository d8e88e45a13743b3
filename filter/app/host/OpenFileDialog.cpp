// The system open-file dialog with one record for the process, filled on its
// first use; each call puts in its owner, file buffer and filter. The record's
// size is this platform's size of the structure (76 bytes on 32-bit Windows).
#include "framework/ApplicationServices.h"
#include "win32/win_common_dialogs.h"

namespace {
constexpr DWORD kMaxFile = 255;
}

bool ShowOpenFileDialog(HWND owner, char* fileBuffer, const char* filter) {
    static OPENFILENAMEA record = [] {
        OPENFILENAMEA r{};
        r.lStructSize = sizeof(OPENFILENAMEA);
        r.nMaxFile = kMaxFile;
        r.Flags = OFN_LONGNAMES | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
        return r;
    }();
    record.hwndOwner = owner;
    record.lpstrFile = fileBuffer;
    record.lpstrFilter = filter;
    return GetOpenFileNameA(&record) != FALSE;
}
