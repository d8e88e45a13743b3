/* fa_builder.cpp - the facet builder.
 *
 * Every surface vertex gets at most one facet vertex, made the first time
 * a polygon uses it and appended to the vertex list at once. With
 * shared-vertex links, a vertex that a seam or pole made the twin of
 * another gets its own facet vertex linked to the other's, so that
 * renderers can tell the copies apart and still join them. A link always
 * names a vertex that links to itself: where twins chain (the corners of
 * a surface closed both ways) the link goes to the end of the chain, as
 * readers follow one link. */
#include "fa_builder.h"

#include <cmath>
#include <cstring>

#include "core/pg_services.h"
#include "core/ss_handle.h"
#include "fa_view.h"

namespace {

// Turns runs of surface vertices into the polygons or polylines of a new primitive. Setup copies
// the surface primitive and resolves the record offsets; begin, add and end then grow one
// reference ring at a time, make facet vertices on first use and append to null-ended lists. The
// finish closes those lists into rings and fills in counts and bounds. Calls have to come in that
// order, with the switch to polylines between setup and the first begin. A record that cannot be
// made raises a flag that stays up, so the run goes on and the finish reports it.
constexpr CtProp kMandatory[] = {CV_PROP_PRIM_NEXT,  CV_PROP_PRIM_POLYS,  CV_PROP_PRIM_VERTS,
                                 CV_PROP_POLY_NEXT,  CV_PROP_POLY_VREFS,  CV_PROP_VERT_NEXT,
                                 CV_PROP_VERT_WORLD, CV_PROP_VERT_CONVERT};
constexpr CtNat32 kMandatoryCount = sizeof kMandatory / sizeof kMandatory[0];
constexpr CtNat32 kWithoutLinks = kMandatoryCount - 1; /* CV_PROP_VERT_CONVERT comes last */
// 1053 is 0x400 + 29, so a vertex property whose low byte is 30 or more counts as a user property
// and goes to the vertex_prop callback.
constexpr CtNat32 kLastKernelVertexProp = 1053;

template <typename T>
T *at(void *block, CtInt32 offset) {
  return reinterpret_cast<T *>(static_cast<unsigned char *>(block) + offset);
}

bool is_mandatory(CtProp p) {
  for (CtProp m : kMandatory)
    if (m == p) return true;
  return false;
}

void list_prop(CtProp *list, CtNat32 *n, CtProp p) {
  if (*n < FA_BUILD_MAX_LISTED) list[(*n)++] = p;
}

// Sorts the properties by record kind, taken from the id's high byte: 1 for the primitive, 2 for
// polygons, 3 for edges, the rest for vertices. Links the builder keeps itself become offsets; the
// others go to lists that are walked again for each record made.
CtStatus analyse_contents(FaFacetBuilder *b, CtContents contents) {
  CtNat32 n = 0;
  CtProp *props = nullptr;
  CtStatus status = CvPropertiesMatch(contents, &n, &props);
  if (status & CV_STATUS_FAILED) return status;
  for (CtNat32 k = 0; k < n; k++) {
    const CtProp p = props[k];
    if (is_mandatory(p) || p == CV_PROP_PRIM_CONTENTS || p == CV_PROP_PRIM_FLAGS) continue;
    switch (p >> 8) {
    case 1:
      if (p == CV_PROP_PRIM_BOUNDS) b->flags |= FA_BUILD_BOUNDS;
      if (p == CV_PROP_PRIM_EDGES) b->edges_listed = CV_TRUE;
      list_prop(b->prim_props, &b->nprim_props, p);
      break;
    case 2:
      if (p == CV_PROP_POLY_PREV)
        b->poly_prev = CvContentsFindOffset(contents, p);
      else if (p == CV_PROP_POLY_EDGES)
        b->poly_edges = CvContentsFindOffset(contents, p);
      else
        list_prop(b->poly_props, &b->npoly_props, p);
      break;
    case 3: /* edges are made for polyline output only */
      if (p == CV_PROP_EDGE_NEXT)
        b->edge_next = CvContentsFindOffset(contents, p);
      else if (p == CV_PROP_EDGE_VREFS)
        b->edge_vrefs = CvContentsFindOffset(contents, p);
      else if (p == CV_PROP_EDGE_EDGES)
        b->edge_edges = CvContentsFindOffset(contents, p);
      else {
        // Unlike the links above, this one is also listed: add_edge passes it over, and
        // fa_builder_end writes it through the offset.
        if (p == CV_PROP_EDGE_POLYS) b->edge_polys = CvContentsFindOffset(contents, p);
        list_prop(b->edge_props, &b->nedge_props, p);
      }
      break;
    default:
      if (p == CV_PROP_VERT_NORMAL) b->flags |= FA_BUILD_NORMALS;
      if (p == CV_PROP_VERT_PARAMETRICCOORDS) b->flags |= FA_BUILD_RUN;
      if (p == CV_PROP_VERT_PARAMETRICCHANGE || p == CV_PROP_VERT_PARAMETRICDERIVS)
        b->flags |= FA_BUILD_DERIVS;
      if ((p & 0xff) + 0x400 > kLastKernelVertexProp) b->flags |= FA_BUILD_USER_PROPS;
      list_prop(b->vert_props, &b->nvert_props, p);
      break;
    }
  }
  b->flags |= FA_BUILD_ANALYSED;
  return 0;
}

// Keeps a running box. The first point sets both ends of each pair, so x values 2 and then 5 leave
// bounds[0] = 2 and bounds[1] = 5. Points are narrowed to float before comparing because the
// vertices are stored that way.
void grow_bounds(FaFacetBuilder *b, const CtDouble p[3]) {
  if (!(b->flags & FA_BUILD_BOUNDS)) return;
  if (!(b->flags & FA_BUILD_BOUNDS_STARTED)) {
    for (int k = 0; k < 3; k++)
      b->bounds[2 * k] = b->bounds[2 * k + 1] = static_cast<CtFloat>(p[k]);
    b->flags |= FA_BUILD_BOUNDS_STARTED;
    return;
  }
  for (int k = 0; k < 3; k++) {
    const CtFloat c = static_cast<CtFloat>(p[k]);
    if (c < b->bounds[2 * k]) b->bounds[2 * k] = c;
    if (c > b->bounds[2 * k + 1]) b->bounds[2 * k + 1] = c;
  }
}

void write_floats(CtPrim prim, CtVert vert, CtProp p, const CtFloat *values, size_t n) {
  const CtInt32 o = CvContentsFindOffset(CvPrimitiveGetContents(prim), p);
  if (o >= 0) std::memcpy(at<CtFloat>(vert, o), values, n * sizeof(CtFloat));
}

// Fills the listed properties of a new vertex. Normal and derivatives are read as they stand, so
// the caller must have evaluated what fa_builder_vertex_needs answered. The world point and the
// links are written by facet_vertex.
void fill_vertex(FaFacetBuilder *b, CtVert vert, FaSurfaceVertex *v) {
  CtPrim prim = b->prim;
  for (CtNat32 k = 0; k < b->nvert_props; k++) {
    const CtProp p = b->vert_props[k];
    switch (p) {
    case CV_PROP_VERT_SCREEN: {
      CtHPoint h = v->projected;
      if (!(b->flags & FA_BUILD_PROJECT)) fa_project_point(v->point, &h);
      const CtFloat f[4] = {h.x, h.y, h.z, h.w};
      write_floats(prim, vert, p, f, 4);
      break;
    }
    case CV_PROP_VERT_NORMAL: {
      const CtFloat f[3] = {static_cast<CtFloat>(v->normal[0]), static_cast<CtFloat>(v->normal[1]),
                            static_cast<CtFloat>(v->normal[2])};
      write_floats(prim, vert, p, f, 3);
      break;
    }
    case CV_PROP_VERT_PARAMETRICCOORDS: {
      CtDouble u = v->uv[0], w = v->uv[1];
      // With uv running from 1 to 3 and a range of 0 to 1, su is 0.5 and ou is -0.5, so u = 2
      // comes out as 0.5.
      if (b->flags & FA_BUILD_MAPPED) u = b->su * u + b->ou, w = b->sv * w + b->ov;
      const CtFloat f[2] = {static_cast<CtFloat>(u), static_cast<CtFloat>(w)};
      write_floats(prim, vert, p, f, 2);
      break;
    }
    case CV_PROP_VERT_PARAMETRICCHANGE: {
      CtDouble du = std::sqrt(v->du[0] * v->du[0] + v->du[1] * v->du[1] + v->du[2] * v->du[2]);
      CtDouble dv = std::sqrt(v->dv[0] * v->dv[0] + v->dv[1] * v->dv[1] + v->dv[2] * v->dv[2]);
      // The change is a length per unit of parameter, so stretching the parameter by su divides
      // it: a du of length 6 with su = 2 gives 3.
      if (b->flags & FA_BUILD_MAPPED) du /= std::fabs(b->su), dv /= std::fabs(b->sv);
      const CtFloat f[2] = {static_cast<CtFloat>(du), static_cast<CtFloat>(dv)};
      write_floats(prim, vert, p, f, 2);
      break;
    }
    case CV_PROP_VERT_PARAMETRICDERIVS: {
      const CtInt32 o = CvContentsFindOffset(CvPrimitiveGetContents(prim), p);
      if (o < 0) break;
      CtFloat *f = at<CtFloat>(vert, o);
      const CtDouble *d[2] = {v->du, v->dv};
      // A range that runs backwards gives a negative scale, and the direction of growing output
      // parameter is then opposite to the surface's.
      const CtDouble sign[2] = {b->su < 0 ? -1.0 : 1.0, b->sv < 0 ? -1.0 : 1.0};
      /* The directions, however short the derivatives (rounding noise is
       * zeroed where they are evaluated). */
      for (int j = 0; j < 2; j++) {
        // Dividing by the largest component keeps the squares in range. For (3e-200, 4e-200, 0)
        // they would vanish; scaled, the vector is (0.75, 1, 0) of length 1.25, and the direction
        // comes out as (0.6, 0.8, 0).
        const CtDouble m =
            std::fmax(std::fabs(d[j][0]), std::fmax(std::fabs(d[j][1]), std::fabs(d[j][2])));
        if (!(m > 0) || !std::isfinite(m)) continue;
        const CtDouble s[3] = {d[j][0] / m, d[j][1] / m, d[j][2] / m};
        const CtDouble len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        for (int c = 0; c < 3; c++) f[3 * j + c] = static_cast<CtFloat>(sign[j] * s[c] / len);
      }
      break;
    }
    case CV_PROP_VERT_FLAGS: break;
    case CV_PROP_VERT_TOPOLOGY_DATA: {
      const CtInt32 o = CvContentsFindOffset(CvPrimitiveGetContents(prim), p);
      if (o >= 0) *at<CtPointer>(vert, o) = b->topology;
      break;
    }
    default:
      // The callback gets the surface's own parameters, not the mapped ones. When it fails, the
      // property keeps the value the new vertex had; without a callback, user properties are reset
      // like the other unhandled ones.
      if ((p & 0xff) + 0x400 > kLastKernelVertexProp && b->vertex_prop) {
        CtData d;
        if (!(b->vertex_prop(b->surface_prim, v->uv, p, &d) & CV_STATUS_FAILED))
          pg_vertex_set_property(prim, vert, p, &d);
      } else {
        pg_vertex_reset_property(prim, vert, p);
      }
      break;
    }
  }
}

/* The facet vertex of v, made (and appended to the vertex list) on first
 * use; null when memory runs out. */
CtVert facet_vertex(FaFacetBuilder *b, FaSurfaceVertex *v) {
  if (v->facet_vertex) return v->facet_vertex;
  FaSurfaceVertex *twin = v->twin && v->twin != v ? v->twin : nullptr;
  if (twin && !(b->flags & FA_BUILD_SHARED_LINKS)) {
    while (twin->twin && twin->twin != twin) twin = twin->twin;
    // Without links the copies share one vertex. The loop above stops at a vertex whose twin is
    // null or itself, so this call goes no deeper. Twins that ran in a circle would keep the loop
    // from ending.
    return v->facet_vertex = facet_vertex(b, twin);
  }
  // With links the twin's vertex is made first, so its own link is final by now. For a chain v1,
  // v2, v3, the vertex of v3 links to itself and that of v2 to v3's; v1 then reads v3's out of
  // v2's link.
  CtVert linked = twin ? facet_vertex(b, twin) : nullptr;
  if (linked) linked = *at<CtVert>(linked, b->vert_convert);
  CtVert vert = pg_vertex_create_own(b->prim);
  if (!vert) return nullptr;
  CtFloat *w = at<CtFloat>(vert, b->vert_world);
  for (int k = 0; k < 3; k++) w[k] = static_cast<CtFloat>(v->point[k]);
  *at<CtVert>(vert, b->vert_next) = nullptr;
  if (b->flags & FA_BUILD_SHARED_LINKS) *at<CtVert>(vert, b->vert_convert) = linked ? linked : vert;
  fill_vertex(b, vert, v);
  if (b->last_vert)
    *at<CtVert>(b->last_vert, b->vert_next) = vert;
  else
    b->first_vert = vert;
  b->last_vert = vert;
  b->nverts++;
  v->facet_vertex = vert;
  return vert;
}

/* An edge of the current polyline from the vertex of reference from to
 * the next one: flags 16, its length and centre, appended to the edge
 * list and, with links, to the polyline's edge ring. */
void add_edge(FaFacetBuilder *b, CtVref from) {
  CtPrim prim = b->prim;
  CtEdge e = CvEdgeCreate(prim);
  if (!e) {
    b->flags |= FA_BUILD_FAILED;
    return;
  }
  *at<CtVref>(e, b->edge_vrefs) = from;
  *at<CtEdge>(e, b->edge_next) = nullptr;
  // The reference from was the tail before the newest one was spliced in, so from->next is the
  // newest.
  const CtFloat *p = at<CtFloat>(static_cast<CtVert>(from->item), b->vert_world);
  const CtFloat *q = at<CtFloat>(static_cast<CtVert>(from->next->item), b->vert_world);
  for (CtNat32 k = 0; k < b->nedge_props; k++) {
    const CtProp prop = b->edge_props[k];
    const CtInt32 o = CvContentsFindOffset(CvPrimitiveGetContents(prim), prop);
    switch (prop) {
    case CV_PROP_EDGE_FLAGS: *at<CtEdgeFlag>(e, o) = 16; break;
    case CV_PROP_EDGE_LENGTH: {
      const double d[3] = {(double)q[0] - p[0], (double)q[1] - p[1], (double)q[2] - p[2]};
      *at<CtFloat>(e, o) = static_cast<CtFloat>(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
      break;
    }
    case CV_PROP_EDGE_CENTRE:
      for (int c = 0; c < 3; c++)
        at<CtFloat>(e, o)[c] = static_cast<CtFloat>(0.5 * ((double)p[c] + q[c]));
      break;
    case CV_PROP_EDGE_POLYS: break; /* set once the polyline exists */
    default: pg_edge_reset_property(prim, e, prop); break;
    }
  }
  if (b->flags & FA_BUILD_EDGE_LINKS) { /* the polyline's ring, slot 0 */
    CtEdge *link = at<CtEdge>(e, b->edge_edges);
    if (b->poly_first_edge) {
      CtEdge *last = at<CtEdge>(b->last_edge, b->edge_edges);
      // The new edge takes over the last one's link to the first, and the last then points to the
      // new edge: with two edges, e1 leads to e2 and e2 to e1. This has to happen before last_edge
      // moves on below.
      link[0] = last[0];
      last[0] = e;
    } else {
      link[0] = e;
    }
  }
  if (!b->poly_first_edge) b->poly_first_edge = e;
  if (b->last_edge)
    *at<CtEdge>(b->last_edge, b->edge_next) = e;
  else
    b->first_edge = e;
  b->last_edge = e;
  b->nedges++;
}

/* Drops the edges of a polyline that is not made: they are the tail of
 * the edge list from the polyline's first edge. */
void drop_polyline_edges(FaFacetBuilder *b) {
  CtEdge e = b->poly_first_edge;
  if (!e) return;
  CtEdge before = nullptr;
  // The list is linked forwards only, so the edge before the polyline's first is searched for from
  // the front. Finding none means that the polyline's edges are the whole list.
  for (CtEdge k = b->first_edge; k && k != e; k = *at<CtEdge>(k, b->edge_next)) before = k;
  if (before)
    *at<CtEdge>(before, b->edge_next) = nullptr;
  else
    b->first_edge = nullptr;
  b->last_edge = before;
  while (e) {
    CtEdge next = *at<CtEdge>(e, b->edge_next);
    *at<CtEdge>(e, b->edge_next) = nullptr;
    pg_edge_destroy(b->prim, e);
    b->nedges--;
    e = next;
  }
  b->poly_first_edge = nullptr;
}

void add_reference(FaFacetBuilder *b, FaSurfaceVertex *v) {
  CtVert vert = facet_vertex(b, v);
  CtVref ref = vert ? ss_vertex_ref_create(vert) : nullptr;
  // On failure poly_nverts stays as it was, and fa_builder_add tells by that count that there is
  // no new vertex to draw an edge to.
  if (!ref) {
    b->flags |= FA_BUILD_FAILED;
    return;
  }
  /* The ring and its new node are the builder's own, made here: joined
   * without the checks a program's rings take. */
  b->ring = ss_gref_splice(b->ring, ref);
  b->poly_nverts++;
  grow_bounds(b, v->point);
}

void set_nat32(CtPrim prim, CtProp p, CtNat32 value) {
  CtData d; /* values are passed by address */
  CvDataSetGenericPtr(&d, &value);
  pg_prim_set_property(prim, p, &d);
}

void set_ptr(CtPrim prim, CtProp p, CtPointer value) {
  if (CvContentsFindOffset(CvPrimitiveGetContents(prim), p) < 0) return;
  CtData d;
  CvDataSetGenericPtr(&d, &value);
  pg_prim_set_property(prim, p, &d);
}

void sink_begin(CtPointer b, FaSurfaceVertex *v) {
  fa_builder_begin(static_cast<FaFacetBuilder *>(b), v);
}
void sink_add(CtPointer b, FaSurfaceVertex *v) {
  fa_builder_add(static_cast<FaFacetBuilder *>(b), v);
}
void sink_end(CtPointer b) { fa_builder_end(static_cast<FaFacetBuilder *>(b)); }
CtStatus sink_finish(CtPointer b) { return fa_builder_finish(static_cast<FaFacetBuilder *>(b)); }

} // namespace

// Makes both variants or neither: if one fails, both pointers are cleared and the call can be
// tried again. A non-null facet_contents[0] marks the unit as initialised, which
// fa_facet_data_terminate tests too.
CtStatus fa_facet_data_initialise(void) {
  if (!fa_state || fa_state->facet_contents[0]) return CV_STATUS_ERROR_ARGUMENT;
  CtProp props[kMandatoryCount];
  std::memcpy(props, kMandatory, sizeof props);
  fa_state->facet_contents[0] = CvContentsMatch(kWithoutLinks, props);
  fa_state->facet_contents[1] = CvContentsMatch(kMandatoryCount, props);
  if (fa_state->facet_contents[0] && fa_state->facet_contents[1]) return 0;
  fa_state->facet_contents[0] = fa_state->facet_contents[1] = nullptr;
  return CV_STATUS_ERROR_MEMORY;
}

CtStatus fa_facet_data_terminate(void) {
  if (!fa_state || !fa_state->facet_contents[0]) return CV_STATUS_ERROR_ARGUMENT;
  fa_state->facet_contents[0] = fa_state->facet_contents[1] = nullptr;
  return 0;
}

CtStatus fa_builder_setup(FaFacetBuilder *b, CtPrim surface_prim, CtContents contents,
                          CtBoolean shared_links, const CtDouble uv[4], const CtDouble range[4],
                          FaVertexPropFn vertex_prop, CtPointer topology) {
  *b = FaFacetBuilder{};
  b->surface_prim = surface_prim;
  b->vertex_prop = vertex_prop;
  b->topology = topology;
  b->su = b->sv = 1;
  // -1 marks a link the contents do not hold. Zero would not do, as the later tests take an offset
  // of 0 or more for a held field.
  b->poly_prev = b->poly_edges = b->edge_next = b->edge_vrefs = b->edge_edges = b->edge_polys = -1;
  b->flags = FA_BUILD_RUN | FA_BUILD_POLYGONS | (shared_links ? FA_BUILD_SHARED_LINKS : 0);
  // Both spans are divisors, so the mapping is set up when neither is empty. Otherwise the scales
  // stay 1 and the coordinates go out unmapped.
  if (range && uv[1] != uv[0] && uv[3] != uv[2]) {
    b->su = (range[1] - range[0]) / (uv[1] - uv[0]);
    b->ou = range[0] - b->su * uv[0];
    b->sv = (range[3] - range[2]) / (uv[3] - uv[2]);
    b->ov = range[2] - b->sv * uv[2];
    b->flags |= FA_BUILD_MAPPED;
  }
  const CtContents mandatory = fa_state ? fa_state->facet_contents[shared_links ? 1 : 0] : nullptr;
  if (!mandatory) return CV_STATUS_ERROR_ARGUMENT;
  CtContents c =
      contents ? CvContentsUnionContents(contents, mandatory, CV_GEOM_ENTITY_ALL) : mandatory;
  if (!c) return CV_STATUS_ERROR_MEMORY;
  b->prim = CvPrimitiveCopy(surface_prim, c);
  if (!b->prim) return CV_STATUS_ERROR_MEMORY; /* the surface primitive is known good */
  const CtPrimFlag kept = CvPrimitiveGetFlags(b->prim) & ~static_cast<CtPrimFlag>(0x360f);
  pg_set_flags(b->prim, kept | CV_PRIM_TYPE_MESH);
  /* A copy keeps the source's values of the properties it shares with the
   * surface; the lists the builder makes start empty. */
  set_ptr(b->prim, CV_PROP_PRIM_POLYS, nullptr);
  set_ptr(b->prim, CV_PROP_PRIM_VERTS, nullptr);
  c = CvPrimitiveGetContents(b->prim); /* the copy's own layout */
  b->poly_next = CvContentsFindOffset(c, CV_PROP_POLY_NEXT);
  b->poly_vrefs = CvContentsFindOffset(c, CV_PROP_POLY_VREFS);
  b->vert_next = CvContentsFindOffset(c, CV_PROP_VERT_NEXT);
  b->vert_world = CvContentsFindOffset(c, CV_PROP_VERT_WORLD);
  b->vert_convert = shared_links ? CvContentsFindOffset(c, CV_PROP_VERT_CONVERT) : -1;
  CtStatus status = analyse_contents(b, c);
  if (status & CV_STATUS_FAILED) {
    fa_builder_discard(b);
    // The codes share bits, so memory is tested by equality: 0x40000012 & 0x40000006 is
    // 0x40000002, which is not zero although the failure was one of argument.
    if ((status & CV_STATUS_ERROR_MEMORY) == CV_STATUS_ERROR_MEMORY) return CV_STATUS_ERROR_MEMORY;
    return status & CV_STATUS_ERROR_ARGUMENT;
  }
  return 0;
}

// Relies on the offsets and edges_listed that setup found. Clearing FA_BUILD_POLYGONS also lowers
// the count at which fa_builder_end keeps a run, and while FA_BUILD_EDGES is off fa_builder_add
// makes no edges.
CtStatus fa_builder_set_polylines(FaFacetBuilder *b) {
  b->flags &= ~FA_BUILD_POLYGONS;
  const CtPrimFlag flags = CvPrimitiveGetFlags(b->prim) & ~CV_PRIM_TYPE_MASK;
  pg_set_flags(b->prim, flags | CV_PRIM_TYPE_POLY_LINE_SET);
  if (!b->edges_listed) return 0;
  if (b->edge_next < 0 || b->edge_vrefs < 0 || (b->poly_edges < 0) != (b->edge_edges < 0))
    return CV_STATUS_ERROR_ARGUMENT;
  b->flags |= FA_BUILD_EDGES;
  if (b->poly_edges >= 0) b->flags |= FA_BUILD_EDGE_LINKS;
  return 0;
}

CtNat32 fa_builder_vertex_needs(const FaFacetBuilder *b) {
  CtNat32 out = 0;
  if (b->flags & FA_BUILD_NORMALS) out |= FA_OUT_NORMALS;
  if (b->flags & FA_BUILD_DERIVS) out |= FA_OUT_DERIVS;
  return out;
}

// Also clears away a polygon that was begun and never ended: its edges leave the list and its ring
// is freed, so no edge goes on pointing into it. Facet vertices it made stay in the vertex list.
void fa_builder_begin(FaFacetBuilder *b, FaSurfaceVertex *v) {
  drop_polyline_edges(b);
  if (b->ring) ss_vertex_ref_destroy(b->ring, nullptr);
  b->ring = nullptr;
  b->poly_nverts = 0;
  add_reference(b, v);
}

// The tail is noted before the new reference goes in, since the edge starts there. A run of n
// vertices yields n - 1 edges; nothing joins the last to the first.
void fa_builder_add(FaFacetBuilder *b, FaSurfaceVertex *v) {
  CtVref previous = b->ring;
  const CtNat32 before = b->poly_nverts;
  add_reference(b, v);
  if ((b->flags & FA_BUILD_EDGES) && previous && b->poly_nverts > before) add_edge(b, previous);
}

// The ring leaves the builder first, so that whichever way this ends the next begin does not free
// it again. Without a begin there is no ring and nothing happens.
void fa_builder_end(FaFacetBuilder *b) {
  CtVref ring = b->ring;
  b->ring = nullptr;
  if (!ring) return;
  const bool polygons = b->flags & FA_BUILD_POLYGONS;
  const CtNat32 least = polygons ? 3 : 2;
  /* The primitive, its polygons and vertices and their rings are the
   * builder's own, made here: made, set and destroyed without the checks
   * a program's handles take. */
  CtPoly poly = b->poly_nverts >= least ? pg_polygon_create_own(b->prim) : nullptr;
  if (!poly) {
    // Too few vertices is no error: two of them make a polyline but no polygon, and the run is
    // dropped quietly. With enough vertices a null poly means that making it failed.
    if (b->poly_nverts >= least) b->flags |= FA_BUILD_FAILED;
    drop_polyline_edges(b);
    ss_vertex_ref_destroy(ring, nullptr);
    return;
  }
  if (b->poly_first_edge) { /* the polyline's edges now know it */
    if (b->poly_edges >= 0) *at<CtEdge>(poly, b->poly_edges) = b->poly_first_edge;
    // The polyline's edges are the tail of the still open list, so walking to null meets them
    // alone.
    if (b->edge_polys >= 0)
      for (CtEdge e = b->poly_first_edge; e; e = *at<CtEdge>(e, b->edge_next))
        at<CtPoly>(e, b->edge_polys)[0] = poly;
    b->poly_first_edge = nullptr;
  }
  // The ring has to be in place before the plane is reset below, as that call is given just the
  // primitive and the polygon to work from.
  CtPrim prim = b->prim;
  *at<CtVref>(poly, b->poly_vrefs) = ring;
  *at<CtPoly>(poly, b->poly_next) = nullptr;
  CtData d;
  const CtContents c = CvPrimitiveGetContents(prim);
  if (CvContentsFindOffset(c, CV_PROP_POLY_PRIM) >= 0)
    pg_polygon_reset_own(prim, poly, CV_PROP_POLY_PRIM);
  if (CvContentsFindOffset(c, CV_PROP_POLY_NVERTS) >= 0) {
    CvDataSetGenericPtr(&d, &b->poly_nverts);
    pg_polygon_set_own(prim, poly, CV_PROP_POLY_NVERTS, &d);
  }
  /* A polygon whose plane cannot be computed is degenerate. */
  if (polygons && CvContentsFindOffset(c, CV_PROP_POLY_PLANE) >= 0 &&
      (pg_polygon_reset_own(prim, poly, CV_PROP_POLY_PLANE) & CV_STATUS_FAILED)) {
    // The polygon is not in the list yet, so nothing has to be unlinked. Its vertices stay in the
    // vertex list and its points in the bounds.
    pg_polygon_destroy(prim, poly);
    return;
  }
  for (CtNat32 k = 0; k < b->npoly_props; k++) {
    const CtProp p = b->poly_props[k];
    if (p == CV_PROP_POLY_VREFSCLIP || p == CV_PROP_POLY_FLAGS || p == CV_PROP_POLY_PRIM ||
        p == CV_PROP_POLY_NVERTS || p == CV_PROP_POLY_PLANE)
      continue;
    /* A polyline has no plane, area or centre. */
    if (!polygons && (p == CV_PROP_POLY_AREA || p == CV_PROP_POLY_CENTRE)) continue;
    if (p == CV_PROP_POLY_TOPOLOGY_DATA) {
      CvDataSetGenericPtr(&d, &b->topology);
      pg_polygon_set_own(prim, poly, p, &d);
    } else {
      pg_polygon_reset_own(prim, poly, p);
    }
  }
  // Linked last, once the polygon can no longer be dropped. The first polygon's previous link
  // waits for the finish, when the last polygon is known.
  if (b->last_poly) {
    *at<CtPoly>(b->last_poly, b->poly_next) = poly;
    if (b->poly_prev >= 0) *at<CtPoly>(poly, b->poly_prev) = b->last_poly;
  } else {
    b->first_poly = poly;
  }
  b->last_poly = poly;
  b->npolys++;
}

// The rings are closed before the failure tests because fa_builder_discard relies on this for
// failed runs too. A list of one record ends up pointing to itself.
CtStatus fa_builder_finish(FaFacetBuilder *b) {
  CtPrim prim = b->prim;
  if (!prim) return CV_STATUS_FAILED;
  set_ptr(prim, CV_PROP_PRIM_PARENT, b->surface_prim);
  set_ptr(prim, CV_PROP_PRIM_POLYS, b->first_poly);
  set_ptr(prim, CV_PROP_PRIM_VERTS, b->first_vert);
  if (b->last_vert) *at<CtVert>(b->last_vert, b->vert_next) = b->first_vert;
  if (b->last_poly) {
    *at<CtPoly>(b->last_poly, b->poly_next) = b->first_poly;
    if (b->poly_prev >= 0) *at<CtPoly>(b->first_poly, b->poly_prev) = b->last_poly;
  }
  drop_polyline_edges(b); /* of a polyline never ended */
  // The drop above had to come first: it follows the edges to a null link, which a closed ring no
  // longer has.
  if (b->first_edge) {
    *at<CtEdge>(b->last_edge, b->edge_next) = b->first_edge;
    set_ptr(prim, CV_PROP_PRIM_EDGES, b->first_edge);
  }
  if (b->flags & FA_BUILD_FAILED) return CV_STATUS_ERROR_MEMORY;
  if (!b->first_vert || !b->first_poly) return CV_STATUS_FAILED;
  set_ptr(prim, CV_PROP_PRIM_NEXT, nullptr);
  for (CtNat32 k = 0; k < b->nprim_props; k++) {
    const CtProp p = b->prim_props[k];
    switch (p) {
    case CV_PROP_PRIM_NPOLYS: set_nat32(prim, p, b->npolys); break;
    case CV_PROP_PRIM_NVERTS: set_nat32(prim, p, b->nverts); break;
    case CV_PROP_PRIM_BOUNDS: {
      CtData d;
      CvDataSetFloatPtr(&d, b->bounds);
      pg_prim_set_property(prim, p, &d);
      break;
    }
    case CV_PROP_PRIM_EDGES:
      // With no edges made, the reset replaces what the copy brought along from the surface;
      // otherwise the pointer was set above.
      if (!b->first_edge) pg_prim_reset_property(prim, p);
      break;
    case CV_PROP_PRIM_NEDGES:
      if (b->first_edge)
        set_nat32(prim, p, b->nedges);
      else
        pg_prim_reset_property(prim, p);
      break;
    case CV_PROP_PRIM_TOPOLOGY_DATA: set_ptr(prim, p, b->topology); break;
    default: break;
    }
  }
  return 0;
}

// The status of the finish does not matter here. Once prim is null, a second call does nothing.
void fa_builder_discard(FaFacetBuilder *b) {
  if (b->ring) CvVertexReferenceDestroy(b->prim, b->ring, CV_FALSE);
  b->ring = nullptr;
  if (b->prim) {
    fa_builder_finish(b); /* rings closed, so the destroy walks them */
    CvPrimitiveDestroy(b->prim);
  }
  b->prim = nullptr;
}

// The sink stores the address of b, so the builder has to stay in place until the last call
// through it.
FaPolygonSink fa_builder_sink(FaFacetBuilder *b) {
  return FaPolygonSink{b, sink_begin, sink_add, sink_end, sink_finish};
}
