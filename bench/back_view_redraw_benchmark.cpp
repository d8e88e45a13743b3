// One redraw of a back view at 800 x 600 with the background shown (render
// into the offscreen buffer, composite over the background, copy into the
// window) against the bare render of the same scene by the interactive
// renderer into the same buffer. The scene is a lit, wavy sheet of 10 000
// triangles filling most of the view, the size of a text model.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/ApplicationServices.h"
#include "framework/K3DBackView.h"
#include "framework/NameTagAttributes.h"
#include "framework/DViewerObject.h"
#include "framework/WGWorld.h"
#include "qd3d.h"
#include "win32/win32.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// A sheet of columns x rows cells, two triangles each, in a trimesh.
TQ3GeometryObject NewSheet(int columns, int rows) {
  std::vector<TQ3Point3D> points;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      const float x = -12.0f + 24.0f * float(c) / float(columns);
      const float y = -9.0f + 18.0f * float(r) / float(rows);
      points.push_back({x, y, 0.8f * std::sin(0.4f * x) * std::cos(0.4f * y)});
    }
  std::vector<TQ3TriMeshTriangleData> triangles;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const TQ3Uns32 a = TQ3Uns32(r * (columns + 1) + c), b = a + 1, d = a + TQ3Uns32(columns + 1),
                     e = d + 1;
      triangles.push_back({{a, b, e}});
      triangles.push_back({{a, e, d}});
    }
  TQ3TriMeshData data{};
  data.numPoints = TQ3Uns32(points.size());
  data.points = points.data();
  data.numTriangles = TQ3Uns32(triangles.size());
  data.triangles = triangles.data();
  data.bBox.min = {-12.0f, -9.0f, -1.0f};
  data.bBox.max = {12.0f, 9.0f, 1.0f};
  return Q3TriMesh_New(&data);
}

class SheetView : public K3DBackView {
 public:
  explicit SheetView(HWND window) : K3DBackView(window), fSheet(NewSheet(100, 50)) {}
  ~SheetView() override { Q3Object_Dispose(fSheet); }
  K3DSceneManager *GetSceneManager() override { return nullptr; }
  void SubmitContent() override { Q3Object_Submit(fSheet, GetViewer()->GetQ3Object()); }

 private:
  TQ3GeometryObject fSheet;
};

struct Rig {
  Rig() {
    Q3Initialize();
    RegisterNameAttribute();
    RegisterTagAttribute();
    WNDCLASSA view{};
    view.style = CS_OWNDC;
    view.lpfnWndProc = DefWindowProcA;
    view.lpszClassName = "qd3d";
    RegisterClassA(&view);
    window = CreateWindowExA(0, "qd3d", "", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
    sheet = std::make_unique<SheetView>(window);
    sheet->SetUp();
    sheet->SetShowBackground(true);
    // A host picture in the background buffer: a grey ramp.
    KGWorld *back = sheet->GetBackgroundBuffer();
    for (int y = 0; y < back->GetHeight(); ++y) {
      auto *row = reinterpret_cast<std::uint32_t *>(
          reinterpret_cast<std::uint8_t *>(back->GetBaseAddress()) + y * back->GetRowBytes());
      for (int x = 0; x < back->GetWidth(); ++x) row[x] = 0xFF000000u | (x & 0xFF) * 0x010101u;
    }
  }
  ~Rig() {
    sheet.reset();
    DestroyWindow(window);
    UnregisterNameAttribute();
    UnregisterTagAttribute();
    Q3Exit();
  }
  HWND window = nullptr;
  std::unique_ptr<SheetView> sheet;
};

void BM_BareInteractiveRender(benchmark::State &state) {
  Rig rig;
  for (auto _ : state) rig.sheet->K3DView::Draw();
}
BENCHMARK(BM_BareInteractiveRender)->Unit(benchmark::kMillisecond);

void BM_BackViewRedraw(benchmark::State &state) {
  Rig rig;
  for (auto _ : state) rig.sheet->Draw();
}
BENCHMARK(BM_BackViewRedraw)->Unit(benchmark::kMillisecond);

// The part a redraw adds: compositing and the copy into the window.
void BM_CompositeAndWindowCopy(benchmark::State &state) {
  Rig rig;
  rig.sheet->K3DView::Draw();
  for (auto _ : state) rig.sheet->Present();
}
BENCHMARK(BM_CompositeAndWindowCopy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
