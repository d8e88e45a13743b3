/*
 * Turns presses and drags into the points of a path, one segment per click after the first. The
 * six points in fPoints are two triples of incoming handle, anchor and outgoing handle: 0 to 2 for
 * the previous anchor and 3 to 5 for the newest. A segment is the four points from index 1:
 * previous anchor, its outgoing handle, the new incoming handle, the new anchor. MouseDown must
 * come before Track acts, because it counts the click and sets the depth and the point that drags
 * are measured from.
 */
#include "model/curvetools/CurveDrawTool.h"

#include "framework/K3DSelection.h"
#include "framework/K3DView.h"
#include "framework/VCModel.h"
#include "framework/VCSceneManager.h"

namespace {

// A pointer this far (squared, in pixels) from the click still counts as
// the click itself.
constexpr int32_t kClickSlop = 4;

// 2 a - p on x, y and z; the weight of `keep`.
KVector3D Mirrored(const KVector3D& a, const KVector3D& p, const KVector3D& keep) {
  // Anchor x 10 and pointer x 13 give 7, so both handles lie in line with the anchor at equal
  // distance.
  return KVector3D(2.0f * a.x - p.x, 2.0f * a.y - p.y, 2.0f * a.z - p.z, keep.w);
}

} // namespace

k3DNurbsCurDrawManipulator::k3DNurbsCurDrawManipulator() {
  for (KVector3D& p : fPoints) p = KVector3D(0.0f, 0.0f, 0.0f, 1.0f);
}

k3DNurbsCurDrawManipulator::~k3DNurbsCurDrawManipulator() = default;

bool k3DNurbsCurDrawManipulator::Activate(WView* view) {
  fDrawView = view;
  fModel = nullptr;
  // The hook has to set fModel; if it stays null, activation reports failure.
  CreateModel();
  fClickCount = 0;
  fFeedback = std::make_unique<CurveFeedback>(fPoints[0], fPoints[1], fPoints[2]);
  return fModel != nullptr;
}

void k3DNurbsCurDrawManipulator::MouseDown(const KToolEvent& event) {
  SetDepthFromCamera();
  fLastClick = event.localPoint;
  KVector3D p;
  WindowToWorld(p, fLastClick);
  if (fClickCount == 0) fFirstClick = event.localPoint;
  ++fClickCount;
  AddPoint(p);
}

void k3DNurbsCurDrawManipulator::AddPoint(const KVector3D& p) {
  // The first click has no segment yet, so it fills only the first triple, with both handles lying
  // on the anchor.
  if (fClickCount == 1) {
    fPoints[0] = fPoints[1] = fPoints[2] = p;
  } else {
    // From the third click on, the newest triple becomes the previous one before it is
    // overwritten. On the second click the first triple already holds the previous anchor.
    if (fClickCount > 2) {
      fPoints[0] = fPoints[3];
      fPoints[1] = fPoints[4];
      fPoints[2] = fPoints[5];
    }
    fPoints[3] = fPoints[4] = fPoints[5] = p;
    AppendSegmentPoints(4, &fPoints[1]);
  }
  ShowPoints(1, &p);
}

void k3DNurbsCurDrawManipulator::Track(const KToolEvent& event, bool* handled) {
  // The limit is a squared distance: a move of 2 pixels along one axis gives 4 and is ignored,
  // while 2 by 1 gives 5 and drags.
  if (fClickCount > 0 && SquaredWindowDistance(fLastClick, event.localPoint) > kClickSlop) {
    KVector3D p;
    WindowToWorld(p, event.localPoint);
    DragHandles(p);
  }
  *handled = true;
}

void k3DNurbsCurDrawManipulator::DragHandles(const KVector3D& p) {
  if (fClickCount == 1) {
    fPoints[2] = KVector3D(p.x, p.y, p.z, fPoints[2].w);
    fPoints[0] = Mirrored(fPoints[1], p, fPoints[0]);
    fFeedback->MoveTo(fPoints[0], fPoints[1], fPoints[2]);
  } else {
    fPoints[5] = KVector3D(p.x, p.y, p.z, fPoints[5].w);
    fPoints[3] = Mirrored(fPoints[4], p, fPoints[3]);
    // Only the mirrored handle at index 3 belongs to this segment; the pulled one at index 5
    // shapes the next segment, once a click has shifted it to index 2.
    UpdateSegmentPoints(4, &fPoints[1]);
    fFeedback->MoveTo(fPoints[3], fPoints[4], fPoints[5]);
  }
  ShowFeedback(CurveFeedback::kObjectCount, fFeedback->Objects());
}

bool k3DNurbsCurDrawManipulator::Deactivate(WView* view) {
  if (fClickCount < 2 && fModel != nullptr) {
    auto* view3D = dynamic_cast<K3DView*>(view != nullptr ? view : fDrawView);
    auto* scene =
        view3D != nullptr ? dynamic_cast<VCSceneManager*>(view3D->GetSceneManager()) : nullptr;
    if (scene != nullptr) {
      // The model leaves the selection before it is deleted, so the selection is not left with an
      // entry for it.
      scene->GetSelection()->Remove(fModel);
      scene->DeleteModel(fModel);
    }
  }
  fModel = nullptr;
  return true;
}
