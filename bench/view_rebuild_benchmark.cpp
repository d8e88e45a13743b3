// The main view rebuilding "Quintara 3D" in DejaVu Sans after a setting
// change (the depth, absolute, with a rebuild), hollow as during a drag and
// solid as after it: the text settings, their broadcast and VAlignedText's
// build of every character on the view's own line path, one core, no
// drawing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "app/scene/VKestrelView.h"
#include "model/text/VAlignedText.h"
#include "framework/VC3DSystem.h"
#include "text_scene.h"
#include "win32/win32.h"

namespace {

VKestrelView *gView = nullptr;

void Rebuild(benchmark::State &state, bool hollow) {
  gView->SetHollow(hollow);
  float depth = 2.0f;
  for (auto _ : state) {
    depth = depth == 2.0f ? 3.0f : 2.0f;
    gView->SetDepth(depth, true, true);
  }
  state.counters["placed"] = static_cast<double>(gView->GetAlignedText()->CountObjects() - 2);
}

void BM_RebuildHollow(benchmark::State &state) { Rebuild(state, true); }
void BM_RebuildSolid(benchmark::State &state) { Rebuild(state, false); }
BENCHMARK(BM_RebuildHollow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildSolid)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  if (!textscene::SelectFontNamed("DejaVu Sans")) {
    std::fprintf(stderr, "view_rebuild_benchmark: the font \"DejaVu Sans\" is not installed\n");
    FreeFontList();
    return 1;
  }
  int status = 0;
  {
    VC3DSystem system;
    WNDCLASSA viewClass{};
    viewClass.style = CS_OWNDC | CS_DBLCLKS;
    viewClass.lpfnWndProc = DefWindowProcA;
    viewClass.lpszClassName = "qd3d";
    RegisterClassA(&viewClass);
    HWND window = CreateWindowExA(0, "qd3d", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    auto view = std::make_unique<VKestrelView>(window);
    view->CreateText("Quintara 3D");
    gView = view.get();
    if (view->GetOutlines() == nullptr) {
      std::fprintf(stderr, "view_rebuild_benchmark: the text has no outlines\n");
      status = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    gView = nullptr;
    view.reset();
    DestroyWindow(window);
  }
  FreeFontList();
  return status;
}
