// Win32 stand-in: the open-file and colour dialogs answered by the scripted
// user, and file titles.
#include "file_paths.h"
#include "user_state.h"

#include "win32/win_common_dialogs.h"
#include "win32/win_display.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <sys/stat.h>

namespace w32 {
namespace {

// Answers the file and colour dialogs from queues that a script fills beforehand, and keeps a
// record of each dialog that got past its argument checks. Each call resets the extended error,
// takes its answer from the front of its queue and writes the result into the caller's structure.
// Only the open-file dialog can turn to a person instead, and only when no scripted answer was
// used. All of it shares one state object, which reset_common_dialogs replaces whole.
struct ColorAnswer {
    std::optional<COLORREF> color;
    std::vector<COLORREF> custom;
};

struct CommonDialogs {
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<ColorAnswer> colorAnswers;
    std::vector<headless::FileDialogRecord> files;
    std::vector<headless::ColorDialogRecord> colors;
    // Outlives the calls, so a caller that passes no array still starts from the colours left by
    // the previous dialog.
    COLORREF custom[16] = {};
    DWORD lastError = 0;
};

CommonDialogs &dialogs() {
    static CommonDialogs d;
    return d;
}

// Walks the list of null-terminated strings up to the empty one that ends it: "Bitmaps", "*.bmp"
// becomes "Bitmaps|*.bmp".
std::string filter_text(LPCSTR filter) {
    std::string out;
    if (!filter)
        return out;
    for (const char *p = filter; *p; p += std::strlen(p) + 1) {
        if (!out.empty())
            out += '|';
        out += p;
    }
    return out;
}

// Why an answer cannot be accepted, or empty when it can.
std::string refusal(const std::string &path, DWORD flags) {
    struct stat st;
    std::string native = native_path(path.c_str());
    if (path.empty())
        return "an empty name";
    if ((flags & OFN_FILEMUSTEXIST) && (stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)))
        return "no file \"" + path + "\"";
    if (flags & OFN_PATHMUSTEXIST) {
        size_t slash = native.find_last_of('/');
        // The folder of "a.bmp" is ".", of "/a.bmp" it is "/", and of "/art/a.bmp" it is "/art".
        // The root needs its own case, as cutting at slash 0 would leave an empty path.
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return "no folder for \"" + path + "\"";
    }
    return {};
}

// The patterns of a filter's first pair ("*.bmp;*.dib"), one by one.
std::vector<std::string> first_patterns(LPCSTR filter) {
    std::vector<std::string> patterns;
    if (!filter || !*filter)
        return patterns;
    // A filter pairs a label with its patterns, so the patterns start just after the label's
    // terminator.
    const char *pattern = filter + std::strlen(filter) + 1;
    std::string all = pattern;
    for (size_t start = 0; start <= all.size();) {
        // The last piece has no ';' after it, so find answers npos and min turns that into the end
        // of the string. For "*.bmp;*.dib" the pieces are 0..5 and 6..11; start then becomes 12,
        // past the size, and the loop ends. Empty pieces are dropped.
        const size_t end = std::min(all.find(';', start), all.size());
        if (end > start)
            patterns.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return patterns;
}

// Where the name after the last separator or drive colon begins: 7 for "C:\art\a.bmp", 0 for a
// bare name. It equals the path's size when nothing follows the separator.
size_t title_offset(const std::string &path) {
    size_t at = path.find_last_of("\\/:");
    return at == std::string::npos ? 0 : at + 1;
}

} // namespace

void reset_common_dialogs() {
    dialogs() = CommonDialogs{};
}

} // namespace w32

using namespace w32;

extern "C" DWORD CommDlgExtendedError(void) {
    return dialogs().lastError;
}

extern "C" BOOL GetOpenFileNameA(OPENFILENAMEA *ofn) {
    CommonDialogs &d = dialogs();
    d.lastError = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        d.lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        d.lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    headless::FileDialogRecord record;
    record.owner = ofn->hwndOwner;
    // strnlen keeps the read inside the caller's buffer even if it holds no terminator.
    record.initialName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    record.filter = filter_text(ofn->lpstrFilter);
    record.flags = ofn->Flags;
    record.bufferSize = ofn->nMaxFile;
    std::optional<std::string> chosen;
    // A refused answer is used up and noted, and the next one is tried, as a user would retry in
    // an open dialog. An empty optional cancels and leaves later answers for later dialogs;
    // running out of answers also ends as a cancel.
    while (!d.fileAnswers.empty()) {
        std::optional<std::string> answer = std::move(d.fileAnswers.front());
        d.fileAnswers.pop_front();
        // Set before the answer is judged, so a script whose answers were all refused does not
        // fall through to asking a person.
        record.scripted = true;
        if (!answer)
            break; // cancelled
        std::string why = refusal(*answer, ofn->Flags);
        if (why.empty()) {
            chosen = std::move(answer);
            break;
        }
        record.refused.push_back(*answer);
        record_diagnostic("open-file dialog: refused " + why);
    }
    if (!record.scripted && user().personAtWindows && W32DisplayIsVisible()) {
        std::string initial = record.initialName;
        if (initial.empty() && ofn->lpstrInitialDir)
            initial = ofn->lpstrInitialDir;
        const std::string asked =
            ask_open_file(ofn->hwndOwner, native_path(initial.c_str()), first_patterns(ofn->lpstrFilter));
        record.asked = true;
        if (!asked.empty())
            chosen = asked;
    }
    record.chosen = chosen;
    // Recorded before the buffer check, so the choice shows in the record even if the call then
    // fails for lack of room.
    d.files.push_back(record);
    if (!chosen)
        return FALSE;
    if (chosen->size() + 1 > ofn->nMaxFile) {
        d.lastError = FNERR_BUFFERTOOSMALL;
        if (ofn->nMaxFile >= 2) {
            // The size needed, terminator included, goes into the first two bytes of the buffer,
            // capped at what a WORD holds.
            WORD needed = WORD(std::min<size_t>(chosen->size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &needed, 2);
        }
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, chosen->c_str(), chosen->size() + 1);
    size_t title = title_offset(*chosen);
    size_t dot = chosen->find_last_of('.');
    ofn->nFileOffset = WORD(title);
    // Only a dot inside the name counts, not one in a folder. "C:\art\a.bmp" has its title at 7
    // and its dot at 8, so the extension starts at 9; 0 means there is none.
    ofn->nFileExtension = WORD(dot != std::string::npos && dot >= title ? dot + 1 : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // A title too long for its buffer is cut, keeping one byte for the terminator.
        size_t n = std::min<size_t>(chosen->size() - title, ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, chosen->c_str() + title, n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return TRUE;
}

extern "C" BOOL ChooseColorA(CHOOSECOLORA *cc) {
    CommonDialogs &d = dialogs();
    d.lastError = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA)) {
        d.lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (cc->lpCustColors)
        std::copy(cc->lpCustColors, cc->lpCustColors + 16, d.custom);
    headless::ColorDialogRecord record;
    record.owner = cc->hwndOwner;
    record.initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
    record.flags = cc->Flags;
    record.custom.assign(d.custom, d.custom + 16);
    // Starts without a colour, so an empty queue acts as a cancelled dialog.
    ColorAnswer answer;
    if (!d.colorAnswers.empty()) {
        answer = std::move(d.colorAnswers.front());
        d.colorAnswers.pop_front();
        record.scripted = true;
    }
    record.chosen = answer.color;
    d.colors.push_back(record);
    if (!answer.color)
        return FALSE;
    // An answer may give fewer than 16 custom colours; the remaining slots keep their values. A
    // cancelled dialog returns before this and leaves the caller's array alone.
    for (size_t i = 0; i < std::min<size_t>(16, answer.custom.size()); ++i)
        d.custom[i] = answer.custom[i] & 0xFFFFFF;
    if (cc->lpCustColors)
        std::copy(d.custom, d.custom + 16, cc->lpCustColors);
    cc->rgbResult = *answer.color & 0xFFFFFF;
    return TRUE;
}

extern "C" SHORT GetFileTitleA(LPCSTR file, LPSTR title, WORD size) {
    if (!file || !file[0])
        return -1;
    std::string path(file);
    size_t at = title_offset(path);
    if (at == path.size())
        return -1;
    size_t needed = path.size() - at + 1;
    // A positive answer is the room needed, with the buffer untouched: "C:\art\a.bmp" needs 6, so
    // a size of 5 answers 6. The cap keeps a long name from turning negative, which would read as
    // an error.
    if (!title || size < needed)
        return SHORT(std::min<size_t>(needed, 0x7FFF));
    std::memcpy(title, path.c_str() + at, needed);
    return 0;
}

namespace w32::headless {

void AnswerOpenFileName(std::optional<std::string> path) {
    dialogs().fileAnswers.push_back(std::move(path));
}

void AnswerChooseColor(std::optional<COLORREF> color, std::vector<COLORREF> custom) {
    dialogs().colorAnswers.push_back(ColorAnswer{color, std::move(custom)});
}

// The reference is to the live list: later dialogs are appended to it and may move the records
// already there.
const std::vector<FileDialogRecord> &FileDialogs() {
    return dialogs().files;
}
const std::vector<ColorDialogRecord> &ColorDialogs() {
    return dialogs().colors;
}

} // namespace w32::headless
