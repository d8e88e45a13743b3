// DBoundingBoxCalc and DBoundingSphereCalc: the extent of a display group (or
// of one geometry) through a bounding pass of the submit loop. The pass hook
// of the viewer is not run, so view adorners submit nothing into it: the
// bounds are those of the group in its own world coordinates. The result
// record is the caller's and is filled at the end of the last pass; a failed
// start of the pass shows only as an empty result, so callers test isEmpty.
#pragma once

#include "framework/DSubmitLoop.h"

class DDisplayGroup;
class DGeometryObject;

class DBoundingBoxCalc : public DSubmitLoop {
public:
    DBoundingBoxCalc(TQ3BoundingBox* result, TQ3ComputeBounds mode);

    void CalcGroup(DDisplayGroup* group, DExtViewer* viewer);
    // Bounds the geometry, unless a group was set before: a group takes
    // precedence.
    void CalcGeometry(DGeometryObject* geometry, DExtViewer* viewer);

    void PassHook() override {}
    void StartPass() override;
    TQ3ViewStatus EndPass() override;
    void SubmitPass() override;

private:
    TQ3BoundingBox* fResult;
    TQ3ComputeBounds fMode;
    DDisplayGroup* fGroup = nullptr;
    DGeometryObject* fGeometry = nullptr;
};

class DBoundingSphereCalc : public DSubmitLoop {
public:
    DBoundingSphereCalc(TQ3BoundingSphere* result, TQ3ComputeBounds mode);

    void CalcGroup(DDisplayGroup* group, DExtViewer* viewer);

    void PassHook() override {}
    void StartPass() override;
    TQ3ViewStatus EndPass() override;
    void SubmitPass() override;

private:
    TQ3BoundingSphere* fResult;
    TQ3ComputeBounds fMode;
    DDisplayGroup* fGroup = nullptr;
};
