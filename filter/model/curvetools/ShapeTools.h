// The shape tools: drag out a polygon (a rectangle at 4 sides), a star or an
// ellipse. k3dNurbsCurPrimManipulator turns the press and the pointer into a
// box in the view's working plane (a square of the smaller side with Shift)
// and on every drag step of more than 3 x 3 pixels asks its subclass to
// build the shape into it; the result is shown at once as one live NURBS
// path model (the preview) of the application's scene. The view's
// subclasses finish the shape on release and call ResetBox.
#pragma once

#include <cstdint>

#include "framework/K3DManipulator.h"
#include "framework/KTool.h"
#include "framework/KVector3D.h"

class VCNurbsCurve;
class VCNURBSCurveModel;

// The sides of the polygon tool and the points of the star tool, one value
// each for the whole program.
struct ShapeToolSettings {
  static inline int32_t polygonSides = 4;
  static inline int32_t starPoints = 5;
};

// The rubber-band box: corner, corner + width xAxis, corner + width xAxis +
// height yAxis, corner + height yAxis (unit axes, world units).
struct PrimBox {
  double width = 0.0;
  double height = 0.0;
  KVector3D corner;
  KVector3D xAxis;
  KVector3D yAxis;
};

class k3dNurbsCurPrimManipulator : public K3DManipulator {
 public:
  explicit k3dNurbsCurPrimManipulator(int32_t cursorId);

  void Track(const KToolEvent& event, bool* handled) override;
  void AdjustCursor(int32_t) override { fCursor.Set(); }
  void MouseDown(const KToolEvent& event) override;
  virtual bool BuildShape(const PrimBox& box) = 0;

  void ResetBox();
  bool UpdateBox(bool constrained);
  void MakePreview();

  const PrimBox& GetBox() const { return fBox; }
  bool IsShapeBuilt() const { return fShapeBuilt; }
  VCNURBSCurveModel* GetPreviewModel() const { return fPreviewModel; }

  // A box must be more than this many pixels wide and high.
  static constexpr int32_t kMinimumBoxPixels = 3;

 protected:
  // Shows `curve` (taken) in the preview; true.
  bool Show(VCNurbsCurve* curve);

  VCNurbsCurve* fCurve = nullptr;
  KCursor fCursor;
  WPoint fStartPoint{};
  WPoint fCurrentPoint{};
  bool fShapeBuilt = false;
  PrimBox fBox;
  VCNURBSCurveModel* fPreviewModel = nullptr;
};

class k3DNurbsCurNGonManipulator : public k3dNurbsCurPrimManipulator {
 public:
  k3DNurbsCurNGonManipulator();
  explicit k3DNurbsCurNGonManipulator(int32_t sides);
  bool BuildShape(const PrimBox& box) override;
};

class k3DNurbsCurStarManipulator : public k3dNurbsCurPrimManipulator {
 public:
  k3DNurbsCurStarManipulator();
  explicit k3DNurbsCurStarManipulator(int32_t points);
  bool BuildShape(const PrimBox& box) override;
};

class k3DNurbsCurOvalManipulator : public k3dNurbsCurPrimManipulator {
 public:
  k3DNurbsCurOvalManipulator();
  bool BuildShape(const PrimBox& box) override;
};

// The start angle of a polygon or star: pi / sides, or -pi/2 for 3 and 5.
double ShapeStartAngle(int32_t sides);
