/*
 * Loads strings from the filter's table, fills values into them and shows them in message boxes
 * that share one caption.
 */
#include "app/window/Alerts.h"

#include "app/window/KestrelStrings.h"
#include "win32/win_dialogs.h"

namespace {

std::string LoadedString(int stringId) {
    char text[255] = {};
    LoadStringA(KestrelResourceModule(), static_cast<UINT>(stringId), text, sizeof text);
    return text;
}

int ShowText(const std::string& text, HWND owner, UINT flags) {
    return MessageBoxA(owner, text.c_str(), LoadedString(kestrel_strings::kAlertCaption).c_str(),
                       flags);
}

} // namespace

int ShowAlert(int stringId, HWND owner) {
    return ShowText(LoadedString(stringId), owner, MB_TASKMODAL | MB_ICONHAND);
}

int ShowAlertText(const std::string& text, HWND owner) {
    return ShowText(text, owner, MB_TASKMODAL | MB_ICONHAND);
}

int AskYesNo(int stringId, HWND owner) {
    return ShowText(LoadedString(stringId), owner, MB_YESNO | MB_TASKMODAL | MB_ICONEXCLAMATION);
}

std::string FilledString(int stringId, std::initializer_list<std::string> values) {
    const std::string text = LoadedString(stringId);
    std::string filled;
    for (const char* c = text.c_str(); *c != '\0'; ++c) {
        // Reading c[1] stays inside the string, as c[0] is not the terminator. With two values,
        // "%2 of %1" takes the second and then the first, while "%3" has no value and stays as it
        // is. Inserted values are not scanned again.
        const auto index = static_cast<std::size_t>(c[1] - '1');
        if (c[0] == '%' && c[1] >= '1' && index < values.size()) {
            filled += values.begin()[index];
            ++c;
        } else {
            filled += *c;
        }
    }
    return filled;
}
