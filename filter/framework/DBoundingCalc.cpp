/*
 * Measures a group or a geometry by submitting it inside a bounding pass. A Calc call stores the
 * target and the viewer and then enters Run, whose passes use the StartPass, SubmitPass and
 * EndPass overrides. The target must therefore be stored before Run is called.
 */
#include "framework/DBoundingCalc.h"

#include "framework/DDisplayGroup.h"
#include "framework/DGeometryObject.h"
#include "framework/DViewerObject.h"

DBoundingBoxCalc::DBoundingBoxCalc(TQ3BoundingBox* result, TQ3ComputeBounds mode)
    : fResult(result), fMode(mode) {}

void DBoundingBoxCalc::CalcGroup(DDisplayGroup* group, DExtViewer* viewer) {
    fGroup = group;
    SetViewer(viewer);
    Run();
}

void DBoundingBoxCalc::CalcGeometry(DGeometryObject* geometry, DExtViewer* viewer) {
    fGeometry = geometry;
    SetViewer(viewer);
    Run();
}

void DBoundingBoxCalc::StartPass() {
    Q3View_StartBoundingBox(View(), fMode);
}

TQ3ViewStatus DBoundingBoxCalc::EndPass() {
    // The returned status tells the loop whether the view needs another traversal; the result
    // counts only when the last one is done.
    return Q3View_EndBoundingBox(View(), fResult);
}

void DBoundingBoxCalc::SubmitPass() {
    if (fGroup != nullptr) {
        fGroup->Submit(View());
    } else {
        DObject::CheckNil(fGeometry);
        // A geometry is submitted through the viewer object rather than the raw view, so that
        // object must exist too.
        DObject::CheckNil(fViewer->GetViewer());
        fGeometry->Submit(*fViewer->GetViewer());
    }
}

DBoundingSphereCalc::DBoundingSphereCalc(TQ3BoundingSphere* result, TQ3ComputeBounds mode)
    : fResult(result), fMode(mode) {}

void DBoundingSphereCalc::CalcGroup(DDisplayGroup* group, DExtViewer* viewer) {
    fGroup = group;
    SetViewer(viewer);
    Run();
}

void DBoundingSphereCalc::StartPass() {
    Q3View_StartBoundingSphere(View(), fMode);
}

TQ3ViewStatus DBoundingSphereCalc::EndPass() {
    return Q3View_EndBoundingSphere(View(), fResult);
}

void DBoundingSphereCalc::SubmitPass() {
    DObject::CheckNil(fGroup);
    fGroup->Submit(View());
}
