// Times the first step of a text rebuild: a 64-character text turned into
// flattened, nested and aligned glyph outlines (smoothness 1, as the view
// asks for on every change of the text), in a TrueType font (DejaVu Sans)
// and in a Type 1 font through the font manager (Nimbus Sans Regular); and
// one glyph of a single contour through n random points, crossing itself
// about n * n / 10 times, as a damaged font may hold: past the crossings a
// glyph may cost it is a box, so its time stops growing with n.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"

namespace {

bool SelectByName(const char* name) {
    KList* list = GetFontList();
    for (std::uint32_t p = 1; list && p <= list->GetCount(); ++p)
        if (std::strcmp(static_cast<FontListEntry*>(list->GetAt(p))->name, name) == 0) {
            SelectFont(p);
            return true;
        }
    return false;
}

void TextToOutlines(benchmark::State &state, const char *font) {
  std::uint32_t position = 0;
  BuildFontList(&position);
  if (!SelectByName(font)) {
    state.SkipWithError((std::string(font) + " is not installed").c_str());
    return;
  }
  const std::string text = "Quintara 3D: the quick brown fox jumps over the lazy dog 0123456";
  for (auto _ : state) {
    GlyphOutline *head = nullptr;
    const bool ok = BuildTextOutlines(text.c_str(), 1, 0, 0, 1.0f, kAlignLeft, &head);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(head);
    FreeGlyphOutlines(head);
  }
  state.SetLabel(std::to_string(text.size()) + " characters");
  FreeFontList();
}

void ScribbledGlyph(benchmark::State &state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  KList characters;
  auto *chars = new CharContours;
  chars->code = 'W';
  chars->advance = 0.6f;
  auto *contour = new CharContour;
  contour->Allocate(n);
  std::mt19937 random(98);
  std::uniform_real_distribution<float> at(0.0f, 0.7f);
  for (std::uint32_t i = 0; i < n; ++i) {
    contour->points[i] = {at(random), -at(random)};
    contour->controlFlags[i] = kOutlinePoint;
  }
  chars->contours.Append(contour);
  characters.Append(chars);
  for (auto _ : state) {
    GlyphOutline *head = nullptr;
    const bool ok = BuildGlyphOutlines(characters, kFontKindTrueType, &head);
    benchmark::DoNotOptimize(ok);
    state.SetLabel(head != nullptr && head->refused ? "refused" : "drawn");
    FreeGlyphOutlines(head);
  }
}

BENCHMARK(ScribbledGlyph)
    ->Arg(30)
    ->Arg(100)
    ->Arg(150)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextToOutlines, TrueType, "DejaVu Sans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextToOutlines, Type1, "Nimbus Sans Regular (Type 1)")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
