// Win32 stand-in: keyboard accelerator tables and their translation.
#include "user_state.h"

#include <unordered_set>

namespace w32 {
namespace {

// Keeps accelerator tables as heap records whose addresses serve as handles, with one set of the
// live ones as the registry. Tables enter the set through make, from module resources or a
// caller's array, and a handle coming back is looked up there before it is followed. Translation
// tries the entries in order against a key or character message and sends the first match's
// command to the window.
struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

std::unordered_set<AcceleratorTable *> &tables() {
    static std::unordered_set<AcceleratorTable *> live;
    return live;
}

AcceleratorTable *table_of(HACCEL h) {
    auto *t = reinterpret_cast<AcceleratorTable *>(h);
    if (!h || !tables().count(t)) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return nullptr;
    }
    return t;
}

// The entries are copied, so the caller's array need not outlive the call.
HACCEL make(const ACCEL *entries, size_t count) {
    auto *t = new AcceleratorTable;
    t->entries.assign(entries, entries + count);
    tables().insert(t);
    return reinterpret_cast<HACCEL>(t);
}

BYTE modifiers() {
    BYTE m = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        m |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        m |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        m |= FALT;
    return m;
}

} // namespace

size_t live_accelerators() {
    return tables().size();
}

void destroy_all_accelerators() {
    for (AcceleratorTable *t : tables())
        delete t;
    tables().clear();
}

} // namespace w32

using namespace w32;

extern "C" HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
    const W32ResourceTable *t = resource_table_of(instance);
    if (!t)
        return nullptr;
    for (UINT i = 0; name && t->accelerators && i < t->acceleratorCount; ++i)
        if (same_resource_name(t->accelerators[i].name, name))
            return make(t->accelerators[i].entries, t->accelerators[i].count);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

extern "C" HACCEL CreateAcceleratorTableA(const ACCEL *entries, INT count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return make(entries, size_t(count));
}

extern "C" BOOL DestroyAcceleratorTable(HACCEL accel) {
    AcceleratorTable *t = table_of(accel);
    if (!t)
        return FALSE;
    tables().erase(t);
    delete t;
    return TRUE;
}

extern "C" INT TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG *msg) {
    AcceleratorTable *t = table_of(accel);
    if (!t || !msg || !window_of(hwnd))
        return 0;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !character)
        return 0;
    BYTE held = modifiers();
    for (const ACCEL &a : t->entries) {
        bool hit;
        // A virtual-key entry needs exactly the modifiers held: one with FVIRTKEY and FCONTROL
        // matches its key under Ctrl, but not under Ctrl with Shift. A character entry compares
        // only Alt, told by WM_SYSCHAR, because Shift already shaped the character itself.
        if (a.fVirt & FVIRTKEY)
            hit = key && a.key == WORD(msg->wParam) && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == held;
        else
            hit = character && a.key == WORD(msg->wParam) && ((a.fVirt & FALT) != 0) == (msg->message == WM_SYSCHAR);
        if (!hit)
            continue;
        // The 1 in the high word marks the command as coming from an accelerator. The window's
        // answer is ignored; the message counts as translated either way.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
