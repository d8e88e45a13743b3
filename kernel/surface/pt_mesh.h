/* pt_mesh.h - control-mesh analysis and break filtering: what the patch
 * constructors tell faceting about a new patch primitive (box, planarity,
 * closure, straight rows and columns, collapsed edges, creases).
 *
 * Meshes are nu x nv points, u fastest, 4 homogeneous doubles a point when
 * rational (used through (x, y, z) / w), else 3. A point whose weight is
 * below 1e-10 in size fails every test it takes part in. */
#ifndef PT_MESH_H
#define PT_MESH_H

#include "pt_vars.h"

/* The box (xmin, xmax, ymin, ymax, zmin, zmax) of the points; when the
 * weights change sign it is made symmetric about the origin. False, with
 * the box untouched, when no point has a weight of 1e-10 or more, when a
 * coordinate or weight is NaN or infinite, or when a point lies beyond
 * float range. */
/* Whether count homogeneous points of stride doubles (the weight last) have
 * weights of one sign and at least 1e-10 in size: a curve or surface made
 * of them is then a weighted average of the projected points, finite and
 * inside their box. A weight near zero puts its point at infinity, and
 * weights of both signs let the weighted sum pass through zero between
 * points. */
bool pt_weights_one_signed(size_t count, size_t stride, const CtDouble points[]);
bool pt_mesh_box(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[],
                 CtFloat box[6]);
/* The box of a bi-cubic patch under its bases: that of its points in
 * Bezier form, which hold the surface. False when the points cannot be
 * read or have no box. */
bool pt_bicubic_box(const PtBiCubicPatch *patch, CtFloat box[6]);
/* The same through one pointer a point. */
bool pt_mesh_box_shared(CtBoolean rational, CtNat32 nu, CtNat32 nv, CtDouble *const points[],
                        CtFloat box[6]);

bool pt_points_equal(const CtDouble a[3], const CtDouble b[3], CtDouble e);
bool pt_hpoints_equal(const CtDouble a[4], const CtDouble b[4], CtDouble e);
/* Newell's plane (a, b, c, d), (a, b, c) unit, of four corners. */
bool pt_quad_plane(const CtDouble corners[4][3], CtDouble plane[4]);
bool pt_mesh_planar(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]);
bool pt_collinear(const CtDouble p[3], const CtDouble q[3], const CtDouble n[3]);
bool pt_mesh_rows_straight(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]);
bool pt_mesh_columns_straight(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]);
bool pt_mesh_closed_u(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]);
bool pt_mesh_closed_v(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]);
/* The singularity bits (CV_SURF_FLAG_*_SINGULARITY) of the collapsed
 * boundary rows and columns. */
CtSurfFlag pt_mesh_degenerate_edges(CtBoolean rational, CtNat32 nu, CtNat32 nv,
                                    const CtDouble points[]);
/* Planar, closed (when the mask asks) or straight, and collapsed edges
 * (when the mask has any of the bits 15), written under mask. */
CtStatus pt_set_mesh_flags(CtPrim prim, CtBoolean rational, CtNat32 nu, CtNat32 nv,
                           const CtDouble points[], CtSurfFlag mask);

/* Candidate breaks of a patch and what filtering them needs. */
typedef struct PtBreaks {
  /* Holder rule: the kernel's own (one call). */
  CtPrim prim;
  const PtPatch *patch;
  const PtPatchOps *ops;
  CtDouble range[4]; /* umin, umax, vmin, vmax */
  CtNat32 nu;
  CtDouble *u; /* owned: the primitive takes it, or it is freed */
  CtNat32 nv;
  CtDouble *v;
} PtBreaks;

/* Keeps the candidates where the surface normal turns and writes them as
 * the primitive's discontinuities; the lists are taken or freed. */
void pt_set_breaks(PtBreaks *b);
/* The sub-patch borders of a mesh as candidates; false, after destroying
 * the primitive, when out of memory. */
bool pt_mesh_breaks(CtPrim prim, const PtMesh *mesh, const CtDouble range[4]);
/* Keeps (in order, at the front) the candidates where the normal turns. */
void pt_surface_breaks(const PtPatch *patch, const PtPatchOps *ops, const CtDouble range[4],
                       CtNat32 *nu, CtDouble u[], CtNat32 *nv, CtDouble v[]);
/* The same along a 2-D curve, by its tangent. */
void pt_curve_breaks(CtPointer curve, const PtCurveOps *ops, CtDouble t0, CtDouble t1,
                     CtNat32 *count, CtDouble list[]);

#endif
