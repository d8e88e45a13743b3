/*
 * Shows one dialog whose client area is a picture, run modally or modelessly with the same dialog
 * procedure. On opening, the procedure fits the window to the picture control and centres it, and
 * each paint loads and draws the bitmap anew. A command or a mouse press ends it with a number
 * that the modal caller compares with 1.
 */
#include "app/window/AboutBox.h"

#include "app/resources/ResourceIds.h"
#include "app/window/KestrelStrings.h"

namespace {

// Loading flag: the picture's greys take the system's 3D colours.
constexpr UINT kLoadMap3DColours = 0x1000;

void CentreOnScreen(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The window grows or shrinks so that its client area is the picture's.
void FitToPicture(HWND dialog) {
    // Client rectangles start at 0,0, so right and bottom are sizes. A window 406 wide with a
    // client area 400 wide has a frame of 6, so a picture 320 wide needs a window of 326.
    RECT picture{}, window{}, client{};
    GetClientRect(GetDlgItem(dialog, ctl::kAboutPicture), &picture);
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const int frameWidth = (window.right - window.left) - client.right;
    const int frameHeight = (window.bottom - window.top) - client.bottom;
    SetWindowPos(dialog, nullptr, 0, 0, picture.right + frameWidth, picture.bottom + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void PaintPicture(HWND dialog) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    RECT size{};
    GetClientRect(GetDlgItem(dialog, ctl::kAboutPicture), &size);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    auto* bitmap =
        static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(res::kBitmapAboutPicture),
                                        IMAGE_BITMAP, size.right, size.bottom, kLoadMap3DColours));
    if (bitmap) {
        BITMAP info{};
        GetObjectA(bitmap, sizeof info, &info);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        // The bitmap must leave the memory DC before it can be deleted.
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }
    // Reached even when the picture did not load, since BeginPaint needs its EndPaint.
    EndPaint(dialog, &paint);
}

} // namespace

INT_PTR AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // Sized first, because centring measures the window.
        FitToPicture(dialog);
        CentreOnScreen(dialog);
        ShowWindow(dialog, SW_SHOW);
        return TRUE;
    case WM_PAINT:
        PaintPicture(dialog);
        return TRUE;
    case WM_COMMAND:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // For a command the low word is the control id, for a mouse press the key flags: a plain
        // left press gives 1, the same as IDOK, and a plain right press 2.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

bool ShowAboutBox(HWND owner, bool usePluginModule) {
    HINSTANCE instance =
        usePluginModule || !owner
            ? KestrelResourceModule()
            : reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    // DialogBoxParamA answers -1 when the dialog cannot be made, which counts as false here.
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(res::kAboutDialog), owner, AboutBoxProc, 0) ==
           1;
}

HWND ShowSplash(HWND dialog) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    HWND splash =
        CreateDialogParamA(instance, MAKEINTRESOURCEA(res::kAboutDialog), dialog, AboutBoxProc, 0);
    // Painted now: the main window's set-up that follows runs no loop.
    if (splash) UpdateWindow(splash);
    return splash;
}
