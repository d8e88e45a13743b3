// VAlignedText::Build of a 64-character text in DejaVu Sans along the Wave
// preset, solid and hollow, as the view rebuilds it on every change. The
// characters are set at scale 1 so that the whole text fits on the path and
// every character is built. Then the letter spacer alone on N letters along
// a straight line and a helix, testing each letter against its neighbours
// (and against every placed letter, for comparison): its time per letter
// stays flat as N grows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/paths/AnalyticPaths.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"
#include "model/text/VLetterSpacer.h"
#include "qd3d.h"
#include "text_scene.h"

namespace {

const char *kText = "The quick brown fox jumps over the lazy dog; QUINTARA 3D 0123456";

GlyphOutline *gGlyphs = nullptr;

void BuildText(benchmark::State &state, bool hollow) {
  auto path = textscene::MakePresetPath("wave");
  VCurveData placement(path.get());
  placement.widthScale = 1.0f;
  placement.heightScale = 1.0f;
  const VColour16 sides{0, 0, 34952};
  VAlignedText text;
  for (auto _ : state) {
    text.Build(gGlyphs, placement, hollow, 1.0f, &sides);
    benchmark::DoNotOptimize(text.GetQ3Object());
  }
  // Placed groups: one per outer contour of every character built.
  state.counters["placed"] = static_cast<double>(text.CountObjects() - 2);
}

void BM_BuildSolid(benchmark::State &state) { BuildText(state, false); }
void BM_BuildHollow(benchmark::State &state) { BuildText(state, true); }
BENCHMARK(BM_BuildSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildHollow)->Unit(benchmark::kMillisecond);

// N letters of "ab" repeated, laid by the spacer in one line along a path
// long enough for them all.
void SpaceLetters(benchmark::State &state, bool helix, VLetterSpacer::Pairs pairs) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::string text;
  for (std::size_t k = 0; k < n; ++k) text += "ab"[k % 2];
  GlyphOutline *glyphs = textscene::TextOutlines(text.c_str());
  if (!glyphs) {
    state.SkipWithError("no outlines");
    return;
  }
  const float reach = 0.7f * static_cast<float>(n) + 8.0f;
  std::unique_ptr<VCurve> path;
  if (helix)
    path = std::make_unique<VCurveHelix>(3.0f, 2.0f, 0.0f, 360.0f * reach / 12.0f, 10.0f);
  else
    path = std::make_unique<VCurveAxis>(0.0f, reach, 24.0f);
  VCurveData placement(path.get());
  placement.widthScale = placement.heightScale = 1.0f;
  std::vector<VLetterSpacer::Letter> letters;
  float origin = 0.0f;
  for (const GlyphOutline *g = glyphs; g; g = g->next) {
    VLetterSpacer::Letter &letter = letters.emplace_back();
    letter.glyph = g;
    letter.centre = (g->minX + g->maxX) / 2.0f;
    letter.straightX = origin + letter.centre;
    letter.into = letter.straightX - letters.front().straightX;
    origin += g->advance;
  }
  for (auto _ : state) {
    VLetterSpacer spacer(*path, placement, pairs);
    spacer.Lay(letters, nullptr, 1.0f, 0.0f);
    benchmark::DoNotOptimize(letters.back().at);
  }
  state.SetComplexityN(static_cast<benchmark::IterationCount>(n));
  state.counters["per letter"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  FreeGlyphOutlines(glyphs);
}

void BM_SpaceOnLine(benchmark::State &state) {
  SpaceLetters(state, false, VLetterSpacer::Pairs::kNear);
}
void BM_SpaceOnHelix(benchmark::State &state) {
  SpaceLetters(state, true, VLetterSpacer::Pairs::kNear);
}
void BM_SpaceOnHelixEveryPair(benchmark::State &state) {
  SpaceLetters(state, true, VLetterSpacer::Pairs::kEvery);
}
BENCHMARK(BM_SpaceOnLine)
    ->RangeMultiplier(4)
    ->Range(16, 1024)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaceOnHelix)
    ->RangeMultiplier(4)
    ->Range(16, 1024)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaceOnHelixEveryPair)
    ->RangeMultiplier(4)
    ->Range(16, 256)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  if (!textscene::SelectFontNamed("DejaVu Sans")) {
    std::fprintf(stderr, "text_on_path_benchmark: the font \"DejaVu Sans\" is not installed\n");
    FreeFontList();
    return 1;
  }
  gGlyphs = textscene::TextOutlines(kText);
  if (!gGlyphs || Q3Initialize() != kQ3Success) {
    FreeFontList();
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  FreeFontList();
  benchmark::Shutdown();
  Q3Exit();
  FreeGlyphOutlines(gGlyphs);
  return 0;
}
