// Win32 stand-in: item lists of combo boxes and list boxes.
#include "string_list.h"

#include <cstring>

namespace w32 {
namespace {

int fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int compare_ignoring_case(const char *a, const char *b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int x = fold((unsigned char)a[i]), y = fold((unsigned char)b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

} // namespace

int StringList::Insert(long long index, const char *text, bool sorted) {
    ListItem item;
    item.text = text ? text : "";
    size_t at = items_.size();
    if (sorted) {
        at = 0;
        while (at < items_.size() &&
               compare_ignoring_case(items_[at].text.c_str(), item.text.c_str(), std::string::npos) <= 0)
            ++at;
    } else if (index >= 0 && size_t(index) <= items_.size()) {
        at = size_t(index);
    } else if (index != -1) {
        return -1;
    }
    items_.insert(items_.begin() + long(at), std::move(item));
    return int(at);
}

int StringList::Find(long long start, const char *text, bool prefixOnly) const {
    if (!text || items_.empty())
        return -1;
    int n = Count();
    int first = Valid(start) ? int(start) + 1 : 0;
    size_t len = std::strlen(text);
    for (int k = 0; k < n; ++k) {
        const std::string &s = items_[size_t((first + k) % n)].text;
        bool hit = prefixOnly ? s.size() >= len && compare_ignoring_case(s.c_str(), text, len) == 0
                              : compare_ignoring_case(s.c_str(), text, std::string::npos) == 0;
        if (hit)
            return (first + k) % n;
    }
    return -1;
}

} // namespace w32
