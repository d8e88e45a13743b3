// The main view's tool table (KestrelTools.h). Tools 13 to 20 are the path
// tools (ViewPathTools.h), the curve tools bound to the view's path.
#include "app/scene/KestrelTools.h"
#include "app/scene/VKestrelView.h"
#include "app/scene/VTextManipulators.h"
#include "app/scene/ViewPathTools.h"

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
    SetToolAt(kToolDragPoint, ToolOf(new VNurbsCurDragManipulator()));
    SetToolAt(kToolDragHandle, ToolOf(new VNurbsCurHandleManipulator()));
    SetToolAt(kToolDrawPath, ToolOf(new VNurbsCurDrawManipulator()));
    SetToolAt(kToolEllipsePath, ToolOf(new VNurbsCurOvalManipulator()));
    SetToolAt(kToolPolygonPath, ToolOf(new VNurbsCurNGonManipulator()));
    SetToolAt(kToolStarPath, ToolOf(new VNurbsCurStarManipulator()));
    SetToolAt(kToolAddPoint, ToolOf(new VNurbsCurAddPtManipulator()));
    SetToolAt(kToolDeletePoint, ToolOf(new VNurbsCurDelPtManipulator()));
}
