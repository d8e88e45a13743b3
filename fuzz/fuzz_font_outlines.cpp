// Damaged font files through the font stand-in: each input becomes the
// only font fontconfig knows (a configuration naming a scratch folder), a
// fresh TrueType font set enumerates it, and every style it admits is
// turned into the glyph contours of a text, nested and flattened.
#include "model/fonts/CurveFlattening.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/KWinTTFonts.h"
#include "model/fonts/TextOutlines.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string scratch;
std::string font_path;
unsigned serial = 0;

void fail(const char *what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::exit(1);
}

void remove_scratch() {
  if (!font_path.empty()) unlink(font_path.c_str());
  unlink((scratch + "/fonts.conf").c_str());
  rmdir((scratch + "/fonts").c_str());
  rmdir(scratch.c_str());
}

// Characters with holes, curves, a missing glyph and a line break.
const char kText[] = "Ao%B\rg?";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cvfuzzfont.XXXXXX";
  if (!mkdtemp(pattern.data())) fail("no scratch folder");
  scratch = pattern;
  const std::string fonts = scratch + "/fonts", conf = scratch + "/fonts.conf";
  if (mkdir(fonts.c_str(), 0700) != 0) fail("no font folder");
  FILE *f = std::fopen(conf.c_str(), "w");
  if (!f) fail("no font configuration");
  std::fprintf(f,
               "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>%s</dir>\n  "
               "<cachedir>%s/no-cache/none</cachedir>\n</fontconfig>\n",
               fonts.c_str(), scratch.c_str());
  if (std::fclose(f) != 0) fail("no font configuration");
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // A new name for every input, so that nothing fontconfig remembers of
  // the one before applies. Its cache folder cannot be made: it scans
  // the folder afresh each time and writes nothing.
  if (!font_path.empty()) unlink(font_path.c_str());
  font_path = scratch + "/fonts/input" + std::to_string(serial++) + ".ttf";
  FILE *f = std::fopen(font_path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
    fail("the scratch font cannot be written");

  SetSmoothnessLevel(int(size % 3));
  KWinTTFonts fonts;
  for (std::uint32_t i = 0; i < fonts.GetCount(); ++i) {
    KList *characters = new KList();
    GlyphOutline *head = nullptr;
    if (BuildTrueTypeCharacters(fonts, fonts.GetFont(i)->GetFullName(), kText, *characters) &&
        BuildGlyphOutlines(*characters, kFontKindTrueType, &head) && head) {
      AlignTextLines(kAlignCentred, head, 1.2f);
      ComputeGlyphBounds(head);
    }
    FreeGlyphOutlines(head);
    FreeCharContoursList(characters);
  }
  return 0;
}
