// Seams for the window's handlers built beside the window half: text, font,
// surface, colours and display switches; renderer choice, preview and the
// final render; the workspace into the window and back. Until they land
// they change nothing (the picker answers as a user who cancels).
#include "app/window/VKestrelWindow_Win.h"

void VKestrelWindow_Win::OnTextChanged(HWND, bool) {}
void VKestrelWindow_Win::FillFontCombo(HWND, int, int) {}
void VKestrelWindow_Win::OnFontChanged(HWND, int) {}
void VKestrelWindow_Win::OnSurfaceChanged(HWND, int) {}
bool VKestrelWindow_Win::LoadTexture(char*) {
    return false;
}
void VKestrelWindow_Win::AddCustomTexture(HWND, int, const char*) {}
bool VKestrelWindow_Win::PickColor(HWND, VColour16&) {
    return false;
}
void VKestrelWindow_Win::OnFacesColor(HWND) {}
void VKestrelWindow_Win::OnSidesColor(HWND) {}
void VKestrelWindow_Win::OnLinkColors(HWND) {}
void VKestrelWindow_Win::OnAmbienceColor(HWND, int) {}
void VKestrelWindow_Win::OnShowCheck(HWND, int) {}
void VKestrelWindow_Win::OnOptions(HWND) {}

void VKestrelWindow_Win::FillRendererCombo(HWND, int) {}
void VKestrelWindow_Win::OnRendererChanged(HWND, int) {}
void VKestrelWindow_Win::SelectRendererByIndex(int) {}
void VKestrelWindow_Win::ConfigureRenderer(HWND) {}
void VKestrelWindow_Win::OnPreview() {}
bool VKestrelWindow_Win::OnRender() {
    return true;
}
void VKestrelWindow_Win::OnAbout(HWND) {}
void VKestrelWindow_Win::OnOpen3DMF() {}

void VKestrelWindow_Win::ApplyWorkspace() {}
void VKestrelWindow_Win::StoreWorkspace() {}
void VKestrelWindow_Win::SyncShowChecks(HWND) {}
void VKestrelWindow_Win::ResetToDefaults() {}
