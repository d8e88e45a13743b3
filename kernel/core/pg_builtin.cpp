/* pg_builtin.cpp - the built-in properties of the four entities and their
 * callbacks.
 *
 * Derived properties (counts, bounds, planes, areas, edges) are computed
 * by their create callbacks: an operation that changes geometry resets the
 * property and the create callback fills it on the next read. A primitive
 * or polygon whose contents lack such a property still answers it, through
 * its default callback, from a scratch value of the module state. */
#include <math.h>

#include "pg_internal.h"
#include "ss_handle.h"

/* ---- helpers ---- */

static inline void *pg_prim_addr(CtPrim prim, CtProp p) { return pg_addr(prim, prim->data, p); }

// The value is parked in one slot of the module state and the answer points at that slot, so the
// next pointer answered this way overwrites it. A caller must read the pointer out before it asks
// for another default.
static CtStatus pg_answer_pointer(void *value, CtData *out) {
  pg_state->scratch_pointer = value;
  CvDataSetGenericPtr(out, &pg_state->scratch_pointer);
  return 0;
}

// Counts have a slot of their own, so a count answer does not disturb a pending pointer answer,
// only an earlier count.
static CtStatus pg_answer_count(CtNat32 n, CtData *out) {
  pg_state->scratch_count = n;
  CvDataSetNat32Ptr(out, &pg_state->scratch_count);
  return 0;
}

// The answer points into the shared zero block, which also stands in for the blocks of layouts
// that take no bytes. It is for reading only: a write through it would show up in every such
// block.
static CtStatus pg_answer_zeros_float(CtData *out) {
  CvDataSetFloatPtr(out, (CtFloat *)pg_state->zero_block);
  return 0;
}

/* ---- primitive properties ---- */

static CtStatus pg_p_contents_default(CtPrim prim, CtData *out) {
  // The answer is the address of the field in the primitive's own record, not a scratch slot, so
  // it follows later changes and is not overwritten by other answers.
  CvDataSetGenericPtr(out, &prim->contents);
  return 0;
}
static CtStatus pg_p_flags_default(CtPrim prim, CtData *out) {
  CvDataSetGenericPtr(out, &prim->flags);
  return 0;
}
static CtStatus pg_p_self_create(CtPrim prim) {
  pg_set_ptr(prim, prim->data, CV_PROP_PRIM_ID, prim);
  return 0;
}
// A fresh primitive is its own parent, so the slot is not null after creation.
static CtStatus pg_p_parent_create(CtPrim prim) {
  pg_set_ptr(prim, prim->data, CV_PROP_PRIM_PARENT, prim);
  return 0;
}
static CtStatus pg_p_id_default(CtPrim prim, CtData *out) { return pg_answer_pointer(prim, out); }
// Answers the address of a null pointer with status 0, so a reader such as pg_prim_pointer sees an
// empty list, not a failed read.
static CtStatus pg_p_null_default(CtPrim, CtData *out) { return pg_answer_pointer(nullptr, out); }

/* A primitive's destroy (checked by its caller, or the kernel's own) takes
 * its rings down without a further look at its record. */
static CtStatus pg_p_polys_destroy(CtPrim prim) { return pg_destroy_ring_own(prim, 1); }
// The second argument is the entity number used throughout: 0 primitive, 1 polygon, 2 edge, 3
// vertex. pg_take_over destroys the three rings itself and nulls their slots before it unmakes the
// block, so these callbacks then start from null slots.
static CtStatus pg_p_verts_destroy(CtPrim prim) { return pg_destroy_ring_own(prim, 3); }
static CtStatus pg_p_edges_destroy(CtPrim prim) { return pg_destroy_ring_own(prim, 2); }

// The stored count is a snapshot from the last run of this callback; changing the ring does not
// update it until the property is reset. pg_block_reset passes over a property the layout lacks,
// so the slot written here exists.
static CtStatus pg_p_npolys_create(CtPrim prim) {
  CtNat32 n = pg_ring_count(prim, 1);
  memcpy(pg_prim_addr(prim, CV_PROP_PRIM_NPOLYS), &n, 4);
  return 0;
}
// With no slot to keep the count in, each read walks the ring again. That costs time on large
// primitives but cannot go stale.
static CtStatus pg_p_npolys_default(CtPrim prim, CtData *out) {
  return pg_answer_count(pg_ring_count(prim, 1), out);
}
static CtStatus pg_p_nedges_create(CtPrim prim) {
  CtNat32 n = pg_ring_count(prim, 2);
  memcpy(pg_prim_addr(prim, CV_PROP_PRIM_NEDGES), &n, 4);
  return 0;
}
static CtStatus pg_p_nedges_default(CtPrim prim, CtData *out) {
  return pg_answer_count(pg_ring_count(prim, 2), out);
}
static CtStatus pg_p_nverts_create(CtPrim prim) {
  CtNat32 n = pg_ring_count(prim, 3);
  memcpy(pg_prim_addr(prim, CV_PROP_PRIM_NVERTS), &n, 4);
  return 0;
}
static CtStatus pg_p_nverts_default(CtPrim prim, CtData *out) {
  return pg_answer_count(pg_ring_count(prim, 3), out);
}

static CtStatus pg_p_bounds_create(CtPrim prim) {
  pg_vertex_bounds(prim, (CtFloat *)pg_prim_addr(prim, CV_PROP_PRIM_BOUNDS));
  return 0;
}
// The box is cleared first so that anything pg_vertex_bounds leaves unwritten reads as zero, not
// as part of an earlier primitive's box. All primitives share this scratch box; CvBoundsGet can
// rely on it because it includes each box in the total before it asks for the next.
static CtStatus pg_p_bounds_default(CtPrim prim, CtData *out) {
  memset(pg_state->scratch_bounds, 0, sizeof pg_state->scratch_bounds);
  pg_vertex_bounds(prim, pg_state->scratch_bounds);
  CvDataSetFloatPtr(out, pg_state->scratch_bounds);
  return 0;
}

// An edge ring that already exists is kept, so resetting this property does not rebuild it. To get
// new edges after a change of geometry, the old ring has to be destroyed and the slot nulled
// first.
static CtStatus pg_p_edges_create(CtPrim prim) {
  if (pg_get_ptr(prim, prim->data, CV_PROP_PRIM_EDGES)) return 0;
  CtEdge first = pg_build_edges(prim);
  pg_set_ptr(prim, prim->data, CV_PROP_PRIM_EDGES, first);
  // The flag is raised only when edges came out of the build. If there were none the slot stays
  // null, and the next run tries again.
  if (first) prim->flags |= CV_PRIM_FLAG_EDGES_BUILT;
  return 0;
}

// The list is taken out of the slot before it is destroyed, so the primitive never points at a
// list that is being given back.
static CtStatus pg_p_prefs_destroy(CtPrim prim) {
  CtPref list = (CtPref)pg_get_ptr(prim, prim->data, CV_PROP_PRIM_PREFS);
  pg_set_ptr(prim, prim->data, CV_PROP_PRIM_PREFS, nullptr);
  return CvPrimitiveReferenceDestroy(list, CV_FALSE);
}
// The destination gets a list of its own. Without this callback pg_block_copy would copy the bare
// pointer, and the destroy callbacks of both primitives would give back the same list.
static CtStatus pg_p_prefs_copy(CtPrim source, CtPrim destination) {
  CtPref list = (CtPref)pg_get_ptr(source, source->data, CV_PROP_PRIM_PREFS);
  pg_set_ptr(destination, destination->data, CV_PROP_PRIM_PREFS,
             CvPrimitiveReferenceCopy(list, CV_FALSE));
  return 0;
}
// Shared by the create and default callbacks so that both count the same way; reference lists are
// counted by the same walker as a polygon's vertex ring.
static CtStatus pg_p_nprefs_count(CtPrim prim, CtNat32 *n) {
  CtPref list = (CtPref)pg_get_ptr(prim, prim->data, CV_PROP_PRIM_PREFS);
  *n = pg_vref_count(list);
  return 0;
}
static CtStatus pg_p_nprefs_create(CtPrim prim) {
  CtNat32 n;
  pg_p_nprefs_count(prim, &n);
  memcpy(pg_prim_addr(prim, CV_PROP_PRIM_NPREFS), &n, 4);
  return 0;
}
static CtStatus pg_p_nprefs_default(CtPrim prim, CtData *out) {
  CtNat32 n;
  pg_p_nprefs_count(prim, &n);
  return pg_answer_count(n, out);
}

// Only the class knows how to give its data back, so without a class or a release function the
// data is left alone. The class must still be readable from the block when this runs. The release
// function gets whatever the slot holds, null included: pg_take_over nulls the data slot but not
// the class before it unmakes the block.
static CtStatus pg_p_procdata_destroy(CtPrim prim) {
  PgProcClass *c = (PgProcClass *)pg_get_ptr(prim, prim->data, CV_PROP_PRIM_PROCCLASS);
  void *data = pg_get_ptr(prim, prim->data, CV_PROP_PRIM_PROCDATA);
  if (c && c->release) return c->release(prim, data);
  return 0;
}

static CtStatus pg_p_retained_destroy(CtPrim prim) {
  CtPref list = (CtPref)pg_get_ptr(prim, prim->data, CV_PROP_PRIM_RETAINED);
  pg_set_ptr(prim, prim->data, CV_PROP_PRIM_RETAINED, nullptr);
  return CvPrimitiveReferenceDestroy(list, CV_TRUE);
}
// The retained list stays with the source. A plain pointer copy would leave two primitives
// destroying one list.
static CtStatus pg_p_retained_copy(CtPrim, CtPrim destination) {
  pg_set_ptr(destination, destination->data, CV_PROP_PRIM_RETAINED, nullptr);
  return 0;
}

/* ---- polygon properties ---- */

static CtStatus pg_y_prim_create(CtPrim prim, void *poly) {
  // This back pointer goes stale when a polygon ring changes hands. In pg_take_over the polygons
  // come from a copy whose record has just gone back to the pool, so pg_reset_poly runs this again
  // to name the surviving primitive.
  pg_set_ptr(prim, poly, CV_PROP_POLY_PRIM, prim);
  return 0;
}
static CtStatus pg_y_prim_default(CtPrim prim, void *, CtData *out) {
  return pg_answer_pointer(prim, out);
}
// The slot keeps its old value on purpose of the comparison in pg_y_vrefsclip_destroy: were it
// nulled here and that callback ran afterwards, a clipped ring that is the same ring would look
// separate and be destroyed twice.
static CtStatus pg_y_vrefs_destroy(CtPrim prim, void *poly) {
  CtVref ring = (CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFS);
  return ss_vertex_ref_destroy(ring, nullptr);
}
static CtStatus pg_y_vrefsclip_destroy(CtPrim prim, void *poly) {
  CtVref clip = (CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFSCLIP);
  // The clipped ring may be the polygon's own vertex ring; that one belongs to pg_y_vrefs_destroy
  // and must not be given back here as well.
  if (!clip || clip == (CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFS)) return 0;
  CtInt32 no = pg_offset(prim, CV_PROP_VERT_NEXT);
  if (no >= 0) {
    /* Vertices made by clipping are in no vertex ring: their next is null.
     * They are the polygon's own, as the clipped ring is, whose nodes
     * hold nothing (vc_cull.cpp): both go without the checks a program's
     * handles take. */
    CtVref r = clip;
    // The ring is circular, so the test comes after the step: the first node is handled once and
    // the walk ends on returning to it.
    do {
      CtVert v = (CtVert)r->item;
      // Suppose clipping turns the corners A, B, C into A, P, Q, C. A and C have a next vertex and
      // stay for the primitive's ring to release; P and Q have none and are destroyed here, since
      // nothing else would reach them.
      if (v && !pg_get_ptr_at(v, no)) {
        r->item = nullptr;
        pg_vertex_destroy_own(prim, v);
      }
      r = r->next;
    } while (r != clip);
  }
  pg_set_ptr(prim, poly, CV_PROP_POLY_VREFSCLIP, nullptr);
  return ss_vertex_ref_destroy(clip, nullptr);
}
// The clipped ring and its cut vertices are owned by the source polygon, so the copy starts
// without one.
static CtStatus pg_y_vrefsclip_copy(CtPrim, void *, CtPrim dprim, void *dpoly) {
  pg_set_ptr(dprim, dpoly, CV_PROP_POLY_VREFSCLIP, nullptr);
  return 0;
}
// A new polygon is a ring of one, linked to itself both ways, so code that walks until it is back
// at the start needs no null test.
static CtStatus pg_y_next_create(CtPrim prim, void *poly) {
  pg_set_ptr(prim, poly, CV_PROP_POLY_NEXT, poly);
  return 0;
}
static CtStatus pg_y_prev_create(CtPrim prim, void *poly) {
  pg_set_ptr(prim, poly, CV_PROP_POLY_PREV, poly);
  return 0;
}
// Serves both next and prev: a polygon whose layout has no links reads as a ring of one.
static CtStatus pg_y_self_default(CtPrim, void *poly, CtData *out) {
  return pg_answer_pointer(poly, out);
}
// Counts the unclipped ring. pg_block_make runs the create callbacks on a zeroed block, before any
// vertices are linked, so the count has to be reset once the ring is in place. The same holds for
// the plane, area and angle below.
static CtStatus pg_y_nverts_create(CtPrim prim, void *poly) {
  CtNat32 n = pg_vref_count((CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFS));
  memcpy(pg_addr(prim, poly, CV_PROP_POLY_NVERTS), &n, 4);
  return 0;
}
static CtStatus pg_y_nverts_default(CtPrim prim, void *poly, CtData *out) {
  return pg_answer_count(pg_vref_count((CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFS)), out);
}
static CtStatus pg_y_plane_create(CtPrim prim, void *poly) {
  return pg_plane(prim, (CtPoly)poly, (CtFloat *)pg_addr(prim, poly, CV_PROP_POLY_PLANE));
}
static CtStatus pg_y_plane_default(CtPrim prim, void *poly, CtData *out) {
  /* A "planeptr" slot that names no plane yet is no plane: compute one
   * rather than hand the caller a null to read through. */
  CtFloat *named = (CtFloat *)pg_get_ptr(prim, poly, CV_PROP_POLY_PLANEPTR);
  // A named plane is answered by its own address, so it outlives later plane reads; the computed
  // one below lasts only until the next polygon's plane is computed into the scratch.
  if (named) {
    CvDataSetFloatPtr(out, named);
    return 0;
  }
  memset(pg_state->scratch_plane, 0, sizeof pg_state->scratch_plane);
  pg_plane(prim, (CtPoly)poly, pg_state->scratch_plane);
  CvDataSetFloatPtr(out, pg_state->scratch_plane);
  return 0;
}
static CtStatus pg_y_area_create(CtPrim prim, void *poly) {
  CtFloat a = pg_area(prim, (CtPoly)poly);
  memcpy(pg_addr(prim, poly, CV_PROP_POLY_AREA), &a, 4);
  return 0;
}
// Area, square root of area and angle share one scratch float. Reading the area and then the angle
// by default leaves both answers pointing at the angle, so the first must be copied out before the
// second is asked for.
static CtStatus pg_y_area_default(CtPrim prim, void *poly, CtData *out) {
  pg_state->scratch_float = pg_area(prim, (CtPoly)poly);
  CvDataSetFloatPtr(out, &pg_state->scratch_float);
  return 0;
}
/* The area carries the winding's sign against the plane; the square root
 * is taken of its magnitude so that a reversed polygon gets a size too. */
static CtFloat pg_sqrt_area(CtPrim prim, void *poly) {
  // An area of -9 gives 3; without fabs the root of a negative number would be NaN.
  return (CtFloat)sqrt(fabs((double)pg_area(prim, (CtPoly)poly)));
}
// Works from pg_area and not from the stored area, so it does not matter which of the two
// properties is created or reset first.
static CtStatus pg_y_sqrtarea_create(CtPrim prim, void *poly) {
  CtFloat a = pg_sqrt_area(prim, poly);
  memcpy(pg_addr(prim, poly, CV_PROP_POLY_SQRT_AREA), &a, 4);
  return 0;
}
static CtStatus pg_y_sqrtarea_default(CtPrim prim, void *poly, CtData *out) {
  pg_state->scratch_float = pg_sqrt_area(prim, poly);
  CvDataSetFloatPtr(out, &pg_state->scratch_float);
  return 0;
}
static CtStatus pg_y_angle_create(CtPrim prim, void *poly) {
  CtFloat a = pg_angle(prim, (CtPoly)poly);
  memcpy(pg_addr(prim, poly, CV_PROP_POLY_ANGLE), &a, 4);
  return 0;
}
static CtStatus pg_y_angle_default(CtPrim prim, void *poly, CtData *out) {
  pg_state->scratch_float = pg_angle(prim, (CtPoly)poly);
  CvDataSetFloatPtr(out, &pg_state->scratch_float);
  return 0;
}
static CtStatus pg_y_null_default(CtPrim, void *, CtData *out) {
  return pg_answer_pointer(nullptr, out);
}

/* ---- edge properties ---- */

static CtStatus pg_e_edges_create(CtPrim prim, void *edge) {
  CtInt32 o = pg_offset(prim, CV_PROP_EDGE_EDGES);
  // The property is two pointers side by side, both starting at the edge itself. With 8-byte
  // pointers and an offset of 16, they lie at 16 and 24.
  pg_set_ptr_at(edge, o, edge);
  pg_set_ptr_at(edge, o + (CtInt32)sizeof(void *), edge);
  return 0;
}

/* ---- vertex properties ---- */

static CtStatus pg_v_normal_create(CtPrim prim, void *vert) {
  // Copies three floats of 4 bytes each, so this vertex keeps its normal if the module's default
  // changes later. The default callback below answers the address of the module's normal itself,
  // which must not be written through.
  memcpy(pg_addr(prim, vert, CV_PROP_VERT_NORMAL), pg_state->default_normal, 12);
  return 0;
}
static CtStatus pg_v_normal_default(CtPrim, void *, CtData *out) {
  CvDataSetFloatPtr(out, pg_state->default_normal);
  return 0;
}
static CtStatus pg_v_zeros_default(CtPrim, void *, CtData *out) { return pg_answer_zeros_float(out); }

/* ---- the tables ---- */

#define F(f) ((CtFunction)(f))

// One row describes one property. The index is unique only within its entity: 0x01 is "contents"
// for a primitive and "prim" for a polygon.
typedef struct PgBuiltin {
  int entity;
  const char *name;
  CtNat32 index;
  CtDataType type;
  CtNat32 count;
  CtBoolean mandatory;
  // The cast to CtFunction hides the real signatures, so the compiler will not notice a callback
  // in the wrong column or of the wrong entity. Primitive callbacks take no block argument; those
  // of the other three entities do.
  CtFunction create, destroy, deflt, copy, interp;
} PgBuiltin;

// Only vertex rows name an interpolation, as values are blended between vertices. Pointers and
// flag bits cannot be blended and are copied, and normals have a variant of their own. A copy
// callback appears where sharing the pointer would let two owners release it: prefs, retained and
// vrefsclip.
static const PgBuiltin pg_builtins[] = {
    /* primitive */
    {0, "contents", 0x01, CV_TYPE_POINTER, 0, 0, nullptr, nullptr, F(pg_p_contents_default), nullptr, nullptr},
    {0, "flags", 0x02, CV_TYPE_BITFIELD, 0, 0, nullptr, nullptr, F(pg_p_flags_default), nullptr, nullptr},
    {0, "id", 0x04, CV_TYPE_POINTER, 1, 0, F(pg_p_self_create), nullptr, F(pg_p_id_default), nullptr, nullptr},
    {0, "next", 0x05, CV_TYPE_POINTER, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "polys", 0x06, CV_TYPE_POINTER, 1, 0, nullptr, F(pg_p_polys_destroy), F(pg_p_null_default), nullptr, nullptr},
    {0, "parent", 0x07, CV_TYPE_POINTER, 1, 0, F(pg_p_parent_create), nullptr, nullptr, nullptr, nullptr},
    {0, "npolys", 0x09, CV_TYPE_NAT32, 1, 0, F(pg_p_npolys_create), nullptr, F(pg_p_npolys_default), nullptr, nullptr},
    {0, "verts", 0x0A, CV_TYPE_POINTER, 1, 0, nullptr, F(pg_p_verts_destroy), nullptr, nullptr, nullptr},
    {0, "bounds", 0x0B, CV_TYPE_FLOAT, 6, 0, F(pg_p_bounds_create), nullptr, F(pg_p_bounds_default), nullptr, nullptr},
    {0, "edges", 0x0C, CV_TYPE_POINTER, 1, 0, F(pg_p_edges_create), F(pg_p_edges_destroy), F(pg_p_null_default), nullptr, nullptr},
    {0, "nverts", 0x0D, CV_TYPE_NAT32, 1, 0, F(pg_p_nverts_create), nullptr, F(pg_p_nverts_default), nullptr, nullptr},
    {0, "nedges", 0x0E, CV_TYPE_NAT32, 1, 0, F(pg_p_nedges_create), nullptr, F(pg_p_nedges_default), nullptr, nullptr},
    {0, "prefs", 0x24, CV_TYPE_POINTER, 1, 0, nullptr, F(pg_p_prefs_destroy), F(pg_p_null_default), F(pg_p_prefs_copy), nullptr},
    {0, "nprefs", 0x25, CV_TYPE_NAT32, 1, 0, F(pg_p_nprefs_create), nullptr, F(pg_p_nprefs_default), nullptr, nullptr},
    {0, "procclass", 0x27, CV_TYPE_POINTER, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "procdata", 0x28, CV_TYPE_POINTER, 1, 0, nullptr, F(pg_p_procdata_destroy), nullptr, nullptr, nullptr},
    {0, "retained", 0x29, CV_TYPE_POINTER, 1, 0, nullptr, F(pg_p_retained_destroy), nullptr, F(pg_p_retained_copy), nullptr},
    /* polygon */
    {1, "prim", 0x01, CV_TYPE_POINTER, 1, 0, F(pg_y_prim_create), nullptr, F(pg_y_prim_default), nullptr, nullptr},
    {1, "vrefs", 0x02, CV_TYPE_POINTER, 1, 1, nullptr, F(pg_y_vrefs_destroy), nullptr, nullptr, nullptr},
    {1, "vrefsclip", 0x03, CV_TYPE_POINTER, 1, 0, nullptr, F(pg_y_vrefsclip_destroy), nullptr, F(pg_y_vrefsclip_copy), nullptr},
    {1, "next", 0x04, CV_TYPE_POINTER, 1, 0, F(pg_y_next_create), nullptr, F(pg_y_self_default), nullptr, nullptr},
    {1, "nverts", 0x05, CV_TYPE_NAT32, 1, 0, F(pg_y_nverts_create), nullptr, F(pg_y_nverts_default), nullptr, nullptr},
    {1, "plane", 0x06, CV_TYPE_FLOAT, 4, 0, F(pg_y_plane_create), nullptr, F(pg_y_plane_default), nullptr, nullptr},
    {1, "planeptr", 0x07, CV_TYPE_FLOAT_PTR, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {1, "prev", 0x08, CV_TYPE_POINTER, 1, 0, F(pg_y_prev_create), nullptr, F(pg_y_self_default), nullptr, nullptr},
    {1, "area", 0x09, CV_TYPE_FLOAT, 1, 0, F(pg_y_area_create), nullptr, F(pg_y_area_default), nullptr, nullptr},
    {1, "centre", 0x0A, CV_TYPE_FLOAT, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {1, "flags", 0x0B, CV_TYPE_BITFIELD, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {1, "edges", 0x11, CV_TYPE_POINTER, 1, 0, nullptr, nullptr, F(pg_y_null_default), nullptr, nullptr},
    {1, "sqrtarea", 0x15, CV_TYPE_FLOAT, 1, 0, F(pg_y_sqrtarea_create), nullptr, F(pg_y_sqrtarea_default), nullptr, nullptr},
    {1, "angle", 0x16, CV_TYPE_FLOAT, 1, 0, F(pg_y_angle_create), nullptr, F(pg_y_angle_default), nullptr, nullptr},
    /* edge */
    {2, "next", 0x01, CV_TYPE_POINTER, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, "flags", 0x02, CV_TYPE_BITFIELD, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, "vrefs", 0x03, CV_TYPE_POINTER, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, "polys", 0x04, CV_TYPE_POINTER, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, "length", 0x05, CV_TYPE_FLOAT, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, "centre", 0x06, CV_TYPE_FLOAT, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, "edges", 0x07, CV_TYPE_POINTER, 2, 0, F(pg_e_edges_create), nullptr, nullptr, nullptr, nullptr},
    {2, "vrefsclip", 0x08, CV_TYPE_POINTER, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr},
    /* vertex */
    {3, "world", 0x01, CV_TYPE_FLOAT, 3, 1, nullptr, nullptr, nullptr, nullptr, F(pg_interp_linear)},
    {3, "next", 0x02, CV_TYPE_POINTER, 1, 1, nullptr, nullptr, nullptr, nullptr, nullptr},
    {3, "screen", 0x03, CV_TYPE_FLOAT, 4, 0, nullptr, nullptr, F(pg_v_zeros_default), nullptr, F(pg_interp_linear)},
    {3, "colour", 0x04, CV_TYPE_FLOAT, 3, 0, nullptr, nullptr, F(pg_v_zeros_default), nullptr, F(pg_interp_linear)},
    {3, "covert", 0x05, CV_TYPE_POINTER, 1, 0, nullptr, nullptr, nullptr, nullptr, F(pg_interp_copy)},
    {3, "normal", 0x06, CV_TYPE_FLOAT, 3, 0, F(pg_v_normal_create), nullptr, F(pg_v_normal_default), nullptr, F(pg_interp_normalise)},
    {3, "parametriccoords", 0x07, CV_TYPE_FLOAT, 2, 0, nullptr, nullptr, nullptr, nullptr, F(pg_interp_linear)},
    {3, "parametricchange", 0x08, CV_TYPE_FLOAT, 2, 0, nullptr, nullptr, nullptr, nullptr, F(pg_interp_linear)},
    {3, "parametricderivs", 0x09, CV_TYPE_FLOAT, 6, 0, nullptr, nullptr, nullptr, nullptr, F(pg_interp_linear)},
    {3, "texcoords", 0x0A, CV_TYPE_FLOAT, 2, 0, nullptr, nullptr, nullptr, nullptr, F(pg_interp_linear)},
    {3, "transparency", 0x0B, CV_TYPE_FLOAT, 3, 0, nullptr, nullptr, nullptr, nullptr, F(pg_interp_linear)},
    {3, "flags", 0x0C, CV_TYPE_BITFIELD, 1, 0, nullptr, nullptr, nullptr, nullptr, F(pg_interp_copy)},
};

// Stops at the first row that cannot be declared and reports it as lack of memory. Rows declared
// before it are not undone here.
CtStatus pg_builtin_declare(void) {
  for (const PgBuiltin &b : pg_builtins)
    if (!pg_declare_builtin(b.entity, b.name, b.index, b.type, b.count, b.mandatory, b.create,
                            b.destroy, b.deflt, b.copy, b.interp))
      return CV_STATUS_WARNING_MEMORY;
  return 0;
}
