/* pg_entity.cpp - polygons, edges and vertices: create, destroy, get, set
 * and reset, and the vertex operations that mix vertices (interpolate,
 * assign, increment).
 *
 * The three entities share one implementation indexed by entity (1 poly,
 * 2 edge, 3 vertex). Creation only makes the block; the caller links it
 * into the primitive's ring. */
#include <math.h>

#include "pg_interp.h"
#include "pg_internal.h"
#include "interp/ss_journ.h"
#include "ss_handle.h"

/* The entity calls' primitive: null does nothing; anything else must be a
 * live primitive (484). */
static const CtString pg_entity_callers[4] = {"", "a polygon call", "an edge call",
                                              "a vertex call"};
// True when the handle check answers anything but CV_STATUS_OK. e indexes pg_entity_callers, so it
// has to be 1, 2 or 3; the empty string at 0 only keeps the index equal to the entity number.
static bool pg_entity_refused(CtPrim prim, int e) {
  return ss_handle_check(prim, SS_KIND_PRIM, pg_entity_callers[e]) != CV_STATUS_OK;
}

// Refuses only when three things hold together: there is a primitive, a frame is running, and the
// primitive is held. The public Cv calls that change an existing block ask this before handing
// over to their pg_ counterparts; the getters and the create calls do not ask it.
CtStatus pg_frame_guard(CtPrim prim, CtString who) {
  return prim && ss_frame_running() && ss_handle_held(prim) ? ss_frame_refuse(who) : CV_STATUS_OK;
}

/* The calls below on a primitive that passed the check: what the kernel's
 * own entries (pg_*_own) do without it. */
static void *pg_create_own(CtPrim prim, int e) {
  return prim && pg_state ? pg_block_make(prim, e) : nullptr;
}

// The null tests come before the handle check, so a missing primitive or a module that is not
// running gives null without the check being made.
static void *pg_create(CtPrim prim, int e) {
  if (!prim || !pg_state || pg_entity_refused(prim, e)) return nullptr;
  return pg_create_own(prim, e);
}

// Shaped as a pg_ring_walk callback. The entity number travels in the context pointer itself, cast
// through intptr_t, so context must not be dereferenced here.
static CtStatus pg_destroy_one(CtPrim prim, void *block, void *context) {
  int e = (int)(intptr_t)context;
  return pg_block_unmake(prim, e, pg_layout(prim, e), block);
}

// A null block is a no-op here, whereas pg_destroy_entity takes it to mean the whole ring.
static CtStatus pg_destroy_own(CtPrim prim, int e, void *block) {
  if (!prim || !pg_state || !block) return 0;
  return pg_destroy_one(prim, block, (void *)(intptr_t)e);
}

// Destroys the whole ring of entity e without the handle check. The callback unmakes each block it
// is given, so this relies on pg_ring_walk not needing a block after its callback returns.
CtStatus pg_destroy_ring_own(CtPrim prim, int e) {
  if (!prim || !pg_state) return 0;
  return pg_ring_walk(prim, e, pg_destroy_one, (void *)(intptr_t)e);
}

// A null block widens the call to the whole ring: CvEdgeDestroy(prim, nullptr) destroys all the
// primitive's edges. Code that holds a possibly null block and means "this one or nothing" wants
// the _own path instead.
CtStatus pg_destroy_entity(CtPrim prim, int e, void *block) {
  if (!prim || !pg_state) return 0;
  if (pg_entity_refused(prim, e)) return CV_STATUS_WARNING_ARGUMENT;
  if (block) return pg_destroy_own(prim, e, block);
  return pg_ring_walk(prim, e, pg_destroy_one, (void *)(intptr_t)e);
}

// A reset walk needs two values, which do not fit in the context pointer as the single entity
// number does for destroy. The struct sits on pg_reset's stack, which is enough because the walk
// ends before pg_reset returns.
typedef struct PgResetContext {
  int entity;
  CtProp prop;
} PgResetContext;

static CtStatus pg_reset_one(CtPrim prim, void *block, void *context) {
  PgResetContext *c = (PgResetContext *)context;
  return pg_block_reset(prim, c->entity, block, c->prop);
}

// Without a block this does nothing; resetting a whole ring is left to pg_reset.
static CtStatus pg_reset_own(CtPrim prim, int e, void *block, CtProp p) {
  if (!prim || !block) return 0;
  return pg_block_reset(prim, e, block, p);
}

// With a null block, property p is reset on each block of the ring; otherwise on the one block
// only.
static CtStatus pg_reset(CtPrim prim, int e, void *block, CtProp p) {
  if (!prim) return 0;
  if (pg_entity_refused(prim, e)) return CV_STATUS_WARNING_ARGUMENT;
  if (block) return pg_reset_own(prim, e, block, p);
  PgResetContext c = {e, p};
  return pg_ring_walk(prim, e, pg_reset_one, &c);
}

// A null primitive or block returns 0 and leaves out untouched, so a zero status alone does not
// prove that a value was written.
static CtStatus pg_get_own(CtPrim prim, int e, void *block, CtProp p, CtData *out) {
  if (!prim || !block) return 0;
  return pg_block_get(prim, e, block, p, out);
}

// A null primitive is passed to the handle check too, unlike in pg_create and pg_reset; if the
// check lets it through, pg_get_own's null test ends the call.
static CtStatus pg_get(CtPrim prim, int e, void *block, CtProp p, CtData *out) {
  if (pg_entity_refused(prim, e)) return CV_STATUS_WARNING_ARGUMENT;
  return pg_get_own(prim, e, block, p, out);
}

static CtStatus pg_set_own(CtPrim prim, int e, void *block, CtProp p, CtData *value) {
  if (!prim || !block) return 0;
  // pg_block_set receives the address of this function's own parameter, so a change it makes to
  // the pointer does not reach the caller's variable.
  return pg_block_set(prim, e, &block, p, value);
}

// A null block has no whole-ring meaning for set, as it has for reset and destroy: pg_set_own
// simply returns 0.
static CtStatus pg_set(CtPrim prim, int e, void *block, CtProp p, CtData *value) {
  if (pg_entity_refused(prim, e)) return CV_STATUS_WARNING_ARGUMENT;
  return pg_set_own(prim, e, block, p, value);
}

/* ---- polygons ---- */

SS_JOURNALLED(CtPoly, CvPolygonCreate, (CtPrim prim), prim) { return (CtPoly)pg_create(prim, 1); }
CtStatus CvPolygonDestroy(CtPrim prim, CtPoly poly) {
  if (CtStatus s = pg_frame_guard(prim, "CvPolygonDestroy")) return s;
  return pg_polygon_destroy(prim, poly);
}
CtStatus pg_polygon_destroy(CtPrim prim, CtPoly poly) { return pg_destroy_entity(prim, 1, poly); }
CtStatus CvPolygonGetProperty(CtPrim prim, CtPoly poly, CtProp prop, CtData *out) {
  /* Without a primitive, the polygon's first word names it: "prim" is the
   * lowest-index pointer property and so lies at offset 0 when present. */
  if (!prim && poly) prim = (CtPrim)pg_get_ptr_at(poly, 0);
  // A primitive read from the polygon goes through the same handle check as one the caller passed.
  return pg_get(prim, 1, poly, prop, out);
}
SS_JOURNALLED(CtStatus, CvPolygonSetProperty,
              (CtPrim prim, CtPoly poly, CtProp prop, CtData *value), prim, poly, prop, value) {
  if (CtStatus s = pg_frame_guard(prim, "CvPolygonSetProperty")) return s;
  return pg_polygon_set_property(prim, poly, prop, value);
}
CtStatus pg_polygon_set_property(CtPrim prim, CtPoly poly, CtProp prop, CtData *value) {
  return pg_set(prim, 1, poly, prop, value);
}
// A null poly resets the property on all polygons of the primitive.
CtStatus CvPolygonResetProperty(CtPrim prim, CtPoly poly, CtProp prop) {
  if (CtStatus s = pg_frame_guard(prim, "CvPolygonResetProperty")) return s;
  return pg_polygon_reset_property(prim, poly, prop);
}
CtStatus pg_polygon_reset_property(CtPrim prim, CtPoly poly, CtProp prop) {
  return pg_reset(prim, 1, poly, prop);
}
CtStatus CvPolygonDebug(CtPrim, CtPoly) { return 0; }

/* ---- edges ---- */

SS_JOURNALLED(CtEdge, CvEdgeCreate, (CtPrim prim), prim) { return (CtEdge)pg_create(prim, 2); }
CtStatus CvEdgeDestroy(CtPrim prim, CtEdge edge) {
  if (CtStatus s = pg_frame_guard(prim, "CvEdgeDestroy")) return s;
  return pg_edge_destroy(prim, edge);
}
CtStatus pg_edge_destroy(CtPrim prim, CtEdge edge) { return pg_destroy_entity(prim, 2, edge); }
// There is no fallback here as in CvPolygonGetProperty: a null primitive is not looked up from the
// edge.
CtStatus CvEdgeGetProperty(CtPrim prim, CtEdge edge, CtProp prop, CtData *out) {
  return pg_get(prim, 2, edge, prop, out);
}
SS_JOURNALLED(CtStatus, CvEdgeSetProperty, (CtPrim prim, CtEdge edge, CtProp prop, CtData *value),
              prim, edge, prop, value) {
  if (CtStatus s = pg_frame_guard(prim, "CvEdgeSetProperty")) return s;
  return pg_edge_set_property(prim, edge, prop, value);
}
CtStatus pg_edge_set_property(CtPrim prim, CtEdge edge, CtProp prop, CtData *value) {
  return pg_set(prim, 2, edge, prop, value);
}
CtStatus CvEdgeResetProperty(CtPrim prim, CtEdge edge, CtProp prop) {
  if (CtStatus s = pg_frame_guard(prim, "CvEdgeResetProperty")) return s;
  return pg_edge_reset_property(prim, edge, prop);
}
CtStatus pg_edge_reset_property(CtPrim prim, CtEdge edge, CtProp prop) {
  return pg_reset(prim, 2, edge, prop);
}
CtStatus CvEdgeDebug(CtPrim, CtEdge) { return 0; }

/* ---- vertices ---- */

SS_JOURNALLED(CtVert, CvVertexCreate, (CtPrim prim), prim) { return (CtVert)pg_create(prim, 3); }
CtStatus CvVertexDestroy(CtPrim prim, CtVert vert) {
  if (CtStatus s = pg_frame_guard(prim, "CvVertexDestroy")) return s;
  return pg_vertex_destroy(prim, vert);
}
CtStatus pg_vertex_destroy(CtPrim prim, CtVert vert) { return pg_destroy_entity(prim, 3, vert); }
CtStatus CvVertexGetProperty(CtPrim prim, CtVert vert, CtProp prop, CtData *out) {
  return pg_get(prim, 3, vert, prop, out);
}
SS_JOURNALLED(CtStatus, CvVertexSetProperty, (CtPrim prim, CtVert vert, CtProp prop, CtData *value),
              prim, vert, prop, value) {
  if (CtStatus s = pg_frame_guard(prim, "CvVertexSetProperty")) return s;
  return pg_vertex_set_property(prim, vert, prop, value);
}
CtStatus pg_vertex_set_property(CtPrim prim, CtVert vert, CtProp prop, CtData *value) {
  return pg_set(prim, 3, vert, prop, value);
}
CtStatus CvVertexResetProperty(CtPrim prim, CtVert vert, CtProp prop) {
  if (CtStatus s = pg_frame_guard(prim, "CvVertexResetProperty")) return s;
  return pg_vertex_reset_property(prim, vert, prop);
}
CtStatus pg_vertex_reset_property(CtPrim prim, CtVert vert, CtProp prop) {
  return pg_reset(prim, 3, vert, prop);
}
CtStatus CvVertexDebug(CtPrim, CtVert) { return 0; }

/* ---- the kernel's own primitives ---- */

CtPoly pg_polygon_create_own(CtPrim prim) { return (CtPoly)pg_create_own(prim, 1); }
// Does not recover a null primitive from the polygon as CvPolygonGetProperty does; it returns 0
// with out unchanged.
CtStatus pg_polygon_get_own(CtPrim prim, CtPoly poly, CtProp prop, CtData *out) {
  return pg_get_own(prim, 1, poly, prop, out);
}
CtStatus pg_polygon_set_own(CtPrim prim, CtPoly poly, CtProp prop, CtData *value) {
  return pg_set_own(prim, 1, poly, prop, value);
}
CtStatus pg_polygon_reset_own(CtPrim prim, CtPoly poly, CtProp prop) {
  return pg_reset_own(prim, 1, poly, prop);
}
CtVert pg_vertex_create_own(CtPrim prim) { return (CtVert)pg_create_own(prim, 3); }
// Goes through pg_destroy_own, so a null vert does nothing, while the same null given to
// pg_vertex_destroy would empty the ring.
CtStatus pg_vertex_destroy_own(CtPrim prim, CtVert vert) { return pg_destroy_own(prim, 3, vert); }

// Scales the three floats at a byte offset to unit length: (3, 0, 4) has length 5 and becomes
// (0.6, 0, 0.8). The squares are summed in double, where even the largest float squared does not
// overflow.
static void pg_normalise_at(unsigned char *block, CtNat32 offset) {
  CtFloat v[3];
  memcpy(v, block + offset, sizeof v);
  double len = sqrt((double)v[0] * v[0] + (double)v[1] * v[1] + (double)v[2] * v[2]);
  // A zero vector has no direction; it stays zero instead of being divided into NaNs.
  if (len == 0) return;
  for (int k = 0; k < 3; k++) v[k] = (CtFloat)(v[k] / len);
  memcpy(block + offset, v, sizeof v);
}

/* Linear entries for two vertices, the renderers' common case: each float
 * is (a x wa, stored as a float) + b x wb, stored as a float, exactly as
 * the general loop forms it. Per-float independence also makes an output
 * block that is one of the inputs safe. */
static void pg_interp_linear_two(const PgVertInterp *plan, const unsigned char *a,
                                 const unsigned char *b, double wa, double wb, unsigned char *o) {
  for (CtNat32 r = 0; r < plan->nruns; r++) {
    const CtNat32 off = plan->runs[r].offset, nf = plan->runs[r].nfloats;
    // The floats are read in place through casts, so the blocks and run offsets must be
    // float-aligned; the general loop goes through memcpy instead.
    const CtFloat *xa = (const CtFloat *)(a + off), *xb = (const CtFloat *)(b + off);
    CtFloat *out = (CtFloat *)(o + off);
    for (CtNat32 f = 0; f < nf; f++) {
      // With values 1 and 3 and weights 0.25 and 0.75, acc is 0.25 and the result 2.5. Keeping acc
      // in double would change the rounding, and two-vertex results could then differ in the last
      // bit from pg_interp_linear_n.
      CtFloat acc = (CtFloat)((double)xa[f] * wa);
      out[f] = (CtFloat)((double)acc + (double)xb[f] * wb);
    }
  }
}

// Needs n of at least 1, since vertex 0 is read unconditionally; with n == 1 the result is that
// vertex scaled by its weight. Values 4, 8, 0 with weights 0.5, 0.25, 0.25 accumulate as 2, 4, 4.
static void pg_interp_linear_n(const PgVertInterp *plan, CtNat32 n, CtVert vertices[],
                               const CtFloat weights[], unsigned char *o) {
  for (CtNat32 r = 0; r < plan->nruns; r++) {
    const CtNat32 off = plan->runs[r].offset, nf = plan->runs[r].nfloats;
    for (CtNat32 f = 0; f < nf; f++) {
      const CtNat32 at = off + 4 * f;
      CtFloat x, acc;
      memcpy(&x, (unsigned char *)vertices[0] + at, 4);
      acc = (CtFloat)((double)x * weights[0]);
      for (CtNat32 v = 1; v < n; v++) {
        memcpy(&x, (unsigned char *)vertices[v] + at, 4);
        acc = (CtFloat)((double)acc + (double)x * weights[v]);
      }
      // Written only after this float has been read from all the inputs, so out may be one of
      // them.
      memcpy(o + at, &acc, 4);
    }
  }
}

// Tells how interpolation treats a range of floats in the vertex block. The range must lie wholly
// inside one linear run; one that straddles two runs, or a primitive without a plan, gives
// PG_INTERP_KIND_OTHER.
PgInterpKind pg_vertex_interp_kind(CtPrim prim, CtInt32 offset, CtNat32 nfloats) {
  if (!prim || offset < 0 || !prim->contents || !prim->contents->plan) return PG_INTERP_KIND_OTHER;
  const PgVertInterp *plan = prim->contents->plan;
  // Both bounds are in bytes: offset 16 with 3 floats covers 16 to 28, which fits a run of 8
  // floats starting at 0, as that ends at 32.
  const CtNat32 at = (CtNat32)offset, end = at + 4 * nfloats;
  bool linear = false;
  for (CtNat32 r = 0; r < plan->nruns && !linear; r++)
    linear = plan->runs[r].offset <= at && end <= plan->runs[r].offset + 4 * plan->runs[r].nfloats;
  if (!linear) return PG_INTERP_KIND_OTHER;
  // Counts as normalised when the range starts exactly at a normal's offset.
  for (CtNat32 k = 0; k < plan->nnormal; k++)
    if (plan->normal[k] == at) return PG_INTERP_KIND_NORMALISED;
  return PG_INTERP_KIND_LINEAR;
}

CtStatus CvVertexInterpolate(CtPrim prim, CtContents contents, CtNat32 n, CtVert vertices[],
                             CtFloat weights[], CtVert out) {
  if (CtStatus s = pg_frame_guard(prim, "CvVertexInterpolate")) return s;
  return pg_vertex_interpolate(prim, contents, n, vertices, weights, out);
}

// Fills out in a fixed order: linear blend, custom callbacks, normalising, then copied fields. The
// contents argument is ignored; the plan comes from the primitive's own contents. Weights are used
// as given and are not scaled to sum to 1.
CtStatus pg_vertex_interpolate(CtPrim prim, CtContents, CtNat32 n, CtVert vertices[],
                               CtFloat weights[], CtVert out) {
  if (!prim || !out || n == 0 || !vertices || !weights) return 0;
  const PgVertInterp *plan = prim->contents->plan;
  unsigned char *o = (unsigned char *)out;
  if (n == 2)
    pg_interp_linear_two(plan, (const unsigned char *)vertices[0],
                         (const unsigned char *)vertices[1], weights[0], weights[1], o);
  else
    pg_interp_linear_n(plan, n, vertices, weights, o);
  // The callbacks run after the linear pass, so out already holds blended floats; where out is
  // also an input, they see that input with its linear floats replaced.
  for (CtNat32 k = 0; k < plan->ncustom; k++) plan->custom[k](prim, n, vertices, weights, out);
  // Blending unit vectors shortens them: half of (1, 0, 0) plus half of (0, 1, 0) has length about
  // 0.707, and is brought back to about (0.707, 0.707, 0).
  for (CtNat32 k = 0; k < plan->nnormal; k++) pg_normalise_at(o, plan->normal[k]);
  // These fields are not blended but taken whole from the vertex with the largest weight. The
  // strict comparison lets the lowest index win a tie: weights 0.4, 0.4, 0.2 pick vertex 0.
  if (plan->ncopy) {
    CtNat32 best = 0;
    for (CtNat32 v = 1; v < n; v++)
      if (weights[v] > weights[best]) best = v;
    // For copy entries nfloats goes to memcpy unscaled, so here it is a byte count, unlike in the
    // linear runs, where it is multiplied by 4.
    for (CtNat32 k = 0; k < plan->ncopy; k++)
      memcpy(o + plan->copy[k].offset, (unsigned char *)vertices[best] + plan->copy[k].offset,
             plan->copy[k].nfloats);
  }
  return 0;
}

CtStatus CvVertexAssign(CtPrim prim, CtVert destination, CtVert source) {
  if (CtStatus s = pg_frame_guard(prim, "CvVertexAssign")) return s;
  return pg_vertex_assign(prim, destination, source);
}

// Copies the block byte for byte, so a pointer field ends up naming the same object in both
// vertices. Both blocks must have this primitive's vertex layout, whose block_size sets the
// length.
CtStatus pg_vertex_assign(CtPrim prim, CtVert destination, CtVert source) {
  if (!prim || !destination || !source) return 0;
  memcpy(destination, source, pg_layout(prim, 3)->block_size);
  return 0;
}

// Adds s times source to the linear floats of destination, then normalises its normals. Custom and
// copy entries of the plan are not applied. The guard's status is called refused because s is the
// scale.
CtStatus CvVertexIncrement(CtPrim prim, CtVert destination, CtDouble s, CtVert source) {
  if (CtStatus refused = pg_frame_guard(prim, "CvVertexIncrement")) return refused;
  if (!prim || !destination || !source) return 0;
  PgVertInterp *plan = prim->contents->plan;
  unsigned char *d = (unsigned char *)destination, *src = (unsigned char *)source;
  for (CtNat32 k = 0; k < plan->nlinear; k++)
    for (CtNat32 f = 0; f < plan->linear[k].nfloats; f++) {
      CtNat32 at = plan->linear[k].offset + 4 * f;
      CtFloat a, b;
      memcpy(&a, d + at, 4);
      memcpy(&b, src + at, 4);
      // The sum is formed in double and rounded once: 2 + 0.5 x 4 stores 4.
      a = (CtFloat)(a + s * b);
      memcpy(d + at, &a, 4);
    }
  // Adding to a normal changes its length: (0, 0, 1) plus (1, 0, 0) is brought back to about
  // (0.707, 0, 0.707).
  for (CtNat32 k = 0; k < plan->nnormal; k++) pg_normalise_at(d, plan->normal[k]);
  return 0;
}
