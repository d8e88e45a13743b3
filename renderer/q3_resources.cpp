/* q3_resources.cpp - the library's resources: the splash and configure
 * dialog templates and the two logo bitmaps, registered with the window
 * system under the library's module name when the library is loaded.
 *
 * Sizes are dialog units of the 8-point "MS Sans Serif" dialog font. The
 * logos are drawn here: a dusk gradient with a band of light across it. */
#include "q3_front.h"
#include "win32/win32.h"

static const W32DialogItemTemplate q3_splash_items[] = {
    {WC_STATICA, Q3_LARGE_LOGO, 0xFFFF, WS_VISIBLE | SS_BITMAP, 0, 0, 272, 71, 0},
    {WC_STATICA, "Procedural rendering for Emberline", 0xFFFF, WS_VISIBLE | SS_CENTER, 0, 61, 272,
     11, 0},
    {WC_STATICA, "", Q3_ITEM_SPLASH_TEXT, WS_VISIBLE | SS_CENTER, 0, 72, 272, 11, 0},
};

static const W32DialogItemTemplate q3_configure_items[] = {
    {WC_STATICA, Q3_SMALL_LOGO, 0xFFFF, WS_VISIBLE | SS_BITMAP, 8, 6, 148, 55, 0},
    {WC_STATICA, "Brisa Options:", 0xFFFF, WS_VISIBLE | SS_LEFT, 13, 67, 92, 10, 0},
    {WC_BUTTONA, "Shadows", Q3_ITEM_SHADOWS, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 48, 82, 80,
     10, 0},
    {WC_BUTTONA, "Anti-aliasing", Q3_ITEM_ANTI_ALIAS, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 48,
     98, 80, 10, 0},
    {WC_BUTTONA, "Transparency", Q3_ITEM_TRANSPARENCY, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
     48, 114, 80, 10, 0},
    {WC_BUTTONA, "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 111, 138, 50, 14, 0},
    {WC_BUTTONA, "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 57, 138, 50, 14, 0},
};

static const W32DialogTemplate q3_dialogs[] = {
    {Q3_SPLASH_DIALOG, DS_MODALFRAME | WS_POPUP, 0, "", "MS Sans Serif", 8, 0, 0, 272, 83,
     q3_splash_items, 3},
    {Q3_CONFIGURE_DIALOG, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
     Q3_CONFIGURE_CAPTION, "MS Sans Serif", 8, 0, 0, 164, 161, q3_configure_items, 7},
};

/* A vertical dusk gradient, deep blue at the top to amber at the bottom,
 * crossed by a soft band of light that rises from left to right. */
static void q3_paint_logo(DWORD *pixels, INT width, INT height) {
  for (INT y = 0; y < height; ++y) {
    float t = height > 1 ? (float)y / (float)(height - 1) : 0.0f;
    for (INT x = 0; x < width; ++x) {
      float s = width > 1 ? (float)x / (float)(width - 1) : 0.0f;
      float band = t - (0.75f - 0.5f * s);
      float light = band * band < 0.004f ? 1.0f - band * band / 0.004f : 0.0f;
      float r = 20.0f + 215.0f * t + 40.0f * light;
      float g = 30.0f + 120.0f * t + 90.0f * light;
      float b = 90.0f - 60.0f * t + 120.0f * light;
      DWORD R = (DWORD)(r > 255.0f ? 255.0f : r), G = (DWORD)(g > 255.0f ? 255.0f : g),
            B = (DWORD)(b > 255.0f ? 255.0f : b);
      pixels[(size_t)y * (size_t)width + (size_t)x] = R << 16 | G << 8 | B;
    }
  }
}

/* Pixel sizes of the logos' places in the dialogs (6 x 13 base units). */
static const W32BitmapResource q3_bitmaps[] = {
    {Q3_LARGE_LOGO, 408, 115, q3_paint_logo},
    {Q3_SMALL_LOGO, 222, 89, q3_paint_logo},
};

static const W32ResourceTable q3_resource_table = {q3_dialogs, 2, nullptr,    0, nullptr, 0,
                                                   nullptr,    0, q3_bitmaps, 2, nullptr, 0};

void *q3_resources_module(void) {
  /* Registered once; the registration lasts as long as the process. */
  static HINSTANCE module = W32RegisterModule(Q3_MODULE_NAME, &q3_resource_table);
  return (void *)module;
}
