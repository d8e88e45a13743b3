/* cv_poly.h - the polygon constructors ("cvpoly"): flat arrays of
 * per-vertex values in, a ready-to-render primitive out.
 *
 * Vertex data travel as two parallel arrays of nprops entries: the vertex
 * property ids and one CtData per property whose pointer value addresses a
 * packed array with one element per vertex (each element the property's
 * declared size). CV_PROP_VERT_WORLD must be among them. Consecutive
 * points closer than the point tolerance are merged. Every constructor
 * answers null on any failure and leaves nothing behind. */
#ifndef CV_POLY_H
#define CV_POLY_H

#include "cv_geom.h"

/* The point-merge tolerance (CV_TYPE_FLOAT, default 1e-8). */
#define CV_CONTROL_POLY_POINT_TOL 0x30001u

CV_API CtStatus pi_module_query(CtNat32 code, CtData *answer);

/* One polygon of nverts points in input order. */
CV_API CtPrim CvPrimitiveCreatePolygon(CtNat32 nverts, CtNat32 nprops, CtProp props[],
                                       CtData values[]);
/* One open polyline. */
CV_API CtPrim CvPrimitiveCreatePolyLine(CtNat32 nverts, CtNat32 nprops, CtProp props[],
                                        CtData values[]);
/* nlines open polylines; nverts[i] points of line i, indices[] the vertex
 * index of every point, all lines one after the other. */
CV_API CtPrim CvPrimitiveCreatePolyLineSet(CtNat32 nlines, CtNat32 nverts[], CtNat32 indices[],
                                           CtNat32 nprops, CtProp props[], CtData values[]);
/* A mesh of npolys polygons; nloops[i] loops of polygon i (the first the
 * outline, the others holes bridged into it; null: one loop each);
 * nverts[] points per loop; indices[] the vertex index of every point.
 * These trust the indices: every index must address an element of every
 * value array. */
CV_API CtPrim CvPrimitiveCreateMesh(CtNat32 npolys, CtNat32 nloops[], CtNat32 nverts[],
                                    CtNat32 indices[], CtNat32 nprops, CtProp props[],
                                    CtData values[]);
CV_API CtPrim CvPrimitiveCreateMeshOld(CtNat32 npolys, CtNat32 nverts[], CtNat32 indices[],
                                       CtNat32 nprops, CtProp props[], CtData values[]);
/* As CvPrimitiveCreateMesh with the number of elements of every value
 * array: an index at or beyond nvalues refuses the mesh (null). */
CV_API CtPrim CvPrimitiveCreateMeshCounted(CtNat32 npolys, CtNat32 nloops[], CtNat32 nverts[],
                                           CtNat32 indices[], CtNat32 nvalues, CtNat32 nprops,
                                           CtProp props[], CtData values[]);
/* As CvPrimitiveCreatePolyLineSet with the count of the value arrays. */
CV_API CtPrim CvPrimitiveCreatePolyLineSetCounted(CtNat32 nlines, CtNat32 nverts[],
                                                  CtNat32 indices[], CtNat32 nvalues,
                                                  CtNat32 nprops, CtProp props[],
                                                  CtData values[]);

#endif
