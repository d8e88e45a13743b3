/*
 * Drags out polygons, stars and ovals inside a box. The press fixes one corner and the depth; each
 * Track step derives the box in world space, has the subclass build a curve for it through
 * BuildShape, and shows that curve through Show and MakePreview. The first curve creates the
 * preview model and later ones replace its curve, so one drag works on a single model. Side and
 * point counts live in ShapeToolSettings and are read afresh at each step.
 */
#include "model/curvetools/ShapeTools.h"

#include <cstdlib>
#include <memory>

#include "app/scene/VKestrelSceneManager.h"
#include "framework/DNURBSCurveObject.h"
#include "framework/DShaderObject.h"
#include "framework/K3DView.h"
#include "model/curves/VCArc.h"
#include "model/curves/VCNgon.h"
#include "model/curves/VCNurbsCurve.h"
#include "model/curves/VCRect.h"
#include "model/curves/VCStar.h"
#include "model/pathedit/VCNURBSCurveModel.h"

namespace {

constexpr float kInnerRadiusFactor = 0.32f;
constexpr float kPi = 3.14159265358979f;

// Goes half of each side along its own axis, so it also holds for a tilted box. Corner (10, 20,
// 0), width 8 along (1, 0, 0) and height 4 along (0, -1, 0) give (14, 18, 0).
KVector3D CentreOf(const PrimBox& box) {
  const float w = static_cast<float>(box.width / 2), h = static_cast<float>(box.height / 2);
  return KVector3D(box.corner.x + w * box.xAxis.x + h * box.yAxis.x,
                   box.corner.y + w * box.xAxis.y + h * box.yAxis.y,
                   box.corner.z + w * box.xAxis.z + h * box.yAxis.z, 1.0f);
}

} // namespace

// The angle is in radians. Three and five start a quarter turn back; other counts start at half
// the angle between neighbouring corners, so 6 gives pi/6, or 30 degrees. The count must not be
// zero.
double ShapeStartAngle(int32_t sides) {
  if (sides == 3 || sides == 5) return -kPi / 2.0f;
  return static_cast<float>(kPi / static_cast<float>(sides));
}

k3dNurbsCurPrimManipulator::k3dNurbsCurPrimManipulator(int32_t cursorId) : fCursor(cursorId) {
  ResetBox();
}

// Only forgets the curve and the preview; neither is deleted. Until this runs, further drags keep
// changing the same preview model.
void k3dNurbsCurPrimManipulator::ResetBox() {
  fCurve = nullptr;
  fShapeBuilt = false;
  fPreviewModel = nullptr;
}

void k3dNurbsCurPrimManipulator::MouseDown(const KToolEvent& event) {
  SetDepthFromCamera();
  fStartPoint = event.localPoint;
}

void k3dNurbsCurPrimManipulator::Track(const KToolEvent& event, bool* handled) {
  fCurrentPoint = event.localPoint;
  const bool constrained = (event.modifiers & kModifierShift) != 0;
  // A box that is still too small leaves the last shape and the built flag as they were.
  if (!UpdateBox(constrained)) return;
  if (BuildShape(fBox)) {
    *handled = true;
    fShapeBuilt = true;
  } else {
    fShapeBuilt = false;
  }
}

// Returns false and leaves fBox untouched unless both sides exceed the minimum, which also rules
// out a box without width or height in the window.
bool k3dNurbsCurPrimManipulator::UpdateBox(bool constrained) {
  const int32_t dh = std::abs(fCurrentPoint.h - fStartPoint.h);
  const int32_t dv = std::abs(fCurrentPoint.v - fStartPoint.v);
  if (!(dh > kMinimumBoxPixels && dv > kMinimumBoxPixels)) return false;
  WPoint far = fCurrentPoint;
  // The longer side is cut to the shorter one, keeping the drag's direction. From h 10, v 10 to h
  // 40, v 25 the sides are 30 and 15, so h becomes 25 and the box 15 by 15 pixels.
  if (constrained) {
    if (dh < dv) {
      far.v = static_cast<int16_t>(fCurrentPoint.v < fStartPoint.v ? fStartPoint.v - dh
                                                                   : fStartPoint.v + dh);
    } else {
      far.h = static_cast<int16_t>(fCurrentPoint.h < fStartPoint.h ? fStartPoint.h - dv
                                                                   : fStartPoint.h + dv);
    }
  }
  // The third corner lies on the start's row and in the far point's column, so the two edges from
  // it run along the window's axes.
  const WPoint middle{fStartPoint.v, far.h};
  KVector3D s, wm, wf;
  WindowToWorld(s, fStartPoint);
  WindowToWorld(wm, middle);
  WindowToWorld(wf, far);
  vector_3d x = wm - s, y = wf - wm;
  fBox.corner = s;
  // The lengths must be read before the vectors are normalized, since afterwards both would be 1.
  fBox.width = x.Length();
  fBox.height = y.Length();
  x.Normalize();
  y.Normalize();
  fBox.xAxis = KVector3D(x.x, x.y, x.z, 0.0f);
  fBox.yAxis = KVector3D(y.x, y.y, y.z, 0.0f);
  return true;
}

// Makes a new display object for the current curve at each step, from its control points, knots
// and degree.
void k3dNurbsCurPrimManipulator::MakePreview() {
  int32_t pointCount = 0, knotCount = 0;
  KVector3D* points = nullptr;
  fCurve->GetControlPointArray(pointCount, points);
  knotCount = fCurve->knots->count;
  auto display = std::make_unique<DNURBSCurveObject>(pointCount, points, knotCount,
                                                     fCurve->knots->values, fCurve->degree);
  if (fPreviewModel == nullptr) {
    auto* view = dynamic_cast<K3DView*>(GetTrackedView());
    auto* scene =
        view != nullptr ? dynamic_cast<VKestrelSceneManager*>(view->GetSceneManager()) : nullptr;
    DObject::CheckNil(scene);
    DNURBSCurveObject* shown = display.release();
    fPreviewModel = scene->NewNurbsCurveModel(shown);
    DObject::CheckNil(fPreviewModel);
    // Done once, when the model is created; later steps swap only the curve and its display
    // object.
    fPreviewModel->AddToGroup(DNullIllumination());
    fPreviewModel->SetCurve(fCurve, shown);
    return;
  }
  fPreviewModel->SetCurve(fCurve, display.release());
}

bool k3dNurbsCurPrimManipulator::Show(VCNurbsCurve* curve) {
  if (curve == nullptr) return false;
  fCurve = curve;
  MakePreview();
  return true;
}

k3DNurbsCurNGonManipulator::k3DNurbsCurNGonManipulator() : k3dNurbsCurPrimManipulator(10008) {
  // The setting is shared, so making this tool overwrites whatever side count was set before.
  ShapeToolSettings::polygonSides = 4;
}

k3DNurbsCurNGonManipulator::k3DNurbsCurNGonManipulator(int32_t sides)
    : k3dNurbsCurPrimManipulator(10008) {
  ShapeToolSettings::polygonSides = sides;
}

bool k3DNurbsCurNGonManipulator::BuildShape(const PrimBox& box) {
  const int32_t sides = ShapeToolSettings::polygonSides;
  const KVector3D centre = CentreOf(box);
  // Four sides are built as a rectangle that takes the full width and height and so fills the box.
  // Other counts take half of each as radii, with the corners on the ellipse inside the box.
  if (sides == 4) {
    VCRect rect;
    if (rect.SetFrame(centre, box.xAxis, box.yAxis) != kCurveOk) return false;
    if (rect.Define(box.width, box.height) != kCurveOk) return false;
    return Show(rect.TakeCurve());
  }
  VCNgon ngon;
  if (ngon.SetFrame(centre, box.xAxis, box.yAxis) != kCurveOk) return false;
  ngon.SetStartAngle(ShapeStartAngle(sides));
  if (ngon.Define(sides, box.width / 2, box.height / 2) != kCurveOk) return false;
  // The curve is taken out of the local shape before that goes out of scope.
  return Show(ngon.TakeCurve());
}

k3DNurbsCurStarManipulator::k3DNurbsCurStarManipulator() : k3dNurbsCurPrimManipulator(10009) {
  ShapeToolSettings::starPoints = 5;
}

k3DNurbsCurStarManipulator::k3DNurbsCurStarManipulator(int32_t points)
    : k3dNurbsCurPrimManipulator(10009) {
  ShapeToolSettings::starPoints = points;
}

// The outer radii are half the box's sides and the inner ones 0.32 of those: a width of 100 gives
// 50 and 16. A failed step returns false, which clears the built flag in Track.
bool k3DNurbsCurStarManipulator::BuildShape(const PrimBox& box) {
  const int32_t points = ShapeToolSettings::starPoints;
  VCStar star;
  if (star.SetFrame(CentreOf(box), box.xAxis, box.yAxis) != kCurveOk) return false;
  star.SetStartAngle(ShapeStartAngle(points));
  const double rx = box.width / 2, ry = box.height / 2;
  if (star.Define(points, rx, ry, kInnerRadiusFactor * rx, kInnerRadiusFactor * ry) != kCurveOk)
    return false;
  return Show(star.TakeCurve());
}

k3DNurbsCurOvalManipulator::k3DNurbsCurOvalManipulator() : k3dNurbsCurPrimManipulator(10010) {}

bool k3DNurbsCurOvalManipulator::BuildShape(const PrimBox& box) {
  VCArc arc;
  // The sweep is given in degrees, unlike the start angles above; 0 to 360 closes the oval, which
  // touches the middle of each side of the box.
  if (arc.Define(box.width / 2, box.height / 2, 0.0, 360.0, CentreOf(box), box.xAxis, box.yAxis) !=
      kCurveOk)
    return false;
  return Show(arc.TakeCurve());
}
