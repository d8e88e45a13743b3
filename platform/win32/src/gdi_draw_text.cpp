// Win32 stand-in: text laid out in a rectangle (DrawTextA).
//
// The text is cut into lines first (line feeds, then words that would pass
// the right edge), each line measured and drawn with TextOutA from its top
// left corner, so that the context's font, colours and background mode apply
// as they do to TextOutA. Clipping narrows the context's clip rectangle for
// the call and puts it back after.
#include "gdi_objects.h"

#include <algorithm>
#include <string>
#include <vector>

namespace w32 {
namespace {

// The text without mnemonic marks: "&x" draws "x", "&&" draws "&".
std::string without_prefixes(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

LONG width_of(HDC hdc, const std::string &s) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(hdc, s.data(), INT(s.size()), &size);
    return size.cx;
}

// Appends the lines of one paragraph; with `wrap` a line ends before the
// word that would make it wider than `width` (a word wider than that stands
// alone and is cut by the clip).
void break_paragraph(HDC hdc, const std::string &paragraph, bool wrap, LONG width, std::vector<std::string> &lines) {
    if (!wrap || width_of(hdc, paragraph) <= width) {
        lines.push_back(paragraph);
        return;
    }
    std::string line;
    size_t i = 0;
    while (i < paragraph.size()) {
        size_t end = paragraph.find(' ', i);
        if (end == std::string::npos)
            end = paragraph.size();
        const std::string word = paragraph.substr(i, end - i);
        const std::string tried = line.empty() ? word : line + " " + word;
        if (!line.empty() && width_of(hdc, tried) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = tried;
        }
        i = end + 1;
    }
    lines.push_back(line);
}

std::vector<std::string> lines_of(HDC hdc, const std::string &text, UINT format, LONG width) {
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        std::string one = text;
        std::replace(one.begin(), one.end(), '\n', ' ');
        one.erase(std::remove(one.begin(), one.end(), '\r'), one.end());
        lines.push_back(one);
        return lines;
    }
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        break_paragraph(hdc, paragraph, (format & DT_WORDBREAK) != 0, width, lines);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace
} // namespace w32

using namespace w32;

extern "C" INT DrawTextA(HDC hdc, LPCSTR text, INT count, RECT *rect, UINT format) {
    DeviceContext *dc = gdi_device_context(hdc);
    if (!dc || !rect || (!text && count != 0)) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    std::string s = count < 0 ? std::string(text) : std::string(text, size_t(count));
    if (!(format & DT_NOPREFIX))
        s = without_prefixes(s);
    TEXTMETRICA m{};
    GetTextMetricsA(hdc, &m);
    const LONG width = rect->right - rect->left;
    const std::vector<std::string> lines = lines_of(hdc, s, format, width);
    const LONG height = LONG(lines.size()) * m.tmHeight;

    if (format & DT_CALCRECT) {
        LONG widest = 0;
        for (const std::string &line : lines)
            widest = std::max(widest, width_of(hdc, line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }

    LONG top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - m.tmHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - m.tmHeight;
    }

    const bool wasClipped = dc->clipped;
    const RECT oldClip = dc->clip;
    if (!(format & DT_NOCLIP)) {
        RECT r = gdi_rect_to_device(dc, rect->left, rect->top, width, rect->bottom - rect->top);
        if (wasClipped)
            r = RECT{std::max(r.left, oldClip.left), std::max(r.top, oldClip.top), std::min(r.right, oldClip.right),
                     std::min(r.bottom, oldClip.bottom)};
        dc->clipped = true;
        dc->clip = r;
    }
    const UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
    for (const std::string &line : lines) {
        LONG x = rect->left;
        if (format & (DT_CENTER | DT_RIGHT)) {
            const LONG room = width - width_of(hdc, line);
            x += (format & DT_CENTER) ? room / 2 : room;
        }
        TextOutA(hdc, INT(x), INT(top), line.data(), INT(line.size()));
        top += m.tmHeight;
    }
    SetTextAlign(hdc, oldAlign);
    dc->clipped = wasClipped;
    dc->clip = oldClip;
    return height;
}
