/* fa_edgeseg.h - the records that share a trimmed face's edges between the
 * faces on both sides: an edge's polyline of points on the 3-D curve, and
 * each face edge's list of parameter points along it. They come from four
 * fixed-size pools that the edge-segment unit keeps for the module. */
#ifndef FA_EDGESEG_H
#define FA_EDGESEG_H

#include "fa_vars.h"

/* A point of an edge's shared polyline (pool 0xd0051). */
typedef struct FaPolylinePoint {
  CtDouble t;        /* the edge curve's parameter */
  CtDouble point[3]; /* on the surface, shared by every face of the edge */
  struct FaPolylinePoint *next;
} FaPolylinePoint;

/* An edge's shared polyline (pool 0xd0052), held by the edge. */
typedef struct FaPolyline {
  FaPolylinePoint *first, *last;
} FaPolyline;

/* A face edge's point along the shared polyline (pool 0xd0053). */
typedef struct FaFaceEdgePoint {
  CtDouble uv[2];
  FaPolylinePoint *on;
  CtPointer segment; /* the segment made for it; its data is the surface vertex */
  struct FaFaceEdgePoint *next;
} FaFaceEdgePoint;

/* A face edge's point list (pool 0xd0054), held by the edge link. */
typedef struct FaFaceEdgeList {
  FaFaceEdgePoint *first, *last;
} FaFaceEdgeList;

enum FaEdgePool {
  FA_POOL_POLYLINE_POINT,
  FA_POOL_POLYLINE,
  FA_POOL_FACE_EDGE_POINT,
  FA_POOL_FACE_EDGE_LIST,
  FA_EDGE_POOLS
};

/* Start, purge and stop steps of the edge-segment unit: 0x40000012 when
 * called in the wrong state, 0x40000006 when a pool cannot be made. */
CtStatus fa_edgeseg_initialise(void);
CtStatus fa_edgeseg_purge(void);
CtStatus fa_edgeseg_terminate(void);

/* A zeroed record from pool k; null when memory runs out. */
CtPointer fa_edgeseg_take(enum FaEdgePool k);
void fa_edgeseg_give(enum FaEdgePool k, CtPointer record);

#endif
