#include "app/window/Alerts.h"

#include "app/window/KestrelStrings.h"
#include "win32/win_dialogs.h"

int ShowAlert(UINT stringId, HWND owner) {
    char text[255] = {};
    char caption[255] = {};
    LoadStringA(KestrelResourceModule(), stringId, text, sizeof text);
    LoadStringA(KestrelResourceModule(), kestrel_strings::kAlertCaption, caption, sizeof caption);
    return MessageBoxA(owner, text, caption, MB_TASKMODAL | MB_ICONHAND);
}
