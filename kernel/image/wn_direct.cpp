/* wn_direct.cpp: direct output of the window driver for the real-time
 * renderer on 8-bit palette displays.
 *
 * The renderer takes palette cells of its own (the direct palette: its
 * colours from index NUMRESERVED / 2 on, the system's colours around
 * them), receives an 8-bit frame buffer as a CtImage whose pixels it
 * writes, and asks for finished rectangles to be copied to the window.
 * The frame buffer is a DIB section when the system offers
 * CreateDIBSection (looked up by name at run time; buffer mode 1), else
 * pixels of the kernel's own drawn with StretchDIBits (mode 3). */
#include "wn_vars.h"

#include "core/mm_alloc.h"
#include "id_driver.h"
#include "id_image.h"

#include <string.h>

namespace {

// The mode decides who owns the pixels and how copy_to_window draws them: in mode 1 they belong to
// the DIB section and go out by BitBlt from memory_dc, in mode 3 they belong to the image and go
// out by StretchDIBits.
enum { WN_DIRECT_DIB = 1, WN_DIRECT_KERNEL = 3 };

typedef HBITMAP (*CreateDibSectionFunc)(HDC, const BITMAPINFO *, UINT, void **, HANDLE, DWORD);

// State of one direct output, shared by all functions here. wn_direct_begin clears it except for
// image and header, which outlive an output in mode 3. The old_ and window_palette handles keep
// what a DC held before the first replacement, null meaning that nothing was saved.
struct WnDirect {
  HDC target;
  HDC memory_dc;
  HBITMAP section;
  HGDIOBJ old_object;
  HPALETTE old_memory_palette;
  BITMAPINFO *header; /* 40 bytes and one 16-bit index per palette entry */
  /* Holder rule: the kernel's own. */
  CtImage image;
  HPALETTE palette, window_palette;
  HPALETTE old_back_palette[2];
  /* Holder rule: a callback slot. */
  CtFunction saved_buffer, saved_update, saved_palette;
  CtInt32 offset_x, offset_y;
  CreateDibSectionFunc create_dib_section;
};

WnDirect wn_direct = {};

// Reads the present callback into saved (operation 0) before writing the new one (operation 1), so
// that restore_slot can put it back. The two statuses are joined bitwise, so neither failure hides
// the other.
CtStatus replace_slot(CtNat32 code, CtFunction function, CtFunction *saved) {
  CtDriver d = wn_state->driver;
  CtStatus status = id_driver_slot(d, 0, code, saved);
  return status | id_driver_slot(d, 1, code, &function);
}

// A null saved value means the slot was not replaced, as with the buffer and update slots in mode
// 3. Clearing it afterwards makes a second call do nothing.
CtStatus restore_slot(CtNat32 code, CtFunction *saved) {
  if (!*saved) return 0;
  CtStatus status = id_driver_slot(wn_state->driver, 1, code, saved);
  *saved = nullptr;
  return status;
}

// Builds the header once and keeps it for later frame buffers. With 256 entries it takes 40 + 2 *
// 256 = 552 bytes, because DIB_PAL_COLORS expects 16-bit palette indices after the header instead
// of RGB quads.
CtStatus make_header(void) {
  const WnDisplay &d = wn_state->display;
  if (wn_direct.header) return 0;
  const CtInt32 entries = d.palette_size > 0 ? d.palette_size : 256;
  wn_direct.header = static_cast<BITMAPINFO *>(
      mm_alloc_zeroed(sizeof(BITMAPINFOHEADER) + sizeof(WORD) * size_t(entries)));
  if (!wn_direct.header) return CV_STATUS_FAILED_MEMORY;
  BITMAPINFOHEADER &h = wn_direct.header->bmiHeader;
  h.biSize = sizeof h;
  h.biWidth = CtInt32(d.width);
  h.biHeight = -CtInt32(d.height); /* rows top-down */
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
  h.biClrUsed = DWORD(entries);
  WORD *indices = reinterpret_cast<WORD *>(reinterpret_cast<unsigned char *>(wn_direct.header) +
                                           sizeof(BITMAPINFOHEADER));
  // The table is the identity: pixel value k selects entry k of the logical palette in the DC. The
  // indices handed out by direct_palette can therefore be written as pixels unchanged.
  for (CtInt32 i = 0; i < entries; i++) indices[i] = WORD(i);
  return 0;
}

/* The image record of the frame buffer, its window the picture. */
CtImage new_image(CtNat32 width_bytes) {
  const WnDisplay &d = wn_state->display;
  CtImage image = CvImageCreate();
  if (!image) return nullptr;
  image->bits_per_pixel = 8;
  image->width = width_bytes;
  image->height = d.height;
  return image;
}

// The window bounds are inclusive, and x1 comes from the display width, not image->width, so
// columns added by rounding stay outside the picture.
void set_window(CtImage image) {
  const WnDisplay &d = wn_state->display;
  image->x0 = 0;
  image->x1 = CtInt32(d.width) - 1;
  image->y0 = 0;
  image->y1 = CtInt32(d.height) - 1;
}

/* Mode 1: a DIB section selected into a memory DC with the palette. */
CtImage dib_frame_buffer(void) {
  WnDisplay &d = wn_state->display;
  if (make_header()) return nullptr;
  // The memory DC is made on the first request and reused for later frame buffers. The palette is
  // selected before the section is created, since the header's indices are looked up in the DC's
  // logical palette.
  if (!wn_direct.memory_dc) {
    wn_direct.memory_dc = CreateCompatibleDC(wn_direct.target);
    if (!wn_direct.memory_dc) return nullptr;
    if (wn_direct.palette)
      wn_direct.old_memory_palette = SelectPalette(wn_direct.memory_dc, wn_direct.palette, FALSE);
    RealizePalette(wn_direct.memory_dc);
  }
  void *bits = nullptr;
  HBITMAP section = wn_direct.create_dib_section(wn_direct.memory_dc, wn_direct.header,
                                                 DIB_PAL_COLORS, &bits, nullptr, 0);
  if (!section || !bits) return nullptr;
  CtImage image = new_image(d.width);
  if (!image) {
    DeleteObject(section);
    return nullptr;
  }
  set_window(image);
  // DIB rows are padded to whole 32-bit words: a width of 641 gives (5128 + 31) >> 3 = 644 and
  // stays 644, while 640 gives 643, cut down to 640.
  image->stride = CtInt32(((8 * d.width + 31) >> 3) & ~3u);
  image->pixels = static_cast<CtNat8 *>(bits);
  // The new section must be selected before the old one is deleted, as GDI does not delete a
  // bitmap that is selected into a DC. Only the first replaced object is remembered; later ones
  // are earlier sections, deleted just below.
  HGDIOBJ old = SelectObject(wn_direct.memory_dc, section);
  if (!wn_direct.old_object) wn_direct.old_object = old;
  if (wn_direct.section) DeleteObject(wn_direct.section);
  if (wn_direct.image) {
    wn_direct.image->pixels = nullptr; /* the section's, not the kernel's */
    CvImageDestroy(wn_direct.image);
  }
  wn_direct.section = section;
  wn_direct.image = image;
  return image;
}

/* Mode 3: pixels of the kernel's own, rows rounded up to 4 bytes. */
CtImage kernel_frame_buffer(void) {
  const WnDisplay &d = wn_state->display;
  if (make_header()) return nullptr;
  // A width of 641 becomes 644, which is also the row length GDI derives from a biWidth of 641, so
  // image and header agree on where each row starts.
  CtImage image = new_image((d.width + 3) & ~3u);
  if (!image) return nullptr;
  if (id_image_alloc_pixels(image)) {
    CvImageDestroy(image);
    return nullptr;
  }
  set_window(image);
  // The previous frame buffer goes only once its replacement is complete, so a failed allocation
  // above leaves the old one usable.
  if (wn_direct.image) CvImageDestroy(wn_direct.image);
  wn_direct.image = image;
  return image;
}

/* Copies the image's window to the image window at the area's offsets. */
CtStatus copy_to_window(CtImage image) {
  WnState *s = wn_state;
  WnDisplay &d = s->display;
  // Only the frame buffer given out last is accepted. The pointer is compared before it is read,
  // so one to an already destroyed image is refused without being touched.
  if (!image || image != wn_direct.image) return CV_STATUS_BAD_ARGUMENT;
  if (!wn_direct.target) return CV_STATUS_BAD_ARGUMENT;
  /* A window that holds no pixel copies nothing; one that reaches past the
   * frame buffer is refused. */
  if (image->x1 < image->x0 || image->y1 < image->y0) return 0;
  // With x0 and y0 not negative and the empty window already handled, x1 and y1 cannot be negative
  // either, so the unsigned casts cannot wrap.
  if (image->x0 < 0 || image->y0 < 0 || (CtNat32)image->x1 >= image->width ||
      (CtNat32)image->y1 >= image->height)
    return CV_STATUS_BAD_ARGUMENT;
  const CtInt32 x = wn_direct.offset_x + image->x0, y = wn_direct.offset_y + image->y0;
  const CtInt32 w = image->x1 + 1, h = image->y1 + 1;
  if (s->direct_mode == WN_DIRECT_DIB) {
    BitBlt(wn_direct.target, x, y, w, h, wn_direct.memory_dc, image->x0, image->y0, SRCCOPY);
    // GDI may batch drawing calls. Flushing completes the copy before the renderer writes into the
    // same pixels again.
    GdiFlush();
    return 0;
  }
  // In mode 3 the picture goes to the first back DC when there is one and from there to the
  // window, so both hold it; otherwise it is drawn straight to the window.
  HDC back = d.memory_dc[0];
  HDC first = back ? back : wn_direct.target;
  StretchDIBits(first, x, y, w, h, image->x0, image->y0, w, h, image->pixels, wn_direct.header,
                DIB_PAL_COLORS, SRCCOPY);
  if (back) BitBlt(wn_direct.target, x, y, w, h, back, x, y, SRCCOPY);
  GdiFlush();
  return 0;
}

// Serves two requests: null asks for a new frame buffer, and an image asks for its window to be
// shown. The copy's status is dropped and the image returned either way; dib_update is the call
// that reports it.
void *dib_buffer(void *image) {
  if (!image) return dib_frame_buffer();
  copy_to_window(static_cast<CtImage>(image));
  return image;
}

CtStatus dib_update(void *image) { return copy_to_window(static_cast<CtImage>(image)); }

/* The palette allocator: `count` RGB triples from index NUMRESERVED / 2. */
CtStatus direct_palette(const CtNat8 *colours, CtInt32 *indices, CtInt32 count) {
  WnState *s = wn_state;
  WnDisplay &d = s->display;
  if (!s->direct_active) return CV_STATUS_NOT_PROVIDED;
  // The bound on count keeps the colours within the free cells, and so within the entries
  // allocated below. A count of 0 is accepted even without colours.
  if (!d.palette_device || count > d.free_cells || count < 0 || (count > 0 && !colours))
    return CV_STATUS_FAILED_ARGUMENT;
  HDC screen = GetDC(nullptr);
  if (!screen) return CV_STATUS_FAILED;
  const CtInt32 size = d.palette_size;
  // LOGPALETTE already contains one entry, so a palette of 256 needs room for only 255 more.
  LOGPALETTE *lp = static_cast<LOGPALETTE *>(
      mm_alloc(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(size > 0 ? size - 1 : 0)));
  if (!lp) {
    ReleaseDC(nullptr, screen);
    return CV_STATUS_FAILED_MEMORY;
  }
  SetSystemPaletteUse(screen, SYSPAL_NOSTATIC);
  SetSystemPaletteUse(screen, SYSPAL_STATIC);
  // Starting from the current system entries leaves the cells on both sides of the renderer's
  // colours as the system has them.
  GetSystemPaletteEntries(screen, 0, UINT(size), lp->palPalEntry);
  ReleaseDC(nullptr, screen);
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(size);
  // Half the reserved cells lie below the renderer's colours: with 20 reserved, first is 10 and
  // 236 colours fill 10 to 245. PC_NOCOLLAPSE asks for a cell of its own for each colour instead
  // of a match with an equal one.
  const CtInt32 first = d.reserved / 2;
  for (CtInt32 i = 0; i < count; i++) {
    PALETTEENTRY e = {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2], PC_NOCOLLAPSE};
    lp->palPalEntry[first + i] = e;
  }
  HPALETTE palette = CreatePalette(lp);
  mm_free(lp);
  if (!palette) return CV_STATUS_FAILED;
  HPALETTE previous = SelectPalette(wn_direct.target, palette, FALSE);
  // Only the first palette replaced is the window's own. On later calls previous is the last
  // direct palette, which is deleted below and must not be restored.
  if (!wn_direct.window_palette) wn_direct.window_palette = previous;
  RealizePalette(wn_direct.target);
  if (wn_direct.memory_dc) {
    SelectPalette(wn_direct.memory_dc, palette, FALSE);
    RealizePalette(wn_direct.memory_dc);
  }
  // Mode 3 draws through a back DC, where the header's indices are resolved by that DC's palette,
  // so the back DCs need the new palette too.
  if (s->direct_mode == WN_DIRECT_KERNEL)
    for (int i = 0; i < 2; i++)
      if (d.memory_dc[i]) {
        HPALETTE old = SelectPalette(d.memory_dc[i], palette, FALSE);
        if (!wn_direct.old_back_palette[i]) wn_direct.old_back_palette[i] = old;
        RealizePalette(d.memory_dc[i]);
      }
  // The old palette is deleted only after the new one has taken its place in the DCs above.
  if (wn_direct.palette) DeleteObject(wn_direct.palette);
  wn_direct.palette = palette;
  if (indices)
    for (CtInt32 i = 0; i < count; i++) indices[i] = first + i;
  return 0;
}

/* Whether the DIB-section mode can be used: 0, 16 or 258. */
CtStatus try_dib_section(void) {
  WnState *s = wn_state;
  const WnDisplay &d = s->display;
  if (!d.window || !d.window_dc || !d.palette) return CV_STATUS_BAD_ARGUMENT;
  HMODULE gdi = GetModuleHandleA("gdi32");
  // The lookup by name lets the driver load on systems whose gdi32 lacks the function;
  // wn_direct_begin then stays in mode 3.
  FARPROC f = gdi ? GetProcAddress(gdi, "CreateDIBSection") : nullptr;
  if (!f) return CV_STATUS_FAILED_NOT_PROVIDED;
  wn_direct.create_dib_section =
      reinterpret_cast<CreateDibSectionFunc>(reinterpret_cast<void (*)(void)>(f));
  return 0;
}

} // namespace

CtStatus wn_direct_begin(void) {
  WnState *s = wn_state;
  if (!s) return CV_STATUS_FAILED;
  WnDisplay &d = s->display;
  if (!(d.bits == 8 && d.palette_device)) return CV_STATUS_NOT_PROVIDED;
  // A second begin must stop here: going on would save this driver's own callbacks as the ones to
  // restore and lose the handles in use.
  if (s->direct_active) return 0;
  CtImage kept = wn_direct.image;
  BITMAPINFO *header = wn_direct.header;
  wn_direct = WnDirect{};
  wn_direct.image = kept; /* a kernel frame buffer of the last direct output */
  wn_direct.header = header;
  wn_direct.target = d.window_dc;
  s->direct_mode = WN_DIRECT_KERNEL;
  CtStatus status = 0;
  const DWORD platform = s->version.dwPlatformId;
  // The section is tried on the Windows 9x and NT families only. The buffer and update slots are
  // replaced only if it can be used; otherwise mode 3 stands.
  if ((platform == VER_PLATFORM_WIN32_WINDOWS || platform == VER_PLATFORM_WIN32_NT) &&
      try_dib_section() == 0) {
    s->direct_mode = WN_DIRECT_DIB;
    status |= replace_slot(ID_FUNC_DIRECT_BUFFER, reinterpret_cast<CtFunction>(&dib_buffer),
                           &wn_direct.saved_buffer);
    status |= replace_slot(ID_FUNC_DIRECT_EXTRA, reinterpret_cast<CtFunction>(&dib_update),
                           &wn_direct.saved_update);
  }
  s->direct_active = CV_TRUE;
  status |= replace_slot(ID_FUNC_DIRECT_PALETTE, reinterpret_cast<CtFunction>(&direct_palette),
                         &wn_direct.saved_palette);
  wn_direct.offset_x = d.area_x;
  wn_direct.offset_y = d.area_y;
  // Removes the clip region so that copies are not cut to the image area; wn_direct_end sets the
  // area's clip again if an image is begun.
  if (d.window_dc) SelectClipRgn(d.window_dc, nullptr);
  return status;
}

// Undoes wn_direct_begin, and does nothing when no direct output is active. Palettes and bitmaps
// are first selected out of their DCs and only then deleted.
CtStatus wn_direct_end(void) {
  WnState *s = wn_state;
  if (!s || !s->direct_active) return 0;
  WnDisplay &d = s->display;
  HPALETTE own = wn_direct.window_palette ? wn_direct.window_palette : d.palette;
  if (wn_direct.target && own) {
    SelectPalette(wn_direct.target, own, FALSE);
    RealizePalette(wn_direct.target);
  }
  for (int i = 0; i < 2; i++)
    if (d.memory_dc[i] && wn_direct.old_back_palette[i]) {
      SelectPalette(d.memory_dc[i], wn_direct.old_back_palette[i], FALSE);
      RealizePalette(d.memory_dc[i]);
    }
  if (d.window_dc && d.image_begun)
    wn_set_clip(d.window_dc,
                RECT{d.area_x, d.area_y, d.area_x + d.area_width, d.area_y + d.area_height});
  // Mode 1 gives up everything tied to the section. In mode 3 the image and header stay for the
  // next begin, until wn_direct_destroy.
  if (s->direct_mode == WN_DIRECT_DIB) {
    if (wn_direct.memory_dc) {
      if (wn_direct.old_object) SelectObject(wn_direct.memory_dc, wn_direct.old_object);
      if (wn_direct.old_memory_palette)
        SelectPalette(wn_direct.memory_dc, wn_direct.old_memory_palette, FALSE);
    }
    if (wn_direct.section) DeleteObject(wn_direct.section);
    if (wn_direct.image) {
      wn_direct.image->pixels = nullptr; /* the section's, gone with it */
      CvImageDestroy(wn_direct.image);
    }
    mm_free(wn_direct.header);
    if (wn_direct.memory_dc) DeleteDC(wn_direct.memory_dc);
    wn_direct.section = nullptr;
    wn_direct.image = nullptr;
    wn_direct.header = nullptr;
    wn_direct.memory_dc = nullptr;
  }
  CtStatus status = restore_slot(ID_FUNC_DIRECT_BUFFER, &wn_direct.saved_buffer);
  status |= restore_slot(ID_FUNC_DIRECT_EXTRA, &wn_direct.saved_update);
  status |= restore_slot(ID_FUNC_DIRECT_PALETTE, &wn_direct.saved_palette);
  if (wn_direct.palette) DeleteObject(wn_direct.palette);
  wn_direct.palette = nullptr;
  wn_direct.window_palette = nullptr;
  s->direct_mode = WN_DIRECT_KERNEL;
  s->direct_active = CV_FALSE;
  id_driver_rt_ended(s->driver); /* the frame given out is gone */
  return status;
}

// The mode 3 counterpart of dib_buffer, with the same two uses of its argument, but it returns
// null while no direct output is active.
void *wn_direct_buffer(void *image) {
  WnState *s = wn_state;
  if (!s || !s->direct_active) return nullptr;
  if (!image) return kernel_frame_buffer();
  copy_to_window(static_cast<CtImage>(image));
  return image;
}

CtStatus wn_direct_update(void *image) {
  WnState *s = wn_state;
  if (!s || !s->direct_active) return CV_STATUS_NOT_PROVIDED;
  return copy_to_window(static_cast<CtImage>(image));
}

// Frees what mode 3 keeps between outputs. It must follow wn_direct_end, as in wn_display_end: by
// then a mode 1 image is gone, and any pixels left are the kernel's own.
void wn_direct_destroy(void) {
  if (wn_direct.image) CvImageDestroy(wn_direct.image);
  wn_direct.image = nullptr;
  mm_free(wn_direct.header);
  wn_direct.header = nullptr;
}
