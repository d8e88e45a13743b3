/*
 * Turns what the workspace recorded about a load or a save, or a reason given by the caller, into
 * a filled alert text. Values are passed by position, so their order must agree with the %1, %2
 * marks of each string.
 */
#include "app/window/CustomPathsAlerts.h"

#include "app/persist/VKestrelWorkspace.h"
#include "app/resources/ResourceIds.h"
#include "app/window/Alerts.h"

#include <string>

void AlertDamagedCustomPathsLoad(HWND owner, const VKestrelWorkspace& workspace) {
    const CustomPathsReport& report = workspace.CustomPaths();
    if (!report.damaged) return;
    ShowAlertText(
        FilledString(str::kCustomPathsDamaged, {workspace.CustomPathsFilePath(), report.why,
                                                std::to_string(report.pathsRead)}),
        owner);
}

void AlertDamagedCustomPathsSave(HWND owner, const VKestrelWorkspace& workspace, bool saved) {
    const CustomPathsReport& report = workspace.CustomPaths();
    if (!report.damaged) return;
    // A save that worked but kept no copy shows nothing. The report must still be marked as
    // damaged after the save for either alert to appear.
    if (saved && !report.keptAs.empty())
        ShowAlertText(
            FilledString(str::kCustomPathsKept, {workspace.CustomPathsFilePath(), report.why,
                                                 std::to_string(report.pathsRead), report.keptAs}),
            owner);
    else if (!saved)
        ShowAlertText(
            FilledString(str::kCustomPathsNotSaved, {workspace.CustomPathsFilePath(), report.why}),
            owner);
}

void AlertSettingsNotSaved(HWND owner, const VKestrelWorkspace& workspace) {
    // Nothing is tested here: the caller decides that the save failed.
    const auto& [file, why] = workspace.SaveFailure();
    ShowAlertText(FilledString(str::kSettingsNotSaved, {file, why}), owner);
}

// Both texts become std::string, so neither may be null.
void AlertCustomPathNotBuilt(HWND owner, const char* name, const char* why) {
    ShowAlertText(FilledString(str::kCustomPathNotBuilt, {name, why}), owner);
}
