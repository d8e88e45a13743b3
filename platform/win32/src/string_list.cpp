// Win32 stand-in: item lists of combo boxes and list boxes.
#include "string_list.h"

#include "text_case.h"

namespace w32 {

// Places items by index or in case-blind order and searches them in a circle, both by
// compare_ignoring_case.
int StringList::Insert(long long index, const char *text, bool sorted) {
    ListItem item;
    item.text = text ? text : "";
    size_t at = items_.size();
    if (sorted) {
        at = 0;
        // Passing equal texts puts a duplicate behind those already there. The place is right only
        // if the list is sorted already.
        while (at < items_.size() && compare_ignoring_case(items_[at].text, item.text) <= 0)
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
    // With 3 items and start 1, the order tried is 2, 0, 1.
    int first = Valid(start) ? int(start) + 1 : 0;
    for (int k = 0; k < n; ++k) {
        if (compare_ignoring_case(items_[size_t((first + k) % n)].text, text, prefixOnly) == 0)
            return (first + k) % n;
    }
    return -1;
}

} // namespace w32
