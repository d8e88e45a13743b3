#include "app/window/CustomPathsAlerts.h"

#include "app/persist/VKestrelWorkspace.h"
#include "app/resources/ResourceIds.h"
#include "app/window/KestrelStrings.h"
#include "win32/win_dialogs.h"

#include <initializer_list>
#include <string>

namespace {

// The string with "%1", "%2", ... replaced by the values in turn.
std::string Filled(int stringId, std::initializer_list<std::string> values) {
    char text[255] = {};
    LoadStringA(KestrelResourceModule(), static_cast<UINT>(stringId), text, sizeof text);
    std::string filled;
    for (const char* c = text; *c != '\0'; ++c) {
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

void Alert(HWND owner, const std::string& text) {
    char caption[255] = {};
    LoadStringA(KestrelResourceModule(), kestrel_strings::kAlertCaption, caption, sizeof caption);
    MessageBoxA(owner, text.c_str(), caption, MB_TASKMODAL | MB_ICONHAND);
}

} // namespace

void AlertDamagedCustomPathsLoad(HWND owner, const VKestrelWorkspace& workspace) {
    const CustomPathsReport& report = workspace.CustomPaths();
    if (!report.damaged) return;
    Alert(owner, Filled(str::kCustomPathsDamaged, {workspace.CustomPathsFilePath(), report.why,
                                                   std::to_string(report.pathsRead)}));
}

void AlertDamagedCustomPathsSave(HWND owner, const VKestrelWorkspace& workspace, bool saved) {
    const CustomPathsReport& report = workspace.CustomPaths();
    if (!report.damaged) return;
    if (saved && !report.keptAs.empty())
        Alert(owner,
              Filled(str::kCustomPathsKept, {workspace.CustomPathsFilePath(), report.why,
                                             std::to_string(report.pathsRead), report.keptAs}));
    else if (!saved)
        Alert(owner,
              Filled(str::kCustomPathsNotSaved, {workspace.CustomPathsFilePath(), report.why}));
}

void AlertSettingsNotSaved(HWND owner, const VKestrelWorkspace& workspace) {
    const auto& [file, why] = workspace.SaveFailure();
    Alert(owner, Filled(str::kSettingsNotSaved, {file, why}));
}

void AlertCustomPathNotBuilt(HWND owner, const char* name, const char* why) {
    Alert(owner, Filled(str::kCustomPathNotBuilt, {name, why}));
}
