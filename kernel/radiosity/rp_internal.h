/* rp_internal.h - what the radiosity solver's files share: property
 * access through cached offsets, and each unit's operations and resets. */
#ifndef RP_INTERNAL_H
#define RP_INTERNAL_H

#include <cstring>
#include <initializer_list>

#include "core/pg_services.h"
#include "rp_vars.h"

/* ---- property access ---- */
template <typename T>
inline T *rp_at(void *block, CtInt32 offset) {
  return reinterpret_cast<T *>(static_cast<unsigned char *>(block) + offset);
}
template <typename T>
inline T rp_ptr(void *block, CtInt32 offset) {
  T v;
  std::memcpy(&v, static_cast<unsigned char *>(block) + offset, sizeof v);
  return v;
}
template <typename T>
inline void rp_set_ptr(void *block, CtInt32 offset, T v) {
  std::memcpy(static_cast<unsigned char *>(block) + offset, &v, sizeof v);
}
inline const RpOffsets &rp_off(void) { return rp_state->offsets; }
inline CtFloat *rp_world(CtVert v) { return rp_at<CtFloat>(v, rp_off().vert_world); }
inline CtFloat *rp_colour(CtVert v) { return rp_at<CtFloat>(v, rp_off().vert_colour); }
inline CtFloat *rp_delta(CtVert v) { return rp_at<CtFloat>(v, rp_off().vert_delta); }
inline CtNat32 *rp_vflags(CtVert v) { return rp_at<CtNat32>(v, rp_off().vert_flags); }
inline RpEdge **rp_vedges(CtVert v) { return rp_at<RpEdge *>(v, rp_off().vert_rad_edge); }
inline CtVert rp_vnext(CtVert v) { return rp_ptr<CtVert>(v, rp_off().vert_next); }
inline RpEdge **rp_edges(CtPoly p) { return rp_at<RpEdge *>(p, rp_off().poly_rad_edges); }
inline CtFloat *rp_area(CtPoly p) { return rp_at<CtFloat>(p, rp_off().poly_area); }
inline CtFloat *rp_aspect(CtPoly p) { return rp_at<CtFloat>(p, rp_off().poly_aspect); }
inline CtFloat *rp_plane(CtPoly p) { return rp_at<CtFloat>(p, rp_off().poly_plane); }
inline RpPatch **rp_patch(CtPoly p) { return rp_at<RpPatch *>(p, rp_off().poly_rad_patch); }
inline CtNat32 *rp_pflags(CtPoly p) { return rp_at<CtNat32>(p, rp_off().poly_flags); }
inline CtPoly rp_pnext(CtPoly p) { return rp_ptr<CtPoly>(p, rp_off().poly_next); }
inline void rp_set_pnext(CtPoly p, CtPoly n) { rp_set_ptr(p, rp_off().poly_next, n); }
inline CtVref rp_vrefs(CtPoly p) { return rp_ptr<CtVref>(p, rp_off().poly_vrefs); }
/* A pointer property of a primitive (null when absent), and its set. */
inline void *rp_prim_ptr(CtPrim prim, CtProp prop) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, prop, &d) || !d.value.ptr) return nullptr;
  return rp_ptr<void *>(d.value.ptr, 0);
}
inline void rp_set_prim_ptr(CtPrim prim, CtProp prop, void *value) {
  CtData d;
  CvDataSetGenericPtr(&d, &value);
  pg_prim_set_property(prim, prop, &d);
}
inline CtVert rp_first_vertex(CtPrim copy) {
  return static_cast<CtVert>(rp_prim_ptr(copy, CV_PROP_PRIM_VERTS));
}
/* The vertex after v in a vertex list from first, open or a ring; null
 * at its end. */
inline CtVert rp_vnext_in(CtVert v, CtVert first) {
  CtVert n = rp_vnext(v);
  return n == first || n == v ? nullptr : n;
}
/* The three vertices of a triangle element, in ring order. */
inline void rp_triangle(CtPoly p, CtVert v[3]) {
  CtVref r = rp_vrefs(p)->next;
  for (int k = 0; k < 3; k++, r = r->next) v[k] = CvVertexReferenceGetVert(r);
}

/* ---- properties and statistics (rp_props.cpp) ---- */
CtStatus rp_props_register(void);
void rp_props_unregister(void);
/* Re-reads the offsets when the copy's contents differs from the last. */
void rp_props_offsets(CtPrim copy);
/* The contents of a solved copy of prim. */
CtContents rp_props_copy_contents(CtPrim prim);
/* Contents plus the nine properties every expanded primitive carries. */
CtContents rp_props_expand_contents(CtContents contents, CtBoolean with_normals);
void rp_stats_report(void);
void rp_props_reset(const char *keyword);

/* ---- scene (rp_scene.cpp) ---- */
CtStatus rp_scene_initialise(void);
void rp_scene_terminate(void);
CtStatus rp_build_scene(void);
RpEntity *rp_entity_create(CtPrim prim);
void rp_scene_bounds(void);
CtStatus rp_check_scene(void);
void rp_scene_reset(const char *keyword);
/* Destroys the solution with its primitives: the destroy's status. */
CtStatus rp_solution_destroy(void);
/* Stores the entity's element ring as its copy's polygon list. */
void rp_store_ring(RpEntity *e);

/* ---- mesh (rp_mesh.cpp, rp_bisect.cpp) ---- */
CtStatus rp_build_elements(void);
void rp_depth_counts(void);
CtStatus rp_mesh_initial(void);
CtStatus rp_refine(RpSource *shooters);
CtNat32 rp_bisect(RpEntity *e, CtPoly element, RpSource *shooters);
/* Splits the entity's largest element (with a visible vertex when asked;
 * the first in ring order of equals) until it holds aim elements, none
 * may be split or a split adds nothing: the elements added. */
CtNat32 rp_split_largest(RpEntity *e, CtNat32 aim, CtBoolean visible_only);
/* Edges and geometry of a new triangle; false when memory runs out. */
CtBoolean rp_triangle_edges(RpEntity *e, CtPoly t);
void rp_triangle_geometry(CtPoly t);
CtBoolean rp_should_split(CtPoly t);
void rp_mesh_reset(const char *keyword);
void rp_free_vertex_edges(CtPrim copy);

/* ---- sources (rp_sources.cpp, rp_samples.cpp) ---- */
CtStatus rp_sources_initialise(void);
void rp_sources_terminate(void);
CtStatus rp_make_sources(void);
void rp_rewind_sources(void);
RpSource *rp_select_shooters(CtExecute code, CtInt32 remaining);
void rp_release_shooters(RpSource *list);
void rp_sources_reset(const char *keyword);
/* Builds the array of every receiver patch: the receiver entities, their
 * meshes and the meshes' patches in list order, from index 1 on, in an
 * array of the patch count and one entries. Out of memory: the
 * out-of-memory flag is set and CV_STATUS_ERROR_MEMORY answered. */
CtStatus rp_patch_array(void);
void rp_patch_array_free(void);
RpSource *rp_source_new(CtNat32 kind);
/* The pattern row for a wanted sample count, and its point count. */
CtNat32 rp_pattern_choose(CtFloat wanted, CtNat32 *count);
/* The barycentric points of a row; null when the row was not built. */
const CtFloat (*rp_pattern(CtNat32 row, CtNat32 *count))[3];
CtStatus rp_patterns_build(void);
void rp_patterns_free(void);

/* ---- shooting (rp_shoot.cpp, rp_formfactor.cpp, rp_visible.cpp) ---- */
CtStatus rp_iterate(CtExecute code);
void rp_gather(RpEntity *e, RpSource *shooters, CtVert v);
CtBoolean rp_visible(const CtFloat from[3], const CtFloat to[3], const CtFloat u[3]);
CtBoolean rp_eye_visible(const CtFloat p[3]);
void rp_view_setup(void);
void rp_visibility_setup(void);
void rp_visibility_teardown(void);
CtBoolean rp_check_interrupt(void);
/* Mesh work between two polls of the interrupt: elements visited, or a
 * sixteenth of a split each. */
#define RP_POLL_WORK (1u << 20)
/* Counts units of mesh work, polling the interrupt every RP_POLL_WORK:
 * whether an interrupt ended the execute. */
CtBoolean rp_poll_work(CtNat32 units);
CtFloat rp_sampled_ff(const RpPatch *patch, const CtFloat p[3], const CtFloat n[3], CtNat32 row);
CtFloat rp_analytic_ff(const RpPatch *patch, const CtFloat p[3], const CtFloat n[4]);
CtFloat rp_shadow_fraction(const RpPatch *patch, const CtFloat p[3], const CtFloat n[3], CtFloat f);
CtFloat rp_reflectivity(CtMaterial material);
void rp_shoot_reset(const char *keyword);

/* ---- solution (rp_solution.cpp) ---- */
/* A patch's unshot power as it shoots: unshot x its owner's average
 * colour, summed over the channels, x its area. */
inline CtFloat rp_patch_unshot(const RpPatch *p) {
  const CtColour &c = p->owner->average;
  return (p->unshot[0] * c.red + p->unshot[1] * c.green + p->unshot[2] * c.blue) * p->area;
}
CtFloat rp_total_unshot(void);
void rp_ambient(void);
void rp_radiance_statistics(void);

/* ---- module (rp_entry.cpp) ---- */
void rp_apply_quality(CtNat32 q, CtBoolean keep_counts);
CtStatus rp_reset(const char *keyword);
/* Raises the out-of-memory flag. */
void rp_memory_failed(void);

#endif
