// The main view's tool table (KestrelTools.h). Tools 13 to 20 are the curve
// tools of the model, bound to no application model yet; the add-point tool
// (19) has no press of its own until the view binds it to its path, so its
// slot stays empty until then (selecting it leaves the view without a tool).
#include "app/scene/KestrelTools.h"
#include "app/scene/VKestrelView.h"
#include "app/scene/VTextManipulators.h"
#include "model/curvetools/CurveDragTool.h"
#include "model/curvetools/CurveDrawTool.h"
#include "model/curvetools/CurvePointTools.h"
#include "model/curvetools/ShapeTools.h"

namespace {

KTool* ToolOf(KManipulator* manipulator) {
    return new KTool(manipulator, nullptr);
}

} // namespace

void VKestrelView::CreateTools() {
    SetToolAt(kToolOrbit, ToolOf(new KOrbitViewManipulator()));
    SetToolAt(kToolPan, ToolOf(new KPanViewManipulator()));
    SetToolAt(kToolRoll, ToolOf(new KRollViewManipulator()));
    SetToolAt(kToolTruck, ToolOf(new VTruckManipulator()));
    SetToolAt(kToolObjectScale, ToolOf(new K3DScaleManipulator()));
    SetToolAt(kToolObjectRotate, ToolOf(new K3DRotateManipulator()));
    SetToolAt(kToolObjectTruck, ToolOf(new K3DTruckManipulator()));
    SetToolAt(kToolLight, ToolOf(new K3DLightManipulator()));
    SetToolAt(kToolSlideText, ToolOf(new VTranslateManipulator(true)));
    SetToolAt(kToolScaleText, ToolOf(new VScaleManipulator()));
    SetToolAt(kToolDepthText, ToolOf(new VScaleDepthManipulator()));
    SetToolAt(kToolRotateText, ToolOf(new VRotateManipulator()));
    SetToolAt(kToolSelect, ToolOf(new VTranslateManipulator(false)));
    SetToolAt(kToolDragPoint,
              ToolOf(new k3DNurbsCurDragManipulator(kKestrelTools[kToolDragPoint].cursorId)));
    SetToolAt(kToolDragHandle,
              ToolOf(new k3DNurbsCurDragManipulator(kKestrelTools[kToolDragHandle].cursorId)));
    SetToolAt(kToolDrawPath, ToolOf(new k3DNurbsCurDrawManipulator()));
    SetToolAt(kToolEllipsePath, ToolOf(new k3DNurbsCurOvalManipulator()));
    SetToolAt(kToolPolygonPath, ToolOf(new k3DNurbsCurNGonManipulator()));
    SetToolAt(kToolStarPath, ToolOf(new k3DNurbsCurStarManipulator()));
    SetToolAt(kToolDeletePoint, ToolOf(new k3DNurbsCurDelPtManipulator()));
}
