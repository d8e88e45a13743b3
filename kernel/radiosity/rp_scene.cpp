/* rp_scene.cpp - the radiosity scene: the expanded scene list, one
 * entity with a solved copy per polygon primitive, the scene box, the
 * scene check, and the solution list with its materials.
 *
 * Every solved copy gets a material of its own, a copy of its source's
 * with the "radiosity" shader in the reflectance-use slot, so that the
 * caller's materials (and the kernel's default material) keep rendering
 * the caller's scene as before. */
#include <cmath>

#include "core/mm_alloc.h"
#include "core/pg_services.h"
#include "core/ss_diagn.h"
#include "rp_internal.h"
#include "shading/si_internal.h"
#include "rp_msgs.h"
#include "core/ss_flist.h"

namespace {

void set_float_arg(CtShader shader, const char *name, CtFloat value) {
  CtData d;
  CvDataSetFloat(&d, value);
  si_shader_set_arg(shader, name, &d);
}

void set_colour_arg(CtShader shader, const char *name, CtColour value) {
  CtData d;
  CvDataSetColour(&d, &value);
  si_shader_set_arg(shader, name, &d);
}

/* A missing colour shader becomes grey "plain", a missing reflectance
 * shader "matte" with diffuse factor 0.7. */
void complete_material(CtMaterial m) {
  // Only empty slots are filled; a shader that came with the source material stays as it is.
  if (!CvMaterialGetShader(m, CV_SHADER_CLASS_COLOUR)) {
    CtShader plain = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "plain");
    if (plain) {
      set_colour_arg(plain, "colour", CtColour{0.7f, 0.7f, 0.7f});
      CvMaterialSetShader(m, plain);
      CvShaderDestroy(plain);
    }
  }
  if (!CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE)) {
    CtShader matte = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE, "matte");
    if (matte) {
      set_float_arg(matte, "diffuse factor", 0.7f);
      CvMaterialSetShader(m, matte);
      CvShaderDestroy(matte);
    }
  }
}

CtBoolean keep_material(CtMaterial m) {
  RpState *s = rp_state;
  // The new block goes into a local first, so that a failure leaves the stored array and its count
  // as they were.
  auto *grown = static_cast<CtMaterial *>(
      mm_realloc(s->solution_materials, (s->solution_material_count + 1) * sizeof(CtMaterial)));
  if (!grown) return CV_FALSE;
  s->solution_materials = grown;
  grown[s->solution_material_count++] = m;
  return CV_TRUE;
}

/* The solved copy's own material, displaying the solution. */
CtMaterial solution_material(CtMaterial source) {
  CtMaterial m = CvMaterialCopy(source);
  if (!m) return nullptr;
  // A material that is not on the list would never be freed by rp_solution_destroy, so it is
  // destroyed at once and the caller falls back on the source material.
  if (!keep_material(m)) {
    CvMaterialDestroy(m);
    return nullptr;
  }
  complete_material(m);
  if (rp_state->radiosity_shader) CvMaterialSetShader(m, rp_state->radiosity_shader);
  return m;
}

// The visibility and expanded lists only refer to primitives that belong to the caller or to the
// temporaries list, so just their references go. The temporaries are the primitives made by the
// expansion, and they are destroyed with their list when the flag says so.
void release_scene_lists(CtBoolean destroy_temporaries) {
  RpState *s = rp_state;
  if (s->visibility_list) CvPrimitiveReferenceDestroy(s->visibility_list, CV_FALSE);
  s->visibility_list = nullptr;
  if (s->expanded) CvPrimitiveReferenceDestroy(s->expanded, CV_FALSE);
  s->expanded = nullptr;
  if (s->temporaries) CvPrimitiveReferenceDestroy(s->temporaries, destroy_temporaries);
  s->temporaries = nullptr;
}

// On failure the list is unchanged. The reference does not make the list the owner of the
// primitive; that is settled when the list is destroyed.
CtBoolean append(CtPref *list, CtPrim prim) {
  CtPref r = CvPrimitiveReferenceCreate(prim);
  if (!r) return CV_FALSE;
  *list = CvPrimitiveReferenceAppend(*list, r);
  return CV_TRUE;
}

/* The expanded scene: polygon-like primitives as they are, the others
 * through the kernel's expansion. */
CtStatus expand_scene(CtPref scene) {
  RpState *s = rp_state;
  CtPref r = scene;
  do {
    // The list is a ring, so stepping first and stopping at the starting reference visits each one
    // once, the starting one last.
    r = r->next;
    CtPrim prim = CvPrimitiveReferenceGetPrim(r);
    // In a do-while loop, continue goes to the test at the bottom, so a reference without a
    // primitive is skipped and the walk still ends.
    if (!prim) continue;
    const CtPrimFlag flags = CvPrimitiveGetFlags(prim);
    const CtPrimType type = flags & CV_PRIM_TYPE_MASK;
    // A polygon primitive with a transform is not simple: it goes through the expansion like a
    // curved one.
    const bool simple = (type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH ||
                         type == CV_PRIM_TYPE_POLY_LINE || type == CV_PRIM_TYPE_POLY_LINE_SET) &&
                        !(flags & CV_PRIM_FLAG_TRANSFORM);
    CtPref results = nullptr;
    if (!simple) {
      CtContents c = rp_props_expand_contents(CvPrimitiveGetContents(prim), CV_TRUE);
      results = CvPrimitiveExpand(prim, c, CV_EXPAND_POLYGONS | CV_EXPAND_FULL);
    }
    // Reached by simple primitives and also by those whose expansion gave nothing; both join the
    // list unexpanded.
    if (!results) {
      if (!append(&s->expanded, prim)) return CV_STATUS_FAILED_MEMORY;
      continue;
    }
    CtPref x = results;
    do {
      x = x->next;
      CtPrim made = CvPrimitiveReferenceGetPrim(x);
      if (made && (CvPrimitiveGetFlags(made) & CV_PRIM_FLAG_TEMPORARY)) {
        // The primitive stops being a kernel temporary and is kept on the temporaries list
        // instead, so it lives until release_scene_lists destroys it.
        pg_set_flags(made, CvPrimitiveGetFlags(made) & ~CV_PRIM_FLAG_TEMPORARY);
        if (!append(&s->temporaries, made)) {
          // The results are not yet part of the expanded list, so their references have to be
          // released here; rp_build_scene clears up the lists in the state.
          CvPrimitiveReferenceDestroy(results, CV_FALSE);
          return CV_STATUS_FAILED_MEMORY;
        }
      }
    } while (x != results);
    s->expanded = CvPrimitiveReferenceAppend(s->expanded, results);
  } while (r != scene);
  return 0;
}

// Narrower than the test in expand_scene: polylines stay in the expanded scene but get no entity.
bool is_polygon_primitive(CtPrim prim) {
  const CtPrimType type = CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK;
  return type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH;
}

// Gives the entity, its meshes and their patches back to their pools. The copy is left alive,
// because it belongs to the solution list, which the caller may still be rendering.
void destroy_entity(RpEntity *e) {
  RpState *s = rp_state;
  // The edge, patch and next-polygon accessors below read through the shared offsets, so these
  // must be those of this copy.
  rp_props_offsets(e->copy);
  rp_free_vertex_edges(e->copy);
  if (CtPoly first = e->ring) {
    CtPoly p = first;
    do {
      RpEdge **edges = rp_edges(p);
      // The polygons outlive the solver's edges and patches, so their pointers are cleared rather
      // than left pointing into the pools.
      for (int k = 0; k < 4; k++) edges[k] = nullptr;
      *rp_patch(p) = nullptr;
      p = rp_pnext(p);
    } while (p && p != first);
  }
  for (RpMesh *m = e->mesh; m;) {
    for (RpPatch *p = m->patches; p;) {
      // The link is read before the patch goes back to the pool, after which its memory may no
      // longer be used. The mesh loop does the same.
      RpPatch *next = p->next;
      ss_flist_deallocate_own(s->patch_pool, p);
      s->count.patches--;
      p = next;
    }
    RpMesh *next = m->next;
    ss_flist_deallocate_own(s->mesh_pool, m);
    s->count.meshes--;
    m = next;
  }
  ss_flist_deallocate_own(s->entity_pool, e);
  s->count.entities--;
}

} // namespace

CtStatus rp_scene_initialise(void) {
  RpState *s = rp_state;
  s->entity_pool = CvFreeListCreate(CV_MODULE_RADIOSITY << 16 | 0xf, sizeof(RpEntity));
  s->mesh_pool = CvFreeListCreate(CV_MODULE_RADIOSITY << 16 | 0x10, sizeof(RpMesh));
  s->edge_pool = CvFreeListCreate(CV_MODULE_RADIOSITY << 16 | 0x2, sizeof(RpEdge));
  s->patch_pool = CvFreeListCreate(CV_MODULE_RADIOSITY << 16 | 0x8, sizeof(RpPatch));
  // Pools that were created before a failure stay in the state; rp_scene_terminate tests each one
  // before destroying it.
  if (!s->entity_pool || !s->mesh_pool || !s->edge_pool || !s->patch_pool)
    return CV_STATUS_ERROR_MEMORY;
  s->default_material = CvMaterialCreate();
  // A missing default material or radiosity shader does not make the start fail; the shader is
  // tested again before solution_material uses it.
  if (s->default_material) {
    CvMaterialSetShaderByPrototype(s->default_material, CV_SHADER_CLASS_COLOUR, "plain");
    CvMaterialSetShaderByPrototype(s->default_material, CV_SHADER_CLASS_REFLECTANCE, "matte");
    if (CtShader c = CvMaterialGetShader(s->default_material, CV_SHADER_CLASS_COLOUR))
      set_colour_arg(c, "colour", CtColour{0.7f, 0.7f, 0.7f});
    if (CtShader r = CvMaterialGetShader(s->default_material, CV_SHADER_CLASS_REFLECTANCE))
      set_float_arg(r, "diffuse factor", 0.7f);
  }
  s->radiosity_shader = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE_USE, "radiosity");
  // The box starts inside out, so the first vertex replaces both its minimum and its maximum. An
  // empty box can be told by its negative extent.
  s->box[0] = s->box[1] = s->box[2] = 1e20f;
  s->box[3] = s->box[4] = s->box[5] = -1e20f;
  return 0;
}

void rp_scene_terminate(void) {
  RpState *s = rp_state;
  release_scene_lists(CV_TRUE);
  if (s->radiosity_shader) CvShaderDestroy(s->radiosity_shader);
  if (s->default_material) CvMaterialDestroy(s->default_material);
  s->radiosity_shader = nullptr;
  s->default_material = nullptr;
  // Entities, meshes, edges and patches live in these pools, so none of them may be used after
  // this loop.
  for (CtFreeList *pool : {&s->entity_pool, &s->mesh_pool, &s->edge_pool, &s->patch_pool}) {
    if (*pool) CvFreeListDestroy(*pool);
    *pool = nullptr;
  }
}

// Makes the copy's own polygon pointer agree with the entity's ring. rp_check_scene compares the
// two and takes a difference for a changed scene, so this has to follow a change of the ring.
void rp_store_ring(RpEntity *e) {
  if (CvContentsFindOffset(CvPrimitiveGetContents(e->copy), CV_PROP_PRIM_POLYS) >= 0)
    rp_set_prim_ptr(e->copy, CV_PROP_PRIM_POLYS, e->ring);
}

// Makes the solved copy of one primitive and puts its entity at the end of the list. It returns
// null after reporting a memory failure, with nothing added to the list or the counters.
RpEntity *rp_entity_create(CtPrim prim) {
  RpState *s = rp_state;
  CtContents contents = rp_props_copy_contents(prim);
  CtPrim copy = contents ? CvPrimitiveCopy(prim, contents) : nullptr;
  auto *e = copy ? static_cast<RpEntity *>(ss_flist_allocate_own(s->entity_pool)) : nullptr;
  auto *mesh = e ? static_cast<RpMesh *>(ss_flist_allocate_own(s->mesh_pool)) : nullptr;
  // Each allocation above is tried only if the one before it succeeded, so testing the mesh covers
  // them all, and whatever was obtained is given back.
  if (!mesh) {
    if (e) ss_flist_deallocate_own(s->entity_pool, e);
    if (copy) CvPrimitiveDestroy(copy);
    rp_memory_failed();
    return nullptr;
  }
  s->count.entities++;
  s->count.meshes++;
  // Needed before the normal and plane offsets are read below, since the last copy handled may
  // have had other contents.
  rp_props_offsets(copy);
  *e = RpEntity{};
  *mesh = RpMesh{};
  e->scene = prim;
  e->copy = copy;
  e->id = s->next_id++;
  e->kind = RP_KIND_RECEIVER | (rp_off().vert_normal >= 0 ? RP_KIND_NORMALS : RP_KIND_NO_NORMALS);
  e->mesh = mesh;
  // Adding at the tail keeps the entities in scene order, with rising ids.
  if (s->last_entity)
    s->last_entity->next = e;
  else
    s->entities = e;
  s->last_entity = e;
  // The plane of the first polygon stands for the entity. It is left at its initial value if the
  // copy has no polygons or its contents have no plane.
  if (CtPoly first = static_cast<CtPoly>(rp_prim_ptr(copy, CV_PROP_PRIM_POLYS)))
    if (rp_off().poly_plane >= 0) std::memcpy(e->plane, rp_plane(first), sizeof e->plane);
  /* A primitive that never got a material of its own reads the kernel's
   * default; the solver uses its own default (diffuse 0.7) then. */
  CtMaterial source = nullptr;
  if (CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_PRIM_MATERIAL) >= 0)
    source = si_prim_material(prim);
  if (!source) source = s->default_material;
  CtMaterial own = solution_material(source);
  // Without a material of its own the entity still reads colour and reflectivity from the source,
  // but the copy's material is not replaced.
  e->material = own ? own : source;
  if (own) si_prim_set_material(copy, own);
  CvMaterialGetAverageColour(e->material, &e->average);
  e->rho = rp_reflectivity(e->material);
  // The copy becomes a mesh whatever its type was. The old type bits must be cleared first, or the
  // OR would mix two types. The edges-built flag goes too, because the copy's contents leave out
  // the edge list.
  pg_set_flags(
      copy, (CvPrimitiveGetFlags(copy) &
             ~(CtPrimFlag)(CV_PRIM_TYPE_MASK | CV_PRIM_FLAG_EDGES_BUILT | CV_PRIM_FLAG_TEMPORARY)) |
                CV_PRIM_TYPE_MESH);
  return e;
}

// Expands the caller's scene, makes an entity for each polygon primitive, then the sources, and
// last gathers the copies into the new solution list. The lists of an earlier build are released
// first.
CtStatus rp_build_scene(void) {
  RpState *s = rp_state;
  release_scene_lists(CV_TRUE);
  CtPref scene = CvPrimitiveListGet();
  if (!scene) return CV_STATUS_ERROR_FAILED;
  CtStatus status = expand_scene(scene);
  if (status) {
    release_scene_lists(CV_TRUE);
    rp_memory_failed();
    return status;
  }
  // Counted before any entity is made, so a scene without polygons fails with no entities to undo.
  CtNat32 polygons = 0;
  CtPref r = s->expanded;
  do {
    r = r->next;
    if (CtPrim p = CvPrimitiveReferenceGetPrim(r); p && is_polygon_primitive(p)) polygons++;
  } while (r != s->expanded);
  if (!polygons) {
    release_scene_lists(CV_TRUE);
    return CV_STATUS_ERROR_FAILED;
  }
  r = s->expanded;
  do {
    r = r->next;
    CtPrim p = CvPrimitiveReferenceGetPrim(r);
    if (!p || !is_polygon_primitive(p)) continue;
    if (!rp_entity_create(p)) return CV_STATUS_FAILED_MEMORY;
  } while (r != s->expanded);
  status = rp_make_sources();
  if (status) return status;
  // Gathered after rp_make_sources, so the list follows the entities as that call leaves them.
  CtPref solution = nullptr;
  for (RpEntity *e = s->entities; e; e = e->next)
    if (!append(&solution, e->copy)) {
      // Only the references go; the copies are still in use by their entities.
      CvPrimitiveReferenceDestroy(solution, CV_FALSE);
      rp_memory_failed();
      return CV_STATUS_FAILED_MEMORY;
    }
  /* A previous solution may still be in the caller's hands: it stays
   * alive until a reset "all" or the stop. */
  s->retired = CvPrimitiveReferenceAppend(s->retired, s->solution);
  s->solution = solution;
  return 0;
}

// Widens the box by the receivers' vertices and counts them, then lists the primitives for
// visibility. The box and the vertex count are not cleared here but by rp_scene_reset, so a second
// call without a reset would count the vertices twice.
void rp_scene_bounds(void) {
  RpState *s = rp_state;
  for (RpEntity *e = s->entities; e; e = e->next) {
    if ((e->kind & RP_KIND_MASK) != RP_KIND_RECEIVER) continue;
    rp_props_offsets(e->copy);
    for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first)) {
      const CtFloat *w = rp_world(v);
      for (int k = 0; k < 3; k++) {
        if (w[k] < s->box[k]) s->box[k] = w[k];
        if (w[k] > s->box[k + 3]) s->box[k + 3] = w[k];
      }
      s->count.vertices++;
    }
  }
  const CtFloat dx = s->box[3] - s->box[0], dy = s->box[4] - s->box[1], dz = s->box[5] - s->box[2];
  // With no receiver vertices the box is still inside out, dx is negative and the diagonal becomes
  // 0. Extents of 3, 4 and 0 give 5.
  s->diagonal = dx >= 0 ? std::sqrt(dx * dx + dy * dy + dz * dz) : 0;
  CtNat32 n = 0;
  for (RpEntity *e = s->entities; e; e = e->next) n++;
  CtPrim *prims = n ? static_cast<CtPrim *>(mm_alloc(n * sizeof(CtPrim))) : nullptr;
  if (!prims) return;
  n = 0;
  // Visibility is tested against the scene primitives, not the copies, whose polygons the solver
  // divides.
  for (RpEntity *e = s->entities; e; e = e->next) prims[n++] = e->scene;
  s->visibility_list = CvPrimitiveListCreate(n, prims);
  mm_free(prims);
}

// To be called before solving goes on with copies that others could reach in the meantime. A
// changed polygon list ends the solution, as the entities' rings can no longer be relied on.
CtStatus rp_check_scene(void) {
  RpState *s = rp_state;
  for (RpEntity *e = s->entities; e; e = e->next)
    if (rp_prim_ptr(e->copy, CV_PROP_PRIM_POLYS) != (void *)e->ring) {
      ss_diag_begin(CV_SEVERITY_ERROR, RP_MSG_SCENE_CHANGED, CV_MODULE_RADIOSITY);
      ss_diag_post();
      // This destroys the entities being walked, so the function has to return straight after it.
      rp_reset("module");
      return CV_STATUS_FAILED;
    }
  for (RpEntity *e = s->entities; e; e = e->next) {
    // An edge list built on a copy since then is dropped. The list, the pointer to it and the
    // edges-built flag go together, so that the copy does not claim edges it no longer has.
    if (!rp_prim_ptr(e->copy, CV_PROP_PRIM_EDGES)) continue;
    pg_edge_destroy(e->copy, nullptr);
    rp_set_prim_ptr(e->copy, CV_PROP_PRIM_EDGES, nullptr);
    pg_set_flags(e->copy, CvPrimitiveGetFlags(e->copy) & ~CV_PRIM_FLAG_EDGES_BUILT);
  }
  return 0;
}

// "module" and "all" drop the entities and the solver's figures; "all" also releases the scene
// lists, which "module" leaves for the next build to release. "radiosity" changes nothing here,
// and any other keyword resets just the depths and the polygon counts.
void rp_scene_reset(const char *keyword) {
  RpState *s = rp_state;
  const bool module = !std::strcmp(keyword, "module"), all = !std::strcmp(keyword, "all");
  if (module || all) {
    for (RpEntity *e = s->entities; e;) {
      // destroy_entity gives the entity back to its pool, so the link is taken first.
      RpEntity *next = e->next;
      destroy_entity(e);
      e = next;
    }
    s->entities = s->last_entity = nullptr;
    s->next_id = 0;
    s->box[0] = s->box[1] = s->box[2] = 1e20f;
    s->box[3] = s->box[4] = s->box[5] = -1e20f;
    s->diagonal = 0;
    s->count.vertices = s->count.vrefs = s->count.elements = s->count.light_elements = 0;
    s->count.edges = 0;
    s->mesh_cutoff = s->mesh_accuracy = 0;
    s->max_elements = s->num_sources = s->num_patches = s->init_elements = 0;
    s->level_flags = 0;
    s->refine_every = 1;
    s->light_area = s->receiver_area = s->visible_area = s->initial_unshot = 0;
    s->primary_unshot = 0;
    s->min_element_area = s->radiance_cutoff = 0;
  }
  if (std::strcmp(keyword, "radiosity") != 0) {
    s->patch_depth = s->source_depth = s->start_depth = s->element_depth = -1;
    s->light_polygons = s->receiver_polygons = 0;
  }
  if (all) release_scene_lists(CV_TRUE);
}

// Destroys the current and the retired solutions with their copies. Entities point at those copies
// and destroy_entity still reads them, so the entities must be gone before this is called. The
// status is that of the current solution alone.
CtStatus rp_solution_destroy(void) {
  RpState *s = rp_state;
  const CtStatus status = CvPrimitiveReferenceDestroy(s->solution, CV_TRUE);
  if (s->retired) CvPrimitiveReferenceDestroy(s->retired, CV_TRUE);
  s->solution = s->retired = nullptr;
  // The materials go after the copies that use them. The array covers all solutions since the last
  // call, the retired ones included, because keep_material only ever adds to it.
  for (CtNat32 k = 0; k < s->solution_material_count; k++)
    CvMaterialDestroy(s->solution_materials[k]);
  mm_free(s->solution_materials);
  s->solution_materials = nullptr;
  s->solution_material_count = 0;
  return status;
}
