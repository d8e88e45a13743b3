// Seams for the window's handlers that the next part of the application
// builds: tools and keyboard commands, numeric value fields, path choice
// and path parameters, standard and custom views, and centring the dialog.
// Until then they leave everything as it is; the accelerator handler leaves
// every key to the focused control.
#include "app/window/DialogUtilities.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"

void CenterDialog(HWND, HWND) {}

void VKestrelWindow_Win::OnDeleteKey() {}
bool VKestrelWindow_Win::CheckToolButton(int) {
    return false;
}
void VKestrelWindow_Win::SelectTool(int) {}
void VKestrelWindow_Win::OnAccelerator(HWND, int) {
    gAcceleratorUsed = 0;
}
void VKestrelWindow_Win::OnPolygonOptions(HWND) {}
void VKestrelWindow_Win::StartPathEditing() {}

void VKestrelWindow_Win::OnValueDelta(HWND, int, NMUPDOWN*) {}
void VKestrelWindow_Win::OnValuePick(HWND, int) {}
void VKestrelWindow_Win::OnValueEdit(HWND, int, bool) {}
void VKestrelWindow_Win::RefreshTextFields(HWND, int) {}
void VKestrelWindow_Win::RefreshCameraFields(HWND) {}
void VKestrelWindow_Win::ResetTextValues() {}
void VKestrelWindow_Win::ResetCameraValues() {}

void VKestrelWindow_Win::OnPathChanged(HWND, int) {}
void VKestrelWindow_Win::OnPathValueDelta(HWND, int, NMUPDOWN*, int) {}
void VKestrelWindow_Win::OnPathValuePick(HWND, int, int) {}
void VKestrelWindow_Win::OnPathValueEdit(HWND, int, int, bool) {}
void VKestrelWindow_Win::OnConvertPath(HWND) {}
void VKestrelWindow_Win::UpdatePathControls(HWND, int) {}

void VKestrelWindow_Win::SetCustomViewEntry(HWND, int, bool) {}
void VKestrelWindow_Win::OnViewChanged(HWND, int) {}
