// font_outlines: prints the glyph outlines of a text in an installed font,
// one character at a time: its advance, then each outer contour and hole
// with its point count and bounds (em units, y up), as the 3D text gets them.
#include <cstdio>
#include <cstring>
#include <string>

#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"

namespace {

const char* kProgram = "font_outlines";

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: %s FONT TEXT\n"
                 "  FONT  a font of the font list by its name, e.g. \"DejaVu Sans\" or \"DejaVu Sans Bold\"\n"
                 "  TEXT  the text (UTF-8); \\n in the text starts a new line\n",
                 kProgram);
}

// The first point seeds all four limits, so a glyph lying wholly away from the origin is not
// stretched to include 0. A contour without points prints zeros.
void PrintBounds(const FlatContour& c) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const ContourPoint p = c.points[i];
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    std::printf("points %3u  bounds (%.4f, %.4f) - (%.4f, %.4f)\n", c.count, x0, y0, x1, y1);
}

// Only printable ASCII is shown as a character; a line feed, for example, gives U+000A. The
// unsigned cast puts a negative code above the printable range, so it too is printed in
// hexadecimal.
std::string Describe(std::int32_t code) {
  const auto character = static_cast<unsigned>(code);
  char buf[32];
  if (character >= 0x20 && character < 0x7F)
    std::snprintf(buf, sizeof buf, "'%c' U+%04X", char(character), character);
  else
    std::snprintf(buf, sizeof buf, "U+%04X", character);
  return buf;
}

} // namespace

// Exits with 0 on success or help, 1 when the font or the outlines fail, and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    if (argc != 3) {
        Usage(stderr);
        return 2;
    }
    std::string text; // the argument, a backslash followed by n read as a line break
    for (const char *p = argv[2]; *p; ++p) {
      // Looking at p[1] stays within the string, since p[0] is not the terminator here. The four
      // characters a\nb become three, the extra step below skipping the n.
      const bool lineBreak = p[0] == '\\' && p[1] == 'n';
      text += lineBreak ? '\n' : *p;
      if (lineBreak) ++p;
    }

    std::uint32_t position = 0;
    BuildFontList(&position);
    KList* list = GetFontList();
    // List positions count from 1, which leaves 0 free to mean not found; the search ends at the
    // first exact match of the name.
    std::uint32_t found = 0;
    for (std::uint32_t p = 1; list && p <= list->GetCount() && !found; ++p)
        if (std::strcmp(static_cast<FontListEntry*>(list->GetAt(p))->name, argv[1]) == 0) found = p;
    if (!found) {
        std::fprintf(stderr, "%s: no font named \"%s\" is installed\n", kProgram, argv[1]);
        FreeFontList();
        return 1;
    }
    // BuildTextOutlines takes no font argument, so the choice has to be made before it is called.
    SelectFont(found);

    GlyphOutline* head = nullptr;
    if (!BuildTextOutlines(text.c_str(), 1, 0, 0, 1.0f, kAlignLeft, &head)) {
        std::fprintf(stderr, "%s: the text could not be turned into outlines\n", kProgram);
        FreeFontList();
        return 1;
    }
    std::printf("font \"%s\", text \"%s\", smoothness 1, em units\n", argv[1], argv[2]);
    for (const GlyphOutline* g = head; g; g = g->next) {
        int outlines = 0;
        // Counted ahead because the total belongs on the glyph's heading line; holes hang under
        // their outer contour and are not included.
        for (const OutlineContour* o = g->outlines; o; o = o->next) ++outlines;
        std::printf("%s  advance %.5f  outer contours %d", Describe(g->code).c_str(), g->advance,
                    outlines);
        // A step down to the next line is negative with y up, so the sign is turned for printing;
        // zero means no such step.
        if (g->verticalAdvance != 0.0f) std::printf("  next line %.5f below", -g->verticalAdvance);
        std::printf("\n");
        for (const OutlineContour* o = g->outlines; o; o = o->next) {
            std::printf("  outer  ");
            PrintBounds(*o);
            for (const HoleContour* h = o->holes; h; h = h->next) {
                std::printf("    hole ");
                PrintBounds(*h);
            }
        }
    }
    FreeGlyphOutlines(head);
    FreeFontList();
    return 0;
}
