// Win32 stand-in: menus loaded from a module's table, read by position or
// command. They are lists of value and label items; nothing shows them.
#include "user_state.h"

#include <unordered_set>

namespace w32 {
namespace {

struct Menu {
    // A separator has an empty text and still takes up a position, but is never found by command.
    struct Item {
        std::string text;
        UINT id;
        bool separator;
    };
    std::vector<Item> items;
};

// Holds each menu from LoadMenuA until it is destroyed. It is both the test of a valid handle and
// the count behind live_menus.
std::unordered_set<Menu *> &menus() {
    static std::unordered_set<Menu *> live;
    return live;
}

Menu *menu_of(HMENU h) {
    Menu *m = reinterpret_cast<Menu *>(h);
    // The pointer is looked up before anything is read through it, so a destroyed menu's handle
    // fails with an error.
    if (!h || !menus().count(m)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return m;
}

const Menu::Item *item_of(Menu *m, UINT item, UINT flags) {
    // Positions count separators; a command search skips them and takes the first item with that
    // id.
    if (flags & MF_BYPOSITION)
        return item < m->items.size() ? &m->items[item] : nullptr;
    for (const auto &i : m->items)
        if (!i.separator && i.id == item)
            return &i;
    return nullptr;
}

} // namespace

size_t live_menus() {
    return menus().size();
}

void destroy_all_menus() {
    // Deleting the menus leaves their stale pointers in the set, so it must be cleared straight
    // after.
    for (Menu *m : menus())
        delete m;
    menus().clear();
}

} // namespace w32

using namespace w32;

extern "C" HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
    const W32ResourceTable *t = resource_table_of(instance);
    if (!t)
        return nullptr;
    // A null name or a module without menus skips the loop and ends as a name not found.
    for (UINT i = 0; name && t->menus && i < t->menuCount; ++i) {
        const W32MenuTemplate &tm = t->menus[i];
        if (!same_resource_name(tm.name, name))
            continue;
        auto *m = new Menu;
        for (UINT k = 0; k < tm.itemCount; ++k) {
            const W32MenuItemTemplate &it = tm.items[k];
            // A template item without text is a separator; its text becomes empty because a
            // std::string cannot be built from null.
            m->items.push_back(Menu::Item{it.text ? it.text : "", it.id, it.text == nullptr});
        }
        menus().insert(m);
        return reinterpret_cast<HMENU>(m);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" BOOL DestroyMenu(HMENU menu) {
    Menu *m = menu_of(menu);
    if (!m)
        return FALSE;
    menus().erase(m);
    delete m;
    return TRUE;
}

extern "C" INT GetMenuItemCount(HMENU menu) {
    Menu *m = menu_of(menu);
    // -1 marks a bad handle, as 0 is the count of an empty menu.
    return m ? INT(m->items.size()) : -1;
}

extern "C" UINT GetMenuItemID(HMENU menu, INT position) {
    Menu *m = menu_of(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return UINT(-1);
    const Menu::Item &i = m->items[size_t(position)];
    // A separator answers 0, a bad handle or position the largest UINT.
    return i.separator ? 0 : i.id;
}

extern "C" INT GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, INT max, UINT flags) {
    // Emptied before any check, so a failed call leaves the caller an empty string rather than old
    // contents.
    if (buffer && max > 0)
        buffer[0] = '\0';
    Menu *m = menu_of(menu);
    if (!m)
        return 0;
    const Menu::Item *i = item_of(m, item, flags);
    if (!i)
        return 0;
    // Without room to copy, the answer is the length needed, excluding the terminator: 4 for
    // "Open".
    if (!buffer || max <= 0)
        return INT(i->text.size());
    INT copied;
    copy_text(i->text, buffer, max, &copied);
    return copied;
}
