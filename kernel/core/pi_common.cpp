/* pi_common.cpp - what the polygon constructors share: the choice of
 * contents, the caller's value arrays and the duplicate-point test. */
#include <math.h>

#include "mm_alloc.h"
#include "pi_internal.h"

// Chooses the contents for a new polygon primitive and copies the caller's value arrays into its
// vertex blocks. The order is pi_contents_for, then pi_prim_create, which opens a PiValues, then
// the fill calls per vertex, then pi_values_close. Offsets are looked up once, at opening, so they
// hold only for vertices of that primitive's contents. The remembered contents and the merge
// tolerance live in pi_state, which must exist before the first call.
static const CtProp pi_base_props[PI_NKINDS][8] = {
    {CV_PROP_PRIM_VERTS, CV_PROP_PRIM_POLYS, CV_PROP_POLY_PLANE, CV_PROP_POLY_VREFSCLIP,
     CV_PROP_VERT_SCREEN, CV_PROP_POLY_PRIM},
    {CV_PROP_PRIM_VERTS, CV_PROP_PRIM_POLYS, CV_PROP_POLY_PLANE, CV_PROP_POLY_VREFSCLIP,
     CV_PROP_VERT_SCREEN, CV_PROP_POLY_PRIM, CV_PROP_PRIM_BOUNDS, CV_PROP_POLY_NEXT},
    {CV_PROP_PRIM_VERTS, CV_PROP_PRIM_POLYS, CV_PROP_POLY_VREFSCLIP, CV_PROP_VERT_SCREEN},
    {CV_PROP_PRIM_VERTS, CV_PROP_PRIM_POLYS, CV_PROP_POLY_VREFSCLIP, CV_PROP_VERT_SCREEN,
     CV_PROP_PRIM_BOUNDS, CV_PROP_POLY_NEXT},
};
// How many leading entries of each row above are real; the rest of a row is zero fill, so a row
// and its count must change together.
static const CtNat32 pi_base_count[PI_NKINDS] = {6, 8, 4, 6};

CtContents pi_contents_for(int kind, CtNat32 nprops, CtProp props[]) {
  CtContents def = CvContentsGetDefault();
  if (!def) return nullptr;
  if (def != pi_state->cached_default) {
    for (int k = 0; k < PI_NKINDS; k++) {
      pi_state->base[k] = CvContentsUnion(def, pi_base_count[k], (CtProp *)pi_base_props[k]);
      if (!pi_state->base[k]) {
        // Some bases may already be replaced and others not; forgetting the default makes the next
        // call rebuild them all.
        pi_state->cached_default = nullptr;
        return nullptr;
      }
    }
    pi_state->cached_default = def;
    // The remembered contents were a union with an old base, so they must not answer for the new
    // default.
    pi_state->last_contents = nullptr;
  }
  if (pi_state->last_contents && pi_state->last_kind == kind && pi_state->last_n == nprops &&
      !memcmp(pi_state->last_props, props, nprops * sizeof(CtProp)))
    return pi_state->last_contents;
  CtContents c = CvContentsUnion(pi_state->base[kind], nprops, props);
  // last_props has room for 16 ids, so a longer list is worked out anew each time. The memcmp
  // above runs only once the lengths agree and thus stays within the array.
  if (c && nprops <= 16) {
    pi_state->last_kind = kind;
    pi_state->last_n = nprops;
    memcpy(pi_state->last_props, props, nprops * sizeof(CtProp));
    pi_state->last_contents = c;
  }
  return c;
}

// With up to PI_STACK_PROPS properties the pointers lead into v itself, so an open PiValues must
// not be copied by value. On failure it has already closed v.
bool pi_values_open(PiValues *v, CtPrim prim, CtNat32 nprops, CtProp props[], CtData values[]) {
  v->n = nprops;
  if (nprops <= PI_STACK_PROPS) {
    v->size = v->size_s, v->offset = v->offset_s, v->cursor = v->cursor_s;
  } else {
    v->size = (CtNat32 *)mm_alloc(nprops * sizeof(CtNat32));
    v->offset = (CtInt32 *)mm_alloc(nprops * sizeof(CtInt32));
    v->cursor = (const unsigned char **)mm_alloc(nprops * sizeof(void *));
    if (!v->size || !v->offset || !v->cursor) {
      pi_values_close(v);
      return false;
    }
  }
  CtContents c = CvPrimitiveGetContents(prim);
  for (CtNat32 i = 0; i < nprops; i++) {
    CtNat32 size = 0;
    CvPropertyEnquire(props[i], nullptr, nullptr, nullptr, &size);
    v->size[i] = size;
    // Only a vertex property of known size gets an offset; -1 makes both fill functions pass over
    // the entry.
    v->offset[i] = (props[i] >> 8) == 4 && size ? CvContentsFindOffset(c, props[i]) : -1;
    v->cursor[i] = (const unsigned char *)values[i].value.ptr;
    if (!v->cursor[i]) v->offset[i] = -1;
  }
  v->world = CvContentsFindOffset(c, CV_PROP_VERT_WORLD);
  if (v->world < 0) { /* the duplicate-point test needs positions */
    pi_values_close(v);
    return false;
  }
  return true;
}

CtPrim pi_prim_create(CtContents c, CtPrimType type, PiValues *v, CtNat32 nprops, CtProp props[],
                      CtData values[]) {
  CtPrim prim = CvPrimitiveCreate(c, type);
  if (!prim) return nullptr;
  if (!pi_values_open(v, prim, nprops, props, values)) {
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  return prim;
}

void pi_values_close(PiValues *v) {
  // The three arrays are chosen together, so size alone tells whether they came from the heap.
  if (v->size != v->size_s) {
    mm_free(v->size), mm_free(v->offset), mm_free((void *)v->cursor);
  }
  v->size = nullptr, v->offset = nullptr, v->cursor = nullptr;
}

void pi_values_fill(PiValues *v, CtVert vert) {
  unsigned char *b = (unsigned char *)vert;
  for (CtNat32 i = 0; i < v->n; i++) {
    if (v->offset[i] < 0) continue; /* not stored, or no data: no cursor to move */
    memcpy(b + v->offset[i], v->cursor[i], v->size[i]);
    v->cursor[i] += v->size[i];
  }
}

// k counts from the current cursors, which stay put here; after pi_values_fill has moved them,
// element 0 is the next unread one.
void pi_values_fill_at(PiValues *v, CtVert vert, CtNat32 k) {
  unsigned char *b = (unsigned char *)vert;
  for (CtNat32 i = 0; i < v->n; i++)
    if (v->offset[i] >= 0) memcpy(b + v->offset[i], v->cursor[i] + (size_t)k * v->size[i], v->size[i]);
}

bool pi_same_point(const PiValues *v, CtVert a, CtVert b) {
  CtFloat p[3], q[3];
  memcpy(p, (unsigned char *)a + v->world, sizeof p);
  memcpy(q, (unsigned char *)b + v->world, sizeof q);
  double tol = pi_state->tol;
  for (int k = 0; k < 3; k++) {
    double x = p[k], y = q[k];
    // The limit grows with the coordinates: at tol 0.01, 1 and 1.02 match (0.02 < 0.0302), while 0
    // and 0.02 do not (limit 0.0102). The negated test makes a NaN coordinate count as different.
    if (!(fabs(x - y) < tol * (fabs(x) + fabs(y) + 1))) return false;
  }
  return true;
}

/* A check of a vertex property list, kept for callers that want it: the
 * list is non-empty, all vertex properties, with the position among them. */
CtStatus pi_check_vertex_props(CtNat32 nprops, CtProp props[]) {
  if (!nprops || !props) return CV_SEVERITY_ERROR;
  bool world = false;
  for (CtNat32 i = 0; i < nprops; i++) {
    if (((props[i] >> 8) & 7) != 4) return CV_SEVERITY_ERROR;
    if (props[i] == CV_PROP_VERT_WORLD) world = true;
  }
  return world ? 0 : CV_SEVERITY_ERROR;
}
