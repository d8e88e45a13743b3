// The test module's resources and window helpers.
#include "user_test_support.h"

namespace user_test {
namespace {

// WS_GROUP starts a new group and later items join it until the next one. "Two" has no WS_GROUP,
// so it shares a group with "One" and the two auto radio buttons exclude each other; the combo
// box's WS_GROUP ends that group.
const W32DialogItemTemplate kTestItems[] = {
    {WC_EDITA, "", kEditId, WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 80, 12, 0},
    {WC_BUTTONA, "Check", kCheckId, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 26, 80, 10, 0},
    {WC_BUTTONA, "One", kRadio1Id, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 10, 40, 40, 10, 0},
    {WC_BUTTONA, "Two", kRadio2Id, WS_VISIBLE | BS_AUTORADIOBUTTON, 50, 40, 40, 10, 0},
    {WC_COMBOBOXA, "", kComboId, WS_VISIBLE | WS_GROUP | WS_TABSTOP | CBS_DROPDOWN, 10, 54, 80, 60, 0},
    {WC_BUTTONA, "Other", kOtherButtonId, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 100, 10, 50, 14, 0},
    {WC_BUTTONA, "OK", IDOK, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 70, 50, 14, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 100, 86, 50, 14, 0},
};

const W32DialogItemTemplate kControlItems[] = {
    {UPDOWN_CLASSA, "", kUpDownId, WS_VISIBLE | UDS_WRAP, 10, 10, 10, 14, 0},
    {WC_LISTBOXA, "", kListId, WS_VISIBLE | WS_TABSTOP | LBS_MULTIPLESEL | LBS_NOTIFY, 30, 10, 60, 40, 0},
    {WC_TABCONTROLA, "", kTabId, WS_VISIBLE | WS_TABSTOP, 10, 60, 100, 20, 0},
    {WC_COMBOBOXA, "", kDropListId, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 84, 80, 60, 0},
};

// Used by "Broken", whose frame and font are ordinary, so the unknown control class is the only
// unusual thing in that template.
const W32DialogItemTemplate kNoClassItems[] = {
    {"NoSuchClass", "", 1, WS_VISIBLE, 0, 0, 10, 10, 0},
};

// Both ways of naming a resource occur here, by string and by integer through MAKEINTRESOURCEA.
// "Plain" and "Panel" have no items, hence a null pointer with a count of 0; "Panel" is WS_CHILD,
// so it needs a parent window.
const W32DialogTemplate kDialogs[] = {
    {"TestDialog", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "Test", "MS Sans Serif", 8, 20, 10, 160, 104,
     kTestItems, UINT(std::size(kTestItems))},
    {MAKEINTRESOURCEA(300), DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, "Controls", "MS Sans Serif", 8, 0, 0, 120, 110,
     kControlItems, UINT(std::size(kControlItems))},
    {"Broken", DS_MODALFRAME | WS_POPUP, 0, "", "MS Sans Serif", 8, 0, 0, 50, 50, kNoClassItems, 1},
    {"Plain", WS_POPUP | DS_CENTER, 0, "", "MS Sans Serif", 8, 0, 0, 40, 16, nullptr, 0},
    {"Panel", WS_CHILD | WS_VISIBLE, 0, "", "MS Sans Serif", 8, 4, 8, 40, 16, nullptr, 0},
};

const W32StringResource kStrings[] = {
    {1, "Quintara"},
    {17001, "You can add up to 5 lights to your scene."},
};

// The count of 3 includes the entry with null text, which therefore does not end the list.
const W32MenuItemTemplate kMenuItems[] = {{"0.5", 1}, {nullptr, 0}, {"1.0", 2}};
const W32MenuTemplate kMenus[] = {{MAKEINTRESOURCEA(102), kMenuItems, 3}};

// Without FVIRTKEY the key is a character code and case matters, so 'V' and 'v' each need an entry
// for command 40001. With FVIRTKEY it is a virtual key, and 'S' matches only with Ctrl held.
const ACCEL kAccel[] = {
    {0, 'V', 40001},
    {0, 'v', 40001},
    {FVIRTKEY | FCONTROL, 'S', 40002},
    {FVIRTKEY, VK_F1, 40003},
};
const W32AcceleratorTable kAccelerators[] = {{MAKEINTRESOURCEA(176), kAccel, 4}};

const char kData[] = "abc";
// The size 3 leaves out the terminating null of the four-byte array.
const W32DataResource kDataResources[] = {{"STR ", "#5", kData, 3}};

// The counts written as plain numbers must be changed by hand when their arrays grow; only the
// dialog count follows its array.
const W32ResourceTable kTable{
    kDialogs, UINT(std::size(kDialogs)), kStrings, 2, kMenus, 1, kAccelerators, 1, nullptr, 0, kDataResources, 1};

// Carries the log from MakeRecordingWindow to WM_NCCREATE, and is null outside that call.
std::vector<Recorded> *g_log = nullptr;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The log lives in the window's extra bytes.
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(hwnd, 0, LONG_PTR(g_log));
    // A message that comes before WM_NCCREATE finds the extra bytes still zero and goes
    // unrecorded.
    auto *log = reinterpret_cast<std::vector<Recorded> *>(GetWindowLongPtrA(hwnd, 0));
    if (log)
        log->push_back(Recorded{message, wParam, lParam});
    // Default handling runs after the push, so messages it sends in turn are logged behind the one
    // that caused them.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

HINSTANCE TestModule() {
    static HINSTANCE module = W32RegisterModule("usertest", &kTable);
    return module;
}

// The log must outlive the window, because the messages of its destruction are recorded too.
HWND MakeRecordingWindow(std::vector<Recorded> *log, DWORD style) {
    static bool registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingProc;
        // Room for the log pointer that RecordingProc keeps at offset 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hInstance = TestModule();
        wc.lpszClassName = "Recording";
        return RegisterClassExA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    g_log = log;
    HWND hwnd =
        CreateWindowExA(0, "Recording", "recorder", style, 100, 50, 300, 200, nullptr, nullptr, TestModule(), nullptr);
    g_log = nullptr;
    return hwnd;
}

HWND MakeChild(HWND parent, const char *className, DWORD style, int id, const char *text) {
    // For a child window the menu argument holds the control id; INT_PTR widens the int to pointer
    // size before the cast.
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 20, parent,
                           reinterpret_cast<HMENU>(INT_PTR(id)), TestModule(), nullptr);
}

} // namespace user_test
