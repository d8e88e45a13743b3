/* co_geometry.cpp - the old API's polygons, meshes, scene list, bounds,
 * groups, instances, composite primitives and implicit surfaces.
 *
 * Old implicit surfaces come with the defaults the old API implied: a
 * whole section starting at a reference point perpendicular to the axis,
 * generator counts, unit parameter bounds for the cone family and facet
 * mode rectangles. */
#include <math.h>
#include <string.h>

#include "co_vars.h"
#include "core/mm_alloc.h"
#include "core/ss_data.h"
#include "core/ss_handle.h"

namespace {

// CV_MODULE_COMPAT takes the bits from 16 up and 1 the low bits, as the shift binds tighter than
// the or. co_composites_start names the pool of CoComposite records with it.
constexpr CtNat32 kCompositePool = CV_MODULE_COMPAT << 16 | 1;

/* Fills the polygon tables from k token-value items: identifier = token
 * code, value = the item's float array; false when k does not fit. */
bool fill_tables(CtInt32 k, const CtInt32 tokens[], CtFloat *arrays[]) {
  CoState *s = co_state;
  // The tables are shared through co_state and are not grown here, so k must fit token_capacity. k
  // = 0 is refused too: a polygon needs at least one item.
  if (!s || k <= 0 || k > s->token_capacity || !tokens || !arrays) return false;
  for (CtInt32 j = 0; j < k; j++) {
    // Old token codes and property identifiers share their numbers, so a cast is the whole
    // translation.
    s->token_props[j] = (CtProp)tokens[j];
    CvDataSetFloatPtr(&s->token_values[j], arrays[j]);
  }
  return true;
}

/* The one position item of a position polygon. */
void fill_position(CtInt32 k, const CtInt32 tokens[], void *values[]) {
  // Nothing is checked here. Both callers test co_state, k and the two arrays first.
  CoState *s = co_state;
  void *position = nullptr;
  // The loop does not stop at a match, so the last position item wins: with CV_PROP_VERT_WORLD at
  // items 0 and 2, values[2] is used. Other tokens are ignored.
  for (CtInt32 j = 0; j < k; j++)
    if (tokens[j] == (CtInt32)CV_PROP_VERT_WORLD) position = values[j];
  // The item goes to slot 0 whatever k was, and the callers pass a count of 1. That is why k is
  // not held against token_capacity on this path.
  s->token_props[0] = CV_PROP_VERT_WORLD;
  CvDataSetGenericPtr(&s->token_values[0], position);
}

// Builds a ring of references in array order, skipping null entries: {A, null, B} gives two nodes.
// A count of zero or less, a null array or an array of nulls gives a null list. The references
// belong to the caller, which has to destroy or hand on the list.
CtPref list_of(CtInt32 count, CtPrim primitives[]) {
  if (count <= 0 || !primitives) return nullptr;
  CtPref list = nullptr;
  for (CtInt32 k = 0; k < count; k++)
    if (primitives[k])
      list = CvPrimitiveReferenceAppend(list, CvPrimitiveReferenceCreate(primitives[k]));
  return list;
}

/* ---- Composite class hooks ---- */

CtStatus composite_create(CtPrim prim, void *data) {
  const CoComposite *c = (const CoComposite *)data;
  // The record holds the low corner and then the high corner, while the property takes low and
  // high per axis: {0, 1, 2, 10, 11, 12} becomes {0, 10, 1, 11, 2, 12}.
  CtFloat b[6] = {(CtFloat)c->bounds[0], (CtFloat)c->bounds[3], (CtFloat)c->bounds[1],
                  (CtFloat)c->bounds[4], (CtFloat)c->bounds[2], (CtFloat)c->bounds[5]};
  CtData d;
  CvDataSetFloatPtr(&d, b);
  return CvPrimitiveSetProperty(prim, CV_PROP_PRIM_BOUNDS, &d);
}

// Ends the life of the record that CvCreateCompositePrimitive allocated. Without co_state there is
// no pool to give it back to, but the user's destroy callback still runs.
CtStatus composite_release(CtPrim, void *data) {
  CoComposite *c = (CoComposite *)data;
  if (!c) return 0;
  // The callback goes first because both its address and its argument are read from the record
  // that the next line gives back.
  if (c->destroy) c->destroy(c->user);
  if (co_state) CvFreeListDeallocate(co_state->composite_pool, c);
  return 0;
}

// Asks the user's callback for the primitives the composite stands for and returns them as a
// reference list. No callback, or a callback that yields no primitives, gives null.
CtPref composite_expand(CtPrim, void *data, CtContents, CtExpand) {
  const CoComposite *c = (const CoComposite *)data;
  if (!c || !c->expand) return nullptr;
  // Both start empty, so a callback that sets neither ends up as a null list rather than a read of
  // stray values.
  CtInt32 n = 0;
  CtPrim *prims = nullptr;
  c->expand(&n, &prims, c->user);
  CtPref list = list_of(n, prims);
  // The list pointer is the last node of a ring and its next is the first. The walk therefore
  // starts at next and stops after handling the list node itself, which also covers a ring of one.
  if (list)
    for (CtGref node = list->next;; node = node->next) {
      CtPrim p = (CtPrim)node->item;
      // The temporary flag is added to the flags already there; setting it alone would lose the
      // primitive's other flags.
      pg_set_flags(p, CvPrimitiveGetFlags(p) | CV_PRIM_FLAG_TEMPORARY);
      if (node == list) break;
    }
  return list;
}

/* ---- Implicit-surface defaults ---- */

void perpendicular_point(CtDouble out[3], const CtDouble p[3], const CtDouble d[3]) {
  // In each branch v has a zero dot product with d, for example 0 * d[0] - d[2] * d[1] + d[1] *
  // d[2] in the first. From the origin, d = (0, 0, 1) gives (0, -1, 0), and d = (1, 0, 0) reaches
  // the last branch and gives (0, -1, 0) as well.
  CtDouble v[3];
  // The tests pick a component large enough to keep v away from zero; d along x alone would make
  // the first two forms vanish. v is not made unit, so d = (0, 0, 2) gives a point 2 away from p,
  // and a zero d gives p itself.
  if (fabs(d[2]) >= 1e-5)
    v[0] = 0, v[1] = -d[2], v[2] = d[1];
  else if (fabs(d[1]) >= 1e-5)
    v[0] = 0, v[1] = d[2], v[2] = -d[1];
  else
    v[0] = d[1], v[1] = -d[0], v[2] = 0;
  for (int k = 0; k < 3; k++) out[k] = p[k] + v[k];
}

// Each count is passed by address, so d is pointed at nu, used, and then pointed at nv. The status
// returned is that of the second property.
CtStatus generator_counts(CtPrim prim, CtNat32 nu, CtNat32 nv) {
  CtData d;
  CvDataSetNat32Ptr(&d, &nu);
  CvPrimitiveSetProperty(prim, CV_PROP_PRIM_NU, &d);
  CvDataSetNat32Ptr(&d, &nv);
  return CvPrimitiveSetProperty(prim, CV_PROP_PRIM_NV, &d);
}

void facet_mode(CtPrim prim) {
  CvPrimitiveSetSurfaceFlags(prim, CV_FACET_MODE_RECTANGLES, CV_FACET_MODE_MASK);
}

// Reads the bounds from co_state without a test, so a creator that comes here must have checked
// co_state beforehand.
void unit_uv_bounds(CtPrim prim) {
  CtData d;
  CvDataSetDoublePtr(&d, co_state->uv_bounds);
  CvPrimitiveSetProperty(prim, CV_PROP_PRIM_UV_BOUNDS, &d);
}

// The signature shared by the kernel's cone, cylinder, disk and paraboloid section calls, which
// lets axial_defaults and co_section take one as an argument. The sphere and torus calls have
// further limits and are made directly.
typedef CtStatus (*Section)(CtPrim prim, const CtDouble start[3], CtDouble sweep);

/* The defaults of the cone, cylinder and paraboloid: a whole section from
 * the point perpendicular to the unit axis at p1, unit parameter bounds,
 * 8 x 2 generators. */
CtPrim axial_defaults(CtPrim prim, const CtDouble p1[3], const CtDouble p2[3], Section section) {
  // The creators pass the kernel's result straight in, so a failed creation arrives here as null
  // and is passed back as null.
  if (!prim) return nullptr;
  CtDouble axis[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const CtDouble len = sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // When p1 and p2 coincide the length is 0. The guard avoids a division by zero, the axis stays
  // zero and the reference becomes p1. Otherwise p1 = (0, 0, 0) and p2 = (0, 0, 4) give the axis
  // (0, 0, 1) and the reference (0, -1, 0).
  if (len > 0)
    for (CtDouble &a : axis) a /= len;
  CtDouble reference[3];
  perpendicular_point(reference, p1, axis);
  section(prim, reference, 360.0);
  unit_uv_bounds(prim);
  generator_counts(prim, 8, 2);
  facet_mode(prim);
  return prim;
}

void doubles3(CtDouble out[3], const CtFloat in[3]) { co_doubles(out, in, 3); }

} // namespace

// Has to succeed before a composite can be created, as CvCreateCompositePrimitive draws on both
// the pool and the class. On failure whatever was made stays in s, and co_composites_stop then
// destroys the pool if there is one.
CtStatus co_composites_start(CoState *s) {
  s->composite_pool = CvFreeListCreate(kCompositePool, sizeof(CoComposite));
  s->composite_class = pg_procclass_create();
  if (!s->composite_pool || !s->composite_class) return CV_STATUS_FAILED_MEMORY;
  // The cast to CtFunction hides the hook's signature from the compiler, so a change to a hook's
  // parameters will not be caught here. The data argument the hooks receive is the CoComposite
  // given to pg_prim_create_procedural.
  pg_procclass_set(s->composite_class, PG_PROC_HOOK_CREATE, (CtFunction)composite_create);
  pg_procclass_set(s->composite_class, PG_PROC_HOOK_RELEASE, (CtFunction)composite_release);
  pg_procclass_set(s->composite_class, PG_PROC_HOOK_EXPAND, (CtFunction)composite_expand);
  return 0;
}

// Clearing the pointer makes a second call do nothing, and a call after a failed start is fine
// because the pool is tested first.
void co_composites_stop(CoState *s) {
  if (s->composite_pool) CvFreeListDestroy(s->composite_pool);
  s->composite_pool = nullptr;
}

/* ---- Polygons and meshes ---- */

CtPrim CvCreatePolygon(CtInt32 n, CtInt32 k, const CtInt32 tokens[], CtFloat *arrays[]) {
  // fill_tables also tests co_state, so the tables can be read below without a further check.
  if (n <= 0 || !fill_tables(k, tokens, arrays)) return nullptr;
  return CvPrimitiveCreatePolygon((CtNat32)n, (CtNat32)k, co_state->token_props,
                                  co_state->token_values);
}

// The counts and indices are reinterpreted as CtNat32, not converted or copied, so their entries
// must not be negative. The tables are filled last in the test, after the cheaper arguments have
// passed.
CtPrim CvCreatePolygonPointMesh(CtInt32 polygons, const CtInt32 counts[], const CtInt32 indices[],
                                CtInt32 k, const CtInt32 tokens[], CtFloat *arrays[]) {
  if (polygons <= 0 || !counts || !indices || !fill_tables(k, tokens, arrays)) return nullptr;
  return CvPrimitiveCreateMesh((CtNat32)polygons, nullptr, (CtNat32 *)counts, (CtNat32 *)indices,
                               (CtNat32)k, co_state->token_props, co_state->token_values);
}

// Makes a polygon from positions alone. The tests are all here because fill_position has none, and
// the count of 1 matches the single slot it fills, however many items the caller listed.
CtPrim CvCreatePositionPolygon(CtInt32 n, CtInt32 k, const CtInt32 tokens[], void *values[]) {
  if (!co_state || n <= 0 || k <= 0 || !tokens || !values) return nullptr;
  fill_position(k, tokens, values);
  return CvPrimitiveCreatePolygon((CtNat32)n, 1, co_state->token_props, co_state->token_values);
}

// The mesh form of CvCreatePositionPolygon: again one attribute item is passed on, and items other
// than the position are dropped.
CtPrim CvCreatePositionPolygonMesh(CtInt32 polygons, const CtInt32 counts[],
                                   const CtInt32 indices[], CtInt32 k, const CtInt32 tokens[],
                                   void *values[]) {
  if (!co_state || polygons <= 0 || !counts || !indices || k <= 0 || !tokens || !values)
    return nullptr;
  fill_position(k, tokens, values);
  return CvPrimitiveCreateMesh((CtNat32)polygons, nullptr, (CtNat32 *)counts, (CtNat32 *)indices, 1,
                               co_state->token_props, co_state->token_values);
}

/* Takes prim out of the member list of every group and instance the layer
 * made (a group may itself be a member of another), and out of the list
 * of those collections when it is one. */
static void co_forget_member(CoState *s, CtPrim prim) {
  // prim leaves the collection list before the walk, so a group that is being deleted is not
  // itself visited. If it was the last collection, there is nothing left to search.
  s->collections = co_ring_drop(s->collections, prim);
  if (!s->collections) return;
  // s->collections is the last node of its ring, so the walk runs from next up to and including
  // it.
  for (CtPref node = s->collections->next;; node = node->next) {
    CtPrim collection = (CtPrim)node->item;
    CtData d;
    CvDataSetNull(&d);
    if (CvPrimitiveGetProperty(collection, CV_PROP_PRIM_PREFS, &d) == 0 && d.value.ptr) {
      // The property answers with the address of the list pointer, not with the list, hence the
      // extra dereference.
      CtPref members = *(CtPref *)d.value.ptr;
      CtPref kept = co_ring_drop(members, prim);
      if (kept != members) {
        // Setting follows the same convention as reading: the value is the address of the list
        // pointer, so &kept and not kept.
        CvDataSetGenericPtr(&d, &kept);
        CvPrimitiveSetProperty(collection, CV_PROP_PRIM_PREFS, &d);
        CvPrimitiveResetProperty(collection, CV_PROP_PRIM_NPREFS);
      }
    }
    if (node == s->collections) break;
  }
}

/* A deleted primitive leaves every list of this layer that held it: the
 * scene list and the members of its groups and instances, which would
 * otherwise render from freed memory. */
CtStatus CvDeletePrimitive(CtPrim prim) {
  // The handle is checked before anything reads the primitive's flags.
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvDeletePrimitive")) return s;
  CoState *s = co_state;
  // A protected primitive keeps its place in the lists; CvPrimitiveDestroy is still called for it
  // and its status is what the caller gets.
  if (s && prim && !(CvPrimitiveGetFlags(prim) & CV_PRIM_FLAG_PROTECTED)) {
    if (s->prim_list) {
      // Compared before the drop, because dropping a node can change s->prim_list and the kernel's
      // pointer would then no longer match. The kernel's list is replaced only when it was this
      // layer's, so a list set by another route stays in force.
      const bool current = CvPrimitiveListGet() == s->prim_list;
      s->prim_list = co_ring_drop(s->prim_list, prim);
      if (current) CvPrimitiveListSet(s->prim_list);
    }
    co_forget_member(s, prim);
  }
  return CvPrimitiveDestroy(prim);
}

CtStatus CvSetPrimitiveSidedness(CtPrim prim, CtInt32 two_sided) {
  return CvPrimitiveSetSidedness(prim, two_sided ? CV_TRUE : CV_FALSE);
}

CtStatus CvGetPrimitiveSidedness(CtPrim prim, CtInt32 *two_sided) {
  const CtBoolean b = CvPrimitiveGetSidedness(prim);
  if (two_sided) *two_sided = b ? 1 : 0;
  return 0;
}

/* ---- The scene list and bounds ---- */

CtStatus CvSetPrimitiveList(CtInt32 count, CtPrim primitives[]) {
  CoState *s = co_state;
  if (!s) return CV_STATUS_KERNEL_NOT_STARTED;
  if (s->prim_list) CvPrimitiveReferenceDestroy(s->prim_list, CV_FALSE);
  s->prim_list = list_of(count, primitives);
  s->prim_count = count > 0 ? count : 0;
  // The kernel may still hold the ring destroyed above, so it is given the new list even when that
  // is null.
  return CvPrimitiveListSet(s->prim_list);
}

CtStatus CvGetPrimitiveList(CtInt32 *count, CtPrim **primitives) {
  CoState *s = co_state;
  // Cleared first, so the early returns below leave a count of 0 and a null array.
  if (count) *count = 0;
  if (primitives) *primitives = nullptr;
  if (!s) return CV_STATUS_KERNEL_NOT_STARTED;
  if (!s->prim_list) return 0;
  // The count comes from the ring and not from prim_count: after setting {A, null, B} and deleting
  // A it is 1. The array belongs to the layer and is reused by the next call, so callers should
  // copy what they need and not free it.
  const CtInt32 n = co_ring_items(s->prim_list, &s->prims, &s->prims_capacity);
  if (n < 0) return CV_STATUS_ERROR_MEMORY;
  if (count) *count = n;
  if (primitives) *primitives = s->prims;
  return 0;
}

CtStatus CvSetBounds(CtDouble xmin, CtDouble ymin, CtDouble zmin, CtDouble xmax, CtDouble ymax,
                     CtDouble zmax) {
  // The arguments are a low and a high corner, while CtBounds is filled as low and high per axis:
  // (0, 0, 0, 1, 2, 3) becomes {0, 1, 0, 2, 0, 3}. The initialiser depends on the order of the
  // fields.
  CtBounds b = {(CtFloat)xmin, (CtFloat)xmax, (CtFloat)ymin,
                (CtFloat)ymax, (CtFloat)zmin, (CtFloat)zmax};
  return CvBoundsSet(&b);
}

CtStatus CvGetBounds(CtFloat *xmin, CtFloat *ymin, CtFloat *zmin, CtFloat *xmax, CtFloat *ymax,
                     CtFloat *zmax) {
  // The outputs are written whatever the status, so b starts at zero to give them defined values
  // if the call fails without filling it.
  CtBounds b{};
  CtStatus status = CvBoundsGet(&b);
  if (xmin) *xmin = b.xmin;
  if (ymin) *ymin = b.ymin;
  if (zmin) *zmin = b.zmin;
  if (xmax) *xmax = b.xmax;
  if (ymax) *ymax = b.ymax;
  if (zmax) *zmax = b.zmax;
  return status;
}

/* ---- Groups, instances and composites ---- */

static CtPrim co_collection(CtInt32 count, CtPrim primitives[], CtPrim (*make)(CtPref)) {
  // A collection without a single non-null member is refused with null.
  CtPref list = list_of(count, primitives);
  if (!list) return nullptr;
  CtPrim prim = make(list);
  // The list served as input to make and is released whether or not a primitive came back.
  CvPrimitiveReferenceDestroy(list, CV_FALSE);
  CoState *s = co_state;
  if (prim && s) {
    // Recording the new primitive is what lets co_forget_member find it when a member is deleted.
    // If the record cannot be made, the primitive is destroyed, since an unrecorded collection
    // would keep pointing at deleted members.
    CtPref node = CvPrimitiveReferenceCreate(prim);
    if (!node) {
      CvPrimitiveDestroy(prim);
      return nullptr;
    }
    s->collections = CvPrimitiveReferenceAppend(s->collections, node);
  }
  return prim;
}

CtPrim CvCreateInstance(CtInt32 count, CtPrim primitives[]) {
  return co_collection(count, primitives, CvPrimitiveCreateInstance);
}

CtPrim CvCreateGroup(CtInt32 count, CtPrim primitives[]) {
  return co_collection(count, primitives, CvPrimitiveCreateGroup);
}

// The bounds are the low corner followed by the high corner. Once creation succeeds the record
// belongs to the primitive, and composite_release calls destroy and returns it to the pool.
CtPrim CvCreateCompositePrimitive(const CtDouble bounds[6], void *user, CoCompositeExpand expand,
                                  CoCompositeDestroy destroy) {
  CoState *s = co_state;
  // A non-zero answer from ss_finite_doubles refuses the bounds. The null test has to come first
  // because that call reads six values.
  if (!s || !bounds || ss_finite_doubles("CvCreateCompositePrimitive", bounds, 6)) return nullptr;
  CoComposite *c = (CoComposite *)CvFreeListAllocate(s->composite_pool);
  if (!c) return nullptr;
  // The record is completed before the primitive is created, since composite_create reads the
  // bounds from it.
  memcpy(c->bounds, bounds, sizeof c->bounds);
  c->user = user;
  c->expand = expand;
  c->destroy = destroy;
  CtPrim prim = pg_prim_create_procedural(s->composite_class, c);
  // The record goes back to the pool but destroy is not called, so after a failure user still
  // belongs to the caller.
  if (!prim) CvFreeListDeallocate(s->composite_pool, c);
  return prim;
}

// Reports the call as unsupported and answers "not a composite" with a status of 0, so callers
// must not take the status as a sign that the primitive was examined.
CtStatus CvTestCompositePrimitive(CtPrim, CtInt32 *composite, CtInt32 *count, CtPrim **primitives) {
  co_unsupported("CvTestCompositePrimitive");
  if (composite) *composite = 0;
  if (count) *count = 0;
  if (primitives) *primitives = nullptr;
  return 0;
}

/* ---- Implicit surfaces ---- */

CtPrim CvCreateSphere(const CtFloat centre[3], CtDouble radius) {
  if (!centre || !co_state) return nullptr;
  CtDouble c[3];
  doubles3(c, centre);
  CtPrim prim = CvPrimitiveCreateSphere(c, radius);
  if (!prim) return nullptr;
  // With the z axis the reference falls one unit below the centre in y: the centre (1, 2, 3) gives
  // (1, 1, 3).
  const CtDouble axis[3] = {0, 0, 1};
  CtDouble reference[3];
  perpendicular_point(reference, c, axis);
  // The latitude limits are distances along the axis and not angles, so -radius to radius covers
  // the whole sphere.
  CvPrimitiveSectionSphere(prim, axis, -radius, radius, reference, 360.0);
  generator_counts(prim, 8, 8);
  facet_mode(prim);
  return prim;
}

CtStatus CvSectionSphere(CtPrim sphere, const CtFloat axis[3], CtDouble latitude_min,
                         CtDouble latitude_max, const CtFloat reference[3], CtDouble angle) {
  if (!axis || !reference) return CV_STATUS_ERROR_ARGUMENT;
  CtDouble a[3], r[3];
  doubles3(a, axis);
  doubles3(r, reference);
  return CvPrimitiveSectionSphere(sphere, a, latitude_min, latitude_max, r, angle);
}

CtPrim CvCreateCone(const CtFloat p1[3], const CtFloat p2[3], CtDouble r1, CtDouble r2) {
  if (!p1 || !p2 || !co_state) return nullptr;
  CtDouble a[3], b[3];
  doubles3(a, p1);
  doubles3(b, p2);
  // The end points are used twice, to make the cone and to derive its axis for the default
  // section. co_state was tested above because axial_defaults reads the parameter bounds from it.
  return axial_defaults(CvPrimitiveCreateCone(a, b, r1, r2), a, b, CvPrimitiveSectionCone);
}

CtPrim CvCreateCylinder(const CtFloat p1[3], const CtFloat p2[3], CtDouble radius) {
  if (!p1 || !p2 || !co_state) return nullptr;
  CtDouble a[3], b[3];
  doubles3(a, p1);
  doubles3(b, p2);
  return axial_defaults(CvPrimitiveCreateCylinder(a, b, radius), a, b, CvPrimitiveSectionCylinder);
}

CtPrim CvCreateParaboloid(const CtFloat p1[3], const CtFloat p2[3], CtDouble r1, CtDouble r2) {
  if (!p1 || !p2 || !co_state) return nullptr;
  CtDouble a[3], b[3];
  doubles3(a, p1);
  doubles3(b, p2);
  return axial_defaults(CvPrimitiveCreateParaboloid(a, b, r1, r2), a, b,
                        CvPrimitiveSectionParaboloid);
}

CtPrim CvCreateDisk(const CtFloat centre[3], const CtFloat normal[3], CtDouble radius) {
  if (!centre || !normal || !co_state) return nullptr;
  CtDouble c[3], n[3];
  doubles3(c, centre);
  doubles3(n, normal);
  CtPrim prim = CvPrimitiveCreateDisk(c, n, 0.0, radius);
  if (!prim) return nullptr;
  // The reference's distance from the centre follows the length of the normal: (0, 0, 2) puts it
  // at the centre plus (0, -2, 0).
  CtDouble reference[3];
  perpendicular_point(reference, c, n); /* the normal as given, not made unit */
  CvPrimitiveSectionDisk(prim, reference, 360.0);
  generator_counts(prim, 0, 0);
  facet_mode(prim);
  return prim;
}

CtPrim CvCreateTorus(const CtFloat centre[3], const CtFloat normal[3], CtDouble minor_radius,
                     CtDouble major_radius) {
  if (!centre || !normal || !co_state) return nullptr;
  CtDouble c[3], n[3];
  doubles3(c, centre);
  doubles3(n, normal);
  CtPrim prim = CvPrimitiveCreateTorus(c, n, minor_radius, major_radius);
  if (!prim) return nullptr;
  CtDouble reference[3];
  perpendicular_point(reference, c, n);
  // Whole in both directions: 360 degrees round from the reference, and phi from 0 to 360.
  CvPrimitiveSectionTorus(prim, reference, 360.0, 0.0, 360.0);
  generator_counts(prim, 8, 8);
  facet_mode(prim);
  return prim;
}

// Common body of the four section calls that need just a reference and an angle. The reference is
// the one pointer read here, so it is the one tested; prim goes on to the kernel call as given.
static CtStatus co_section(CtPrim prim, const CtFloat reference[3], CtDouble angle,
                           Section section) {
  if (!reference) return CV_STATUS_ERROR_ARGUMENT;
  CtDouble r[3];
  doubles3(r, reference);
  return section(prim, r, angle);
}

CtStatus CvSectionCone(CtPrim prim, const CtFloat reference[3], CtDouble angle) {
  return co_section(prim, reference, angle, CvPrimitiveSectionCone);
}

CtStatus CvSectionCylinder(CtPrim prim, const CtFloat reference[3], CtDouble angle) {
  return co_section(prim, reference, angle, CvPrimitiveSectionCylinder);
}

CtStatus CvSectionDisk(CtPrim prim, const CtFloat reference[3], CtDouble angle) {
  return co_section(prim, reference, angle, CvPrimitiveSectionDisk);
}

CtStatus CvSectionParaboloid(CtPrim prim, const CtFloat reference[3], CtDouble angle) {
  return co_section(prim, reference, angle, CvPrimitiveSectionParaboloid);
}

// Does not use co_section because the phi limits do not fit the Section signature.
CtStatus CvSectionTorus(CtPrim torus, const CtFloat reference[3], CtDouble angle, CtDouble phi_min,
                        CtDouble phi_max) {
  if (!reference) return CV_STATUS_ERROR_ARGUMENT;
  CtDouble r[3];
  doubles3(r, reference);
  return CvPrimitiveSectionTorus(torus, r, angle, phi_min, phi_max);
}
