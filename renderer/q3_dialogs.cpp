/* q3_dialogs.cpp - the splash and configure dialogs: their procedures and
 * their placement on the screen. Their templates are the library's
 * resources (q3_resources.cpp).
 *
 * Two clocks meet in the splash: its timer ticks on the window system's
 * clock, and it measures the time shown on the kernel's. On a screen both
 * are the wall clock; with a headless window system, whose clock a script
 * moves, the kernel's clock has to follow the same clock for the splash to
 * end (the tests make it so). */
#include "q3_front.h"
#include "core/ss_clock.h"
#include "win32/win32.h"

#define Q3_SPLASH_TIMER 23
#define Q3_SPLASH_TICK_MS 500u
#define Q3_SPLASH_MS 3000u

/* Both dialogs: centred across, a little above the middle: x = (screen width
 * - window width) / 2, y = (screen height - window height) / 4.5, cut to a
 * whole pixel; neither size nor Z order changes. */
static void q3_place_dialog(HWND dialog) {
  HDC screen = GetDC(dialog);
  int width = GetDeviceCaps(screen, HORZRES);
  int height = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(dialog, screen);
  RECT r;
  GetWindowRect(dialog, &r);
  int x = (width - (r.right - r.left)) / 2;
  int y = (int)((height - (r.bottom - r.top)) / 4.5);
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

static CtNat32 q3_splash_started;

/* The splash closes only by its timer, once more than three seconds have
 * passed on the kernel's clock. */
static INT_PTR q3_splash_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    q3_place_dialog(dialog);
    SetWindowTextA(GetDlgItem(dialog, Q3_ITEM_SPLASH_TEXT), q3_globals.splash_text);
    q3_splash_started = ss_clock_ms();
    if (!SetTimer(dialog, Q3_SPLASH_TIMER, Q3_SPLASH_TICK_MS, nullptr)) EndDialog(dialog, IDOK);
    return TRUE;
  case WM_TIMER:
    if (wParam == Q3_SPLASH_TIMER && ss_clock_ms() - q3_splash_started > Q3_SPLASH_MS) {
      KillTimer(dialog, Q3_SPLASH_TIMER);
      EndDialog(dialog, IDOK);
    }
    return TRUE;
  }
  return FALSE;
}

static void q3_check(HWND dialog, int id, CtBoolean on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

/* Transparency is offered only with anti-aliasing; while its box is
 * disabled its value and check mark stay as they were. */
static INT_PTR q3_configure_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    q3_place_dialog(dialog);
    SetWindowTextA(dialog, Q3_CONFIGURE_CAPTION);
    q3_check(dialog, Q3_ITEM_SHADOWS, q3_configure.shadows);
    q3_check(dialog, Q3_ITEM_ANTI_ALIAS, q3_configure.anti_alias);
    q3_check(dialog, Q3_ITEM_TRANSPARENCY, q3_configure.transparency);
    EnableWindow(GetDlgItem(dialog, Q3_ITEM_TRANSPARENCY), q3_configure.anti_alias);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case Q3_ITEM_SHADOWS: q3_configure.shadows = !q3_configure.shadows; break;
    case Q3_ITEM_ANTI_ALIAS:
      q3_configure.anti_alias = !q3_configure.anti_alias;
      EnableWindow(GetDlgItem(dialog, Q3_ITEM_TRANSPARENCY), q3_configure.anti_alias);
      break;
    case Q3_ITEM_TRANSPARENCY: q3_configure.transparency = !q3_configure.transparency; break;
    case IDOK: EndDialog(dialog, IDOK); break;
    case IDCANCEL:
      q3_configure.cancelled = CV_TRUE;
      EndDialog(dialog, IDCANCEL);
      break;
    }
    return TRUE;
  }
  return FALSE;
}

void q3_show_splash_dialog(void) {
  DialogBoxParamA((HINSTANCE)q3_globals.instance, Q3_SPLASH_DIALOG, (HWND)q3_configure.owner,
                  q3_splash_proc, 0);
}

CtBoolean q3_show_configure_dialog(void) {
  return DialogBoxParamA((HINSTANCE)q3_globals.instance, Q3_CONFIGURE_DIALOG,
                         (HWND)q3_configure.owner, q3_configure_proc, 0) != -1;
}
