/* rp_mesh.cpp - the radiosity mesh: triangle elements with shared edges
 * and their geometry, the element ring, the counts derived from depths,
 * the initial subdivision to the wanted patch and element counts, patches
 * and the adaptive refinement after each shooting step. */
#include <algorithm>
#include <cmath>

#include "core/mm_alloc.h"
#include "core/pg_services.h"
#include "rp_internal.h"
#include "core/ss_flist.h"

namespace {

// Turns each entity's copy into a ring of triangle elements that share edge records, then
// subdivides it. rp_build_elements comes first and fills counts and areas; rp_depth_counts and
// rp_mesh_initial use them to split toward the wanted numbers and make one patch per element;
// rp_refine splits further where corner colours differ too much. Vertex and polygon data live at
// offsets cached in rp_state, so rp_props_offsets must be called for a copy before its elements
// are touched. An entity's ring field names the last element, and walks start at its successor.
RpEdge *find_edge(CtVert a, CtVert b) {
  for (RpEdge *e = *rp_vedges(a); e; e = e->next)
    if (e->vertex[1] == b) return e;
  for (RpEdge *e = *rp_vedges(b); e; e = e->next)
    if (e->vertex[1] == a) return e;
  return nullptr;
}

/* Puts poly on the edge's side that runs from a to b. */
void set_side(RpEdge *e, CtPoly poly, CtVert a) { e->poly[e->vertex[0] == a ? 0 : 1] = poly; }

CtFloat dist2(const CtFloat *a, const CtFloat *b) {
  const CtFloat x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

/* Removes references whose vertex lies within 1e-8 of the previous one
 * (in ring order, the first compared with the last). */
void remove_repeated_vertices(CtPrim copy, CtPoly poly) {
  CtVref tail = rp_vrefs(poly);
  if (!tail) return;
  CtNat32 n = 1;
  for (CtVref x = tail->next; x != tail; x = x->next) n++;
  CtVref prev = tail, r = tail->next;
  for (CtNat32 k = 0; k < n; k++) {
    CtVref next = r->next;
    const CtFloat *a = rp_world(CvVertexReferenceGetVert(prev));
    const CtFloat *b = rp_world(CvVertexReferenceGetVert(r));
    // Testing r against prev keeps one reference when all corners coincide.
    if (r != prev && std::fabs(a[0] - b[0]) < 1e-8f && std::fabs(a[1] - b[1]) < 1e-8f &&
        std::fabs(a[2] - b[2]) < 1e-8f) {
      prev->next = next;
      if (r == tail) tail = prev;
      // Closed on itself before the destroy, so that it no longer leads into the polygon's ring.
      r->next = r;
      CvVertexReferenceDestroy(copy, r, CV_FALSE);
    } else {
      rp_state->count.vrefs++;
      prev = r;
    }
    r = next;
  }
  rp_set_ptr(poly, rp_off().poly_vrefs, tail);
}

/* Whether a polygon of a triangulated copy makes an element: a triangle
 * that turns counter-clockwise about its plane's normal, as the
 * triangulation cuts them. What it could not cut (a rest whose corners
 * turn against the plane, or lie on one line) does not. */
bool is_element(CtPoly p) {
  CtVref tail = rp_vrefs(p);
  if (!tail || tail->next == tail || tail->next->next == tail || tail->next->next->next != tail)
    return false;
  CtVert v[3];
  rp_triangle(p, v);
  const CtFloat *p0 = rp_world(v[0]), *p1 = rp_world(v[1]), *p2 = rp_world(v[2]);
  const CtFloat a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const CtFloat b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  const CtFloat *n = rp_plane(p);
  // The cross product points along the plane's normal for the right turn; the strict test also
  // refuses triangles without area.
  return n[0] * (a[1] * b[2] - a[2] * b[1]) + n[1] * (a[2] * b[0] - a[0] * b[2]) +
             n[2] * (a[0] * b[1] - a[1] * b[0]) >
         0;
}

/* The polygons of a copy in list order, whether the list is open or a
 * ring. */
template <typename F>
void each_polygon(CtPrim copy, F fn) {
  CtPoly first = static_cast<CtPoly>(rp_prim_ptr(copy, CV_PROP_PRIM_POLYS));
  for (CtPoly p = first; p;) {
    // Read before fn runs, because rp_build_elements destroys polygons inside it.
    CtPoly next = rp_pnext(p);
    fn(p);
    if (next == first || next == p) break;
    p = next;
  }
}

/* Visibility flags of the copy's vertices and the visible area. */
void mark_visibility(RpEntity *e) {
  RpState *s = rp_state;
  for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first)) {
    const bool visible = !s->view_dependence || rp_eye_visible(rp_world(v));
    if (visible)
      *rp_vflags(v) |= RP_VERT_FLAG_VISIBLE;
    else
      *rp_vflags(v) &= ~RP_VERT_FLAG_VISIBLE;
  }
  e->visible_area = 0;
  CtPoly p = e->ring;
  if (!p) return;
  do {
    p = rp_pnext(p);
    CtVert v[3];
    rp_triangle(p, v);
    // One visible corner is enough to count the element's whole area.
    if (!s->view_dependence ||
        ((*rp_vflags(v[0]) | *rp_vflags(v[1]) | *rp_vflags(v[2])) & RP_VERT_FLAG_VISIBLE))
      e->visible_area += *rp_area(p);
  } while (p != e->ring);
  // Adds to the scene's total, which rp_mesh_initial clears before the first entity.
  s->visible_area += e->visible_area;
}

// Gives each element now in the ring its own patch, with the light's power as unshot, or black for
// receivers. New patches go to the front, so the list runs against the ring.
CtStatus make_patches(RpEntity *e) {
  RpState *s = rp_state;
  CtPoly p = e->ring;
  if (!p) return 0;
  CtFloat unshot[3] = {0, 0, 0};
  if ((e->kind & RP_KIND_MASK) == RP_KIND_LIGHT && e->light)
    std::memcpy(unshot, e->light->power, sizeof unshot);
  do {
    p = rp_pnext(p);
    auto *patch = static_cast<RpPatch *>(ss_flist_allocate_own(s->patch_pool));
    if (!patch) {
      rp_memory_failed();
      return CV_STATUS_FAILED_MEMORY;
    }
    *patch = RpPatch{};
    patch->owner = e;
    rp_triangle(p, patch->vertex);
    for (int k = 0; k < 3; k++)
      std::memcpy(patch->corner[k], rp_world(patch->vertex[k]), sizeof patch->corner[k]);
    patch->area = *rp_area(p);
    // Points into the polygon, unlike the copied corners, so the polygon must outlive the patch.
    patch->plane = rp_plane(p);
    std::memcpy(patch->unshot, unshot, sizeof unshot);
    patch->next = e->mesh->patches;
    e->mesh->patches = patch;
    *rp_patch(p) = patch;
    s->count.patches++;
  } while (p != e->ring);
  return 0;
}

CtNat32 element_count(const RpEntity *e) {
  CtNat32 n = 0;
  if (CtPoly p = e->ring) do
      n++, p = rp_pnext(p);
    while (p != e->ring);
  return n;
}

/* Every entity of the kind aims at its share of wanted more elements. */
void split_share(CtNat32 kind, CtFloat wanted, CtFloat denominator, bool visible) {
  if (wanted <= 0 || denominator <= 0) return;
  for (RpEntity *e = rp_state->entities; e && !rp_state->interrupted; e = e->next) {
    if ((e->kind & RP_KIND_MASK) != kind || !e->ring) continue;
    rp_props_offsets(e->copy);
    const CtFloat a = visible ? e->visible_area : e->area;
    // Shares by area: 160 wanted elements and a quarter of the area add 40 to the entity's own
    // count. Adding 0.4 rounds a share up from a fraction of 0.6.
    const CtNat32 aim = element_count(e) + (CtNat32)(wanted * a / denominator + 0.4f);
    rp_split_largest(e, aim, visible && rp_state->view_dependence);
    rp_store_ring(e);
  }
}

} // namespace

void rp_free_vertex_edges(CtPrim copy) {
  RpState *s = rp_state;
  if (rp_off().vert_rad_edge < 0) return;
  // An edge hangs in the list of its first vertex only, so this walk frees each one once.
  for (CtVert first = rp_first_vertex(copy), v = first; v; v = rp_vnext_in(v, first)) {
    for (RpEdge *e = *rp_vedges(v); e;) {
      RpEdge *next = e->next;
      ss_flist_deallocate_own(s->edge_pool, e);
      s->count.edges--;
      e = next;
    }
    *rp_vedges(v) = nullptr;
  }
}

// Gives triangle t its three edges, reusing those a neighbour already made. If the pool runs out,
// the edges made here are taken back.
CtBoolean rp_triangle_edges(RpEntity *, CtPoly t) {
  RpState *s = rp_state;
  CtVert v[3];
  rp_triangle(t, v);
  RpEdge **edges = rp_edges(t);
  RpEdge *made[3] = {};
  for (int k = 0; k < 3; k++) {
    CtVert a = v[k], b = v[(k + 1) % 3];
    RpEdge *e = find_edge(a, b);
    if (!e) {
      e = static_cast<RpEdge *>(ss_flist_allocate_own(s->edge_pool));
      if (!e) {
        // Each new edge was put at the head of a different vertex's list, so popping that head
        // removes it.
        for (int j = 0; j < k; j++)
          if (made[j]) {
            *rp_vedges(made[j]->vertex[0]) = made[j]->next;
            ss_flist_deallocate_own(s->edge_pool, made[j]);
            s->count.edges--;
          }
        rp_memory_failed();
        return CV_FALSE;
      }
      *e = RpEdge{{nullptr, nullptr}, {a, b}, *rp_vedges(a)};
      *rp_vedges(a) = e;
      made[k] = e;
      s->count.edges++;
    }
    // Neighbours run along a shared edge in opposite directions: the triangle that made it from a
    // to b takes poly[0], the one running from b to a takes poly[1].
    set_side(e, t, a);
    edges[k] = e;
  }
  return CV_TRUE;
}

// Needs the edges set by rp_triangle_edges, as it stores the longest of them in edges[3]. The
// aspect is height over longest side: a right angle with legs of 1 has area 0.5 and longest side
// squared 2, so aspect 0.5; an equilateral triangle has about 0.87.
void rp_triangle_geometry(CtPoly t) {
  CtVert v[3];
  rp_triangle(t, v);
  const CtFloat *p0 = rp_world(v[0]), *p1 = rp_world(v[1]), *p2 = rp_world(v[2]);
  const CtFloat a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const CtFloat b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  const CtFloat c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                        a[0] * b[1] - a[1] * b[0]};
  const CtFloat area = 0.5f * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  const CtFloat e01 = dist2(p0, p1), e12 = dist2(p1, p2), e20 = dist2(p2, p0);
  const CtFloat m = std::max(e01, std::max(e12, e20));
  RpEdge **edges = rp_edges(t);
  edges[3] = e01 == m ? edges[0] : e12 == m ? edges[1] : edges[2];
  *rp_area(t) = area;
  *rp_aspect(t) = m > 0 ? 2 * area / m : 0;
}

CtStatus rp_build_elements(void) {
  RpState *s = rp_state;
  for (RpEntity *e = s->entities; e; e = e->next) {
    rp_props_offsets(e->copy);
    // Cleaned first, so that the triangulation meets no sides without length.
    each_polygon(e->copy, [&](CtPoly p) { remove_repeated_vertices(e->copy, p); });
    /* What cannot be cut to the end stays a polygon: it makes no element
     * and is dropped below. */
    CtStatus status = CvPrimitiveTriangulate(e->copy, CV_TRIANGULATE_SIMPLE);
    if (status & CV_SEVERITY_ERROR) return status;
    rp_props_offsets(e->copy);
    const bool light = (e->kind & RP_KIND_MASK) == RP_KIND_LIGHT;
    /* Receivers start from their emission, black, whatever colours their
     * primitive carried. */
    if (!light)
      for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first))
        std::memset(rp_colour(v), 0, 3 * sizeof(CtFloat));
    // The edge lists must be empty before rp_triangle_edges searches them.
    for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first)) {
      std::memset(rp_delta(v), 0, 3 * sizeof(CtFloat));
      *rp_vedges(v) = nullptr;
    }
    CtNat32 n = 0;
    // Counts with the test the loop below repeats, so order is filled exactly and k ends at 0.
    each_polygon(e->copy, [&](CtPoly p) { n += is_element(p); });
    auto *order = static_cast<CtPoly *>(mm_alloc((n ? n : 1) * sizeof(CtPoly)));
    if (!order) {
      rp_memory_failed();
      return CV_STATUS_FAILED_MEMORY;
    }
    CtNat32 k = n;
    bool failed = false;
    e->area = 0;
    each_polygon(e->copy, [&](CtPoly p) {
      if (!is_element(p)) {
        pg_polygon_destroy(e->copy, p);
        return;
      }
      s->count.elements++;
      if (light) s->count.light_elements++;
      *rp_patch(p) = nullptr;
      *rp_pflags(p) = 0;
      // Only noted here, so that the ring is still closed and stored before the failure is
      // returned.
      if (!rp_triangle_edges(e, p)) failed = true;
      rp_triangle_geometry(p);
      e->area += *rp_area(p);
      if (light)
        s->light_area += *rp_area(p), s->light_polygons++;
      else
        s->receiver_area += *rp_area(p), s->receiver_polygons++;
      order[--k] = p; /* reversed, so that equal keys keep the ring's order */
    });
    /* Ascending aspect / area: the elements with the longest edges first. */
    std::stable_sort(order, order + n, [](CtPoly a, CtPoly b) {
      // The quotient equals 2 over the longest side squared: sides of 2 and 1 give 0.5 and 2, and
      // the longer comes first. A triangle without area gets 0 and leads.
      const CtFloat ka = *rp_area(a) > 0 ? *rp_aspect(a) / *rp_area(a) : 0;
      const CtFloat kb = *rp_area(b) > 0 ? *rp_aspect(b) / *rp_area(b) : 0;
      return ka < kb;
    });
    for (CtNat32 j = 0; j < n; j++) {
      rp_set_pnext(order[j], order[(j + 1) % n]);
      if (rp_off().poly_prev >= 0) rp_set_ptr(order[j], rp_off().poly_prev, order[(j + n - 1) % n]);
    }
    // The ring is held by its last element, so a walk from the successor meets the longest edges
    // first.
    e->ring = e->mesh->ring = n ? order[n - 1] : nullptr;
    mm_free(order);
    rp_store_ring(e);
    if (failed) return CV_STATUS_FAILED_MEMORY;
  }
  return 0;
}

void rp_depth_counts(void) {
  RpState *s = rp_state;
  const CtFloat dx = s->box[3] - s->box[0], dy = s->box[4] - s->box[1], dz = s->box[5] - s->box[2];
  if (dx < 0) return;
  const CtFloat face = std::max(dx * dy, std::max(dy * dz, dx * dz));
  // A cell is the largest box face cut in four d + 2 times: a face of 16 gives 1 at depth 0 and
  // 0.25 at depth 1, so a receiver area of 16 makes 16 or 64 patches.
  auto cell = [&](CtInt32 d) { return face / std::pow(4.0f, (CtFloat)(d + 2)); };
  /* A count a depth derives counts as set by the caller: the quality
   * level applied to the initial mesh keeps it. */
  if (s->source_depth >= 0 && cell(s->source_depth) > 0) {
    s->num_sources = (CtNat32)(s->light_area / cell(s->source_depth));
    s->level_flags |= RP_LEVEL_SOURCES;
  }
  if (s->patch_depth >= 0 && cell(s->patch_depth) > 0) {
    s->num_patches = (CtNat32)(s->receiver_area / cell(s->patch_depth));
    s->level_flags |= RP_LEVEL_PATCHES;
  }
  if (s->start_depth >= 0 && cell(s->start_depth) > 0) {
    s->init_elements = (CtNat32)(s->receiver_area / cell(s->start_depth));
    s->level_flags |= RP_LEVEL_ELEMENTS;
  }
  if (s->element_depth >= 0 && cell(s->element_depth) > 0) {
    s->max_elements = (CtNat32)(s->receiver_area / cell(s->element_depth));
    if (s->max_elements) s->min_element_area = s->receiver_area / (CtFloat)s->max_elements;
  }
}

CtStatus rp_mesh_initial(void) {
  RpState *s = rp_state;
  rp_patch_array_free(); /* the patches are made anew */
  // Fills only the counts that neither a control nor a depth has set.
  if (s->level_flags < RP_LEVEL_ALL) rp_apply_quality(s->quality, CV_TRUE);
  const CtNat32 E = s->count.elements, L = s->count.light_elements;
  const CtNat32 S = s->num_sources, P = s->num_patches;
  if (E < S + P) {
    split_share(RP_KIND_LIGHT, L < S ? (CtFloat)(S - L) : 0, s->light_area, false);
    // L + P - E is the receivers' shortfall P - (E - L): 100 elements with 20 lights and 240
    // patches wanted give 160.
    split_share(RP_KIND_RECEIVER, E - L < P ? (CtFloat)(L + P - E) : 0, s->receiver_area, false);
  }
  s->visible_area = 0;
  for (RpEntity *e = s->entities; e; e = e->next) {
    rp_props_offsets(e->copy);
    mark_visibility(e);
    CtStatus status = make_patches(e);
    if (status) return status;
  }
  // Read again because the splits above raised the counts; the patches already exist, so this
  // round aims at elements alone. In a view-dependent solution the shares go by visible area, and
  // hidden entities get none.
  const CtNat32 E2 = s->count.elements, L2 = s->count.light_elements, I = s->init_elements;
  if (E2 - L2 < I)
    split_share(RP_KIND_RECEIVER, (CtFloat)(L2 + I - E2),
                s->view_dependence ? s->visible_area : s->receiver_area, true);
  return 0;
}

// Splits when a corner is lit above the cutoff and, in some channel, the darkest corner falls
// short of mesh_accuracy percent of the brightest. At 30, corner values 1.0, 0.8 and 0.2 split;
// 1.0, 0.8 and 0.4 do not.
CtBoolean rp_should_split(CtPoly t) {
  const RpState *s = rp_state;
  if (*rp_pflags(t) & RP_POLY_FLAG_SKIP) return CV_FALSE;
  CtVert v[3];
  rp_triangle(t, v);
  if (s->view_dependence &&
      !((*rp_vflags(v[0]) | *rp_vflags(v[1]) | *rp_vflags(v[2])) & RP_VERT_FLAG_VISIBLE))
    return CV_FALSE;
  // The floor of 1e-6 also keeps hi above 0 where lo is divided by it.
  const CtFloat t_min = std::max(s->radiance_cutoff, 1e-6f);
  const CtFloat *c[3] = {rp_colour(v[0]), rp_colour(v[1]), rp_colour(v[2])};
  bool any = false;
  for (int k = 0; k < 3 && !any; k++)
    for (int ch = 0; ch < 3; ch++) any = any || c[k][ch] > t_min;
  if (!any) return CV_FALSE;
  const CtFloat a = s->mesh_accuracy * 0.01f;
  for (int ch = 0; ch < 3; ch++) {
    const CtFloat hi = std::max(c[0][ch], std::max(c[1][ch], c[2][ch]));
    const CtFloat lo = std::min(c[0][ch], std::min(c[1][ch], c[2][ch]));
    if (!(hi <= t_min || lo / hi >= a)) return CV_TRUE;
  }
  return CV_FALSE;
}

CtStatus rp_refine(RpSource *shooters) {
  RpState *s = rp_state;
  for (RpEntity *e = s->entities; e && !s->interrupted; e = e->next) {
    if (!e->ring) continue;
    rp_props_offsets(e->copy);
    /* The budget ends the passes as soon as it refuses a split. */
    for (bool split = true; split && !s->out_of_memory && !s->over_budget;) {
      split = false;
      /* The successor is taken first: halves made in a pass wait for the
       * next one. */
      CtPoly first = rp_pnext(e->ring), p = first;
      // Fixed before the pass: halves lengthen the ring, and counting afresh would chase them.
      CtNat32 n = element_count(e);
      for (CtNat32 k = 0; k < n && !s->interrupted; k++) {
        CtPoly next = rp_pnext(p);
        CtNat32 work = 1;
        if (!(*rp_pflags(p) & RP_POLY_FLAG_SKIP) && rp_should_split(p) && rp_bisect(e, p, shooters))
          split = true, work = 16;
        rp_poll_work(work);
        p = next;
      }
      if (s->interrupted) break;
      // Tested between passes, not between splits, so one pass can carry the count beyond the
      // maximum.
      if (s->max_elements && s->count.elements >= s->max_elements) break;
    }
    // Done after an interrupt too, so the flags are clear for the next call and the copy's list
    // matches the ring.
    CtPoly p = e->ring;
    do {
      p = rp_pnext(p);
      *rp_pflags(p) &= ~RP_POLY_FLAG_SKIP;
    } while (p != e->ring);
    rp_store_ring(e);
  }
  return s->out_of_memory ? CV_STATUS_FAILED_MEMORY : 0;
}

void rp_mesh_reset(const char *keyword) {
  RpState *s = rp_state;
  // Other keywords leave this unit's data alone. "radiosity" keeps elements, edges and patches and
  // takes back only the light they gathered.
  if (std::strcmp(keyword, "radiosity") != 0) return;
  /* Patches and vertices go back to their emission. */
  for (RpEntity *e = s->entities; e; e = e->next) {
    rp_props_offsets(e->copy);
    CtFloat emission[3] = {0, 0, 0};
    if ((e->kind & RP_KIND_MASK) == RP_KIND_LIGHT && e->light)
      std::memcpy(emission, e->light->power, sizeof emission);
    for (RpMesh *m = e->mesh; m; m = m->next)
      for (RpPatch *p = m->patches; p; p = p->next)
        std::memcpy(p->unshot, emission, sizeof emission);
    for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first)) {
      std::memcpy(rp_colour(v), emission, sizeof emission);
      std::memset(rp_delta(v), 0, 3 * sizeof(CtFloat));
    }
  }
}
