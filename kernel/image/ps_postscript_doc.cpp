// ps_postscript_doc.cpp: the PostScript document: prolog, image rows and
// trailer. The picture is written as hex rows of 8-bit values; each value
// is nudged by -1, 0 or +1 from the C library's rand48 sequence (seeded
// the same for every image), a light dither against banding on printers.
//
// Texts from outside (the caption, the user name) never reach the program
// as they are: inside PostScript strings backslash and parentheses are
// escaped, and comment values lose control characters and newlines, so no
// text can add operators or DSC lines.
#include "ps_postscript.h"

#include <cmath>
#include <cstring>

namespace {

// The stream's error flag stays set once a write has failed, so one test after a batch of output
// covers every earlier fputs and putc whose result was ignored.
uint32_t file_status(const PsWriter *w) {
  return ferror(w->file) ? CV_STATUS_FAILED : CV_STATUS_OK;
}

// Writes everything up to the first drawing operator. W, H, the margins and the caption must
// already be set, since their values are printed into the program text. The image header is left
// pending, so a document may hold lines without any picture.
void write_prolog(PsWriter *w, const char *user) {
  FILE *f = w->file;
  w->document_open = true;
  fputs("%!PS-Adobe-3.0", f);
  if (w->encapsulated) {
    fputs(" EPSF-3.0\n", f);
    fprintf(f, "%%%%BoundingBox : 0 0 %d %d\n", int(w->W), int(w->H));
    // A missing name and a failed allocation in ps_comment_clean both end in the fixed text, so
    // the header line is written either way.
    char *creator = user ? ps_comment_clean(user) : nullptr;
    if (creator)
      fprintf(f, "%%%%Creator : %s\n", creator);
    else
      fputs("%%Creator : (Unknown)\n", f);
    fd_free(creator);
    char *title = w->caption ? ps_comment_clean(w->caption) : nullptr;
    if (title)
      fprintf(f, "%%%%Title : %s\n", title);
    else
      fputs("%%Title : (No title)\n", f);
    fd_free(title);
    fputs("%%EndComments\n", f);
  } else {
    fputs("\n", f);
  }
  if (!w->encapsulated && w->caption) fputs("%%DocumentFonts : AvantGarde-Demi\n", f);
  fputs(
      "%%EndProlog\n%%Page : 1 1\ngsave\n/mt { moveto } def\n/lt { lineto } def\n"
      "/np { newpath } def\n/st { stroke } def\n/cp { closepath } def\n"
      "/l { newpath moveto lineto stroke } def\n% Get the clippath of the page\n"
      "clippath pathbbox\n\n3 index /LLx exch def\n\n2 index /LLy exch def\n\n"
      "1 index /URx exch def\n\n0 index /URy exch def\n\npop pop pop pop\n\n",
      f);
  if (w->encapsulated) {
    fprintf(f, "%3.4g setlinewidth\n", double(w->line_width));
  } else {
    // The page is measured by the printer, so the fit is PostScript arithmetic, done on a
    // landscape page. On a 612 by 792 page with no margins, width is 792 and height 612, an aspect
    // of about 0.773. A 640 by 480 picture has 0.75, which is less, so the width decides: 792 /
    // 640 = 1.2375, giving a height of 594.
    const double mx = double(w->margins[0] + w->margins[2]),
                 my = double(w->margins[1] + w->margins[3]);
    fputs(
        "% Scale image to fit the default pagesize\n% Work out the dimensions of the page\n"
        "LLy URy sub abs /y_dim exch def\nLLx URx sub abs /x_dim exch def\n\n"
        "% Get width and height of a landscape page\n% Subtracting a margin on all sides\n"
        "x_dim y_dim ge\n",
        f);
    fprintf(f, "{ /width x_dim %g sub def /height y_dim %g sub def }\n", mx, my);
    fprintf(f, "{ /width y_dim %g sub def /height x_dim %g sub def }\n", my, mx);
    fputs(
        "ifelse\n\n% Get the aspect ratio of a landscape page\n"
        "/aspect_ratio height width div def\n\n% Get the scaling factor to fit image\n",
        f);
    fprintf(f, "%f %f div aspect_ratio ge\n", double(w->H), double(w->W));
    fprintf(f, "{ /hsf height %g div def /wsf hsf def }\n", double(w->H));
    fprintf(f, "{ /hsf width %g div def /wsf hsf def } ifelse\n", double(w->W));
    // This second gsave is closed by ps_image_end before the caption. After the turn x runs up the
    // page and y to the left, so the translation below puts the origin at the page point (LLx +
    // height, LLy), margins aside.
    fputs("90 rotate\ngsave\n", f);
    fprintf(f, "LLy %g add height LLx add %g add neg translate\n", double(w->margins[1]),
            double(w->margins[0]));
    fputs("wsf hsf scale\n", f);
    // Dividing by wsf cancels the scale just applied, so the line width stays in page units
    // whatever the picture's size.
    fprintf(f, "%3.4g wsf div setlinewidth\n", double(w->line_width));
  }
  fputs("0 setlinejoin\n", f);
  ps_write_dash(w);
  fputs("np\n", f);
  w->header_pending = true;
}

// Defines the image operator and calls it at once; from then on the interpreter reads the file as
// hex data. The matrix with -H and H places the first row at the top, so rows must arrive from top
// to bottom.
void write_image_header(PsWriter *w) {
  FILE *f = w->file;
  const int W = int(w->W), H = int(w->H);
  fprintf(f, "/picstr %d string def\n", W);
  if (w->grey) {
    fprintf(f, "/grey_image { %d %d 8 [ %d 0 0 %d 0 %d ] ", W, H, W, -H, H);
    fputs("{ currentfile picstr readhexstring pop } image } def\n", f);
  } else {
    fprintf(f, "/colour_image { %d %d 8 [ %d 0 0 %d 0 %d] ", W, H, W, -H, H);
    fputs("{ currentfile picstr readhexstring pop }\nfalse 3 colorimage } def\n", f);
  }
  fprintf(f, "gsave\n%d %d scale\n%s\n", W, H, w->grey ? "grey_image" : "colour_image");
  // Each entry is 255 * (i / 255) ^ (1 / gamma), rounded by adding 0.5. ps_image_begin sets every
  // gamma to 1, which makes the table an identity; a gamma of 2 would turn 64 into 128.
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i)
      w->table[c][i] = uint8_t(int(std::pow(i / 255.0, 1.0 / double(w->gamma[c])) * 255.0 + 0.5));
  w->header_pending = false;
}

void put_hex(FILE *f, int v, uint32_t *count) {
  static const char digits[] = "0123456789abcdef";
  putc(digits[(v >> 4) & 15], f);
  putc(digits[v & 15], f);
  // Breaks the line after 41 bytes, or 82 digits. Hex reading skips white space, so the breaks do
  // not alter the data.
  if (++*count % 41 == 0) putc('\n', f);
}

// Of the four equally likely draws, 0 lowers the value, 3 raises it and the other two leave it.
// The clamp matters to the caller, which uses the result as an index into a table of 256 entries.
int nudge(PsWriter *w, int v) {
  const uint32_t r = ps_random_next(w) & 3;
  if (r == 0)
    --v;
  else if (r == 3)
    ++v;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

uint32_t ps_random_next(PsWriter *w) {
  // The mask keeps 48 bits of state, as rand48 does; the shift by 17 then leaves its top 31.
  w->random = (w->random * 0x5DEECE66Dull + 11) & 0xFFFFFFFFFFFFull;
  return uint32_t(w->random >> 17);
}

uint32_t ps_image_begin(PsWriter *w, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                        const char *title, const char *user) {
  // An empty or inverted window is refused; a picture one pixel wide or
  // high (x1 or y1 of 0) is a picture like any other.
  if (x1 < x0 || y1 < y0 || x0 < 0 || y0 < 0) return CV_STATUS_FAILED_ARGUMENT;
  if (!w->file) return CV_STATUS_ERROR_FAILED;
  // The extent only grows here, so a larger one set beforehand survives. With x0 = 100 and x1 =
  // 299, W becomes at least 300 and window_width is 200, so each row passed in holds 600 bytes.
  if (uint32_t(x1) + 1 > w->W) w->W = uint32_t(x1) + 1;
  if (uint32_t(y1) + 1 > w->H) w->H = uint32_t(y1) + 1;
  w->window_x0 = uint32_t(x0);
  w->window_width = uint32_t(x1 - x0) + 1;
  w->showpage = true;
  for (float &m : w->margins) m = 0;
  for (float &g : w->gamma) g = 1.0f;
  // The state that srand48(123456) would give: the seed in the upper 32 bits and 0x330E below.
  w->random = uint64_t(123456) << 16 | 0x330E;
  w->rows = 0;
  fd_free(w->caption);
  w->caption = nullptr;
  // The title is copied because image end still needs it. If the allocation fails, the document
  // simply goes without a caption.
  if (title && *title) {
    w->caption = static_cast<char *>(fd_alloc(strlen(title) + 1));
    if (w->caption) strcpy(w->caption, title);
  }
  write_prolog(w, user && *user ? user : nullptr);
  return ferror(w->file) ? CV_STATUS_FAILED : CV_STATUS_OK;
}

// The row number is ignored: each row lands after the previous one, so callers must send them in
// order and without gaps.
uint32_t ps_write_row(PsWriter *w, int32_t, const uint8_t *rgb) {
  if (!w->file || !w->document_open || !rgb) return CV_STATUS_FAILED_ARGUMENT;
  FILE *f = w->file;
  // Flushing must precede the image header, because drawing operators written after it would be
  // read as picture data.
  uint32_t st = ps_draw_line(w, nullptr, nullptr); // flushes the pending polyline
  if (w->header_pending) write_image_header(w);
  // The image takes W pixels a row; the row holds the window's columns
  // only, and the picture's other columns are white rather than bytes
  // read past the row.
  uint32_t count = 0;
  for (uint32_t x = 0; x < w->W; ++x) {
    const uint8_t white[3] = {255, 255, 255};
    const bool inside = x >= w->window_x0 && x - w->window_x0 < w->window_width;
    const uint8_t *px = inside ? rgb + 3 * size_t(x - w->window_x0) : white;
    if (w->grey) {
      int a = (px[0] + px[1] + px[2]) / 3;
      // Pure white is left alone and uses up no random number, so blank paper stays free of
      // specks. The limits keep the result within 0 to 255 without a clamp, and the gamma table is
      // not applied to grey.
      if (a < 255) {
        const uint32_t r = ps_random_next(w) & 3;
        if (r == 0 && a > 0)
          --a;
        else if (r == 3)
          ++a;
      }
      put_hex(f, a, &count);
    } else {
      for (int c = 0; c < 3; ++c) put_hex(f, w->table[c][nudge(w, px[c])], &count);
    }
  }
  // Ends a partly filled line: 20 colour pixels make 60 bytes, one line of 41 and one of 19. When
  // the count is a multiple of 41, put_hex has already written the break.
  if (count % 41 != 0) putc('\n', f);
  // The last row closes the gsave opened by the image header, so later lines are drawn in picture
  // units again, not in the unit square.
  if (++w->rows == w->H) {
    fputs("grestore\n", f);
    w->rows = 0;
  }
  return st | file_status(w);
}

uint32_t ps_image_end(PsWriter *w) {
  if (!w->file || !w->document_open) return CV_STATUS_FAILED_ARGUMENT;
  FILE *f = w->file;
  uint32_t st = ps_draw_line(w, nullptr, nullptr);
  // Page mode has two levels of gsave to close. The first grestore drops the turn and the scale,
  // so the caption is placed in plain page coordinates; the one after this block closes the level
  // opened in the prolog.
  if (!w->encapsulated) {
    fputs("grestore\n", f);
    if (w->caption) {
      char *caption = ps_string_escape(w->caption);
      fputs("/AvantGarde-Demi findfont 17 scalefont setfont\n0.3 setlinewidth\nnewpath\n", f);
      fprintf(f, "LLy 5 add %g add URx neg 5 add %g add moveto\n", double(w->margins[1]),
              double(w->margins[2]));
      fprintf(f, "( %s ) true charpath gsave\n", caption ? caption : "");
      fputs("1 setgray fill\ngrestore stroke\n", f);
      fd_free(caption);
    }
  }
  fputs("grestore\n", f);
  if (w->showpage) fputs("showpage\n", f);
  fputs("%%Trailer\n", f);
  w->document_open = false;
  if (fflush(f) != 0 || ferror(f)) st |= CV_STATUS_FAILED;
  return st;
}

// With document_open cleared, further rows and an image end are refused until the next image
// begin.
void ps_image_drop(PsWriter *w) {
  w->poly_points = 0;
  w->document_open = false;
}

uint32_t ps_display_begin(PsWriter *w) {
  // Repeated begins without an end keep the extent. The point buffer is reused by later displays,
  // and if its allocation fails display_begun stays false, so the next call tries again.
  if (!w->display_begun) {
    w->W = w->H = 1;
    if (!w->poly) {
      w->poly = static_cast<int32_t *>(fd_alloc(sizeof(int32_t) * 2 * 501));
      if (!w->poly) return CV_STATUS_FAILED_MEMORY;
      w->poly_room = 501;
    }
  }
  w->display_begun = true;
  return CV_STATUS_OK;
}

uint32_t ps_display_end(PsWriter *w) {
  w->display_begun = false;
  return CV_STATUS_OK;
}

char *ps_string_escape(const char *text) {
  const size_t n = text ? strlen(text) : 0;
  // Four bytes per character is the worst case, a control character written as backslash and three
  // octal digits: a newline becomes \012. A null text gives an empty string; a null result means
  // the allocation failed.
  char *out = static_cast<char *>(fd_alloc(4 * n + 1));
  if (!out) return nullptr;
  char *o = out;
  for (size_t i = 0; i < n; ++i) {
    // Through unsigned char, bytes from 128 up are copied as they are; as negative values they
    // would pass for control characters.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c == '(' || c == ')') {
      *o++ = '\\';
      *o++ = char(c);
    } else if (c < 32 || c == 127) {
      o += snprintf(o, 5, "\\%03o", c);
    } else {
      *o++ = char(c);
    }
  }
  *o = 0;
  return out;
}

// Characters are only dropped, so the input's length is enough room. Tabs go as well as line ends,
// with nothing put in their place: "a", newline, "b" becomes "ab".
char *ps_comment_clean(const char *text) {
  const size_t n = text ? strlen(text) : 0;
  char *out = static_cast<char *>(fd_alloc(n + 1));
  if (!out) return nullptr;
  char *o = out;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c != 127) *o++ = char(c);
  }
  *o = 0;
  return out;
}
