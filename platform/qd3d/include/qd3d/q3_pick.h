/* 3D platform stand-in: picking.
 *
 * A window-point pick is run through a picking pass of a view
 * (Q3View_StartPicking ... Q3View_EndPicking). Window coordinates are
 * pixels of the view's draw context pane, x to the right, y down.
 *
 * Hits: a filled surface (triangle, polygon, general polygon, grid, mesh,
 * box, cone, ellipsoid) is hit where the point lies inside a projected face,
 * front- or back-facing alike; a line, polyline or curve within
 * edgeTolerance pixels; a point or marker location within vertexTolerance
 * pixels. Each geometry gives at most one hit (its nearest). Geometry in an
 * undrawn display group is not picked.
 *
 * Details of a hit: the pick id in force when the geometry was submitted
 * (the innermost pick-id style; 0 without one), the hit path (the group
 * submitted at the top of the pass, and the position in each nested group
 * down to the geometry), the geometry itself, the local-to-world matrix,
 * the hit point in world coordinates and its distance from the eye.
 * With kQ3PickSortNearToFar hit 0 is the nearest.
 */
#ifndef QD3D_Q3_PICK_H
#define QD3D_Q3_PICK_H

#include "q3_types.h"
#include "q3_groups.h"

enum {
    kQ3ObjectTypePick = Q3_FOUR_CHAR('p', 'i', 'c', 'k'),
    kQ3PickTypeWindowPoint = Q3_FOUR_CHAR('p', 'k', 'w', 'p')
};

typedef enum TQ3PickSort {
    kQ3PickSortNone = 0,
    kQ3PickSortNearToFar = 1,
    kQ3PickSortFarToNear = 2
} TQ3PickSort;

enum {
    kQ3PickDetailNone = 0,
    kQ3PickDetailMaskPickID = 1 << 0,
    kQ3PickDetailMaskPath = 1 << 1,
    kQ3PickDetailMaskObject = 1 << 2,
    kQ3PickDetailMaskLocalToWorldMatrix = 1 << 3,
    kQ3PickDetailMaskXYZ = 1 << 4,
    kQ3PickDetailMaskDistance = 1 << 5
};
typedef TQ3Uns32 TQ3PickDetail;

/* numHitsToReturn 0 = all. */
typedef struct TQ3PickData {
    TQ3PickSort sort;
    TQ3PickDetail mask;
    TQ3Uns32 numHitsToReturn;
} TQ3PickData;

typedef struct TQ3WindowPointPickData {
    TQ3PickData data;
    TQ3Point2D point;
    float vertexTolerance;
    float edgeTolerance;
} TQ3WindowPointPickData;

/* positions: depth entries, owned by the caller until Q3HitPath_EmptyData
   (which also releases the root group's reference). */
typedef struct TQ3HitPath {
    TQ3GroupObject rootGroup;
    TQ3Uns32 depth;
    TQ3GroupPosition *positions;
} TQ3HitPath;

Q3_EXTERN_C_BEGIN

TQ3PickObject Q3WindowPointPick_New(const TQ3WindowPointPickData *data);
TQ3Status Q3WindowPointPick_GetData(TQ3PickObject pick, TQ3WindowPointPickData *data);
TQ3Status Q3WindowPointPick_SetData(TQ3PickObject pick, const TQ3WindowPointPickData *data);
TQ3ObjectType Q3Pick_GetType(TQ3PickObject pick);
TQ3Status Q3Pick_GetData(TQ3PickObject pick, TQ3PickData *data);
TQ3Status Q3Pick_SetData(TQ3PickObject pick, const TQ3PickData *data);
TQ3Status Q3Pick_GetNumHits(TQ3PickObject pick, TQ3Uns32 *numberHits);
TQ3Status Q3Pick_EmptyHitList(TQ3PickObject pick);
/* The details the hit carries: the pick's detail mask at the pass. */
TQ3Status Q3Pick_GetPickDetailValidMask(TQ3PickObject pick, TQ3Uns32 index, TQ3PickDetail *pickDetailValidMask);
/* detailData receives: pick id TQ3Uns32; path TQ3HitPath (new copies);
   object a new reference; matrix TQ3Matrix4x4; XYZ TQ3Point3D; distance
   float. Fails for a detail the hit does not carry. */
TQ3Status Q3Pick_GetPickDetailData(TQ3PickObject pick, TQ3Uns32 index, TQ3PickDetail pickDetailValue, void *detailData);
TQ3Status Q3HitPath_EmptyData(TQ3HitPath *hitPath);

Q3_EXTERN_C_END

#endif
