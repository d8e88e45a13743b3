// VAlignedText::Build of a 64-character text in DejaVu Sans along the Wave
// preset, solid and hollow, as the view rebuilds it on every change. The
// characters are set at scale 1 so that the whole text fits on the path and
// every character is built.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "model/text/VAlignedText.h"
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

} // namespace

int main(int argc, char **argv) {
  if (!textscene::SelectFontNamed("DejaVu Sans")) {
    std::fprintf(stderr, "text_on_path_benchmark: the font \"DejaVu Sans\" is not installed\n");
    FreeFontList();
    return 1;
  }
  gGlyphs = textscene::TextOutlines(kText);
  FreeFontList();
  if (!gGlyphs || Q3Initialize() != kQ3Success) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Q3Exit();
  FreeGlyphOutlines(gGlyphs);
  return 0;
}
