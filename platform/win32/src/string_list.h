// Win32 stand-in: the item list of a combo box or list box: texts, item
// data and selection marks, with the searches both controls make.
#pragma once

#include "win32/win_base.h"

#include <string>
#include <vector>

namespace w32 {

struct ListItem {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};

class StringList {
public:
    int Count() const { return int(items_.size()); }
    bool Valid(long long index) const { return index >= 0 && index < Count(); }
    ListItem &At(int index) { return items_[size_t(index)]; }
    const ListItem &At(int index) const { return items_[size_t(index)]; }

    // At `index` (-1: the end), or at its sorted place; answers the index.
    int Insert(long long index, const char *text, bool sorted);
    void Erase(int index) { items_.erase(items_.begin() + index); }
    void Clear() { items_.clear(); }

    // The first item after `start` (-1: from the first item) whose text
    // equals `text` (or begins with it), ignoring case, wrapping round to
    // `start` itself; -1 when none.
    int Find(long long start, const char *text, bool prefixOnly) const;

private:
    std::vector<ListItem> items_;
};

} // namespace w32
