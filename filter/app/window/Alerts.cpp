#include "app/window/Alerts.h"

#include "app/window/KestrelStrings.h"
#include "win32/win_dialogs.h"

namespace {

int ShowString(int stringId, HWND owner, UINT flags) {
    char text[255] = {};
    char caption[255] = {};
    LoadStringA(KestrelResourceModule(), static_cast<UINT>(stringId), text, sizeof text);
    LoadStringA(KestrelResourceModule(), kestrel_strings::kAlertCaption, caption, sizeof caption);
    return MessageBoxA(owner, text, caption, flags);
}

} // namespace

int ShowAlert(int stringId, HWND owner) {
    return ShowString(stringId, owner, MB_TASKMODAL | MB_ICONHAND);
}

int AskYesNo(int stringId, HWND owner) {
    return ShowString(stringId, owner, MB_YESNO | MB_TASKMODAL | MB_ICONEXCLAMATION);
}
