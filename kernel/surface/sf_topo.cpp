/* sf_topo.cpp - trimming topology: faces, face loops (rings of face edges
 * through their next fields, the loop keeping the last), face edges on
 * surface curves, and edges that join face edges (rings through their link
 * records) with shared, reference-counted end vertices. */
#include "sf_topo.h"

#include <initializer_list>

#include "core/ss_data.h"
#include "core/ss_diagn.h"
#include "interp/ss_journ.h"
#include "sf_class.h"
#include "sf_curve.h"
#include "sf_msgs.h"
#include "sf_props.h"
#include "core/ss_flist.h"

namespace {

#define SF_DEAD reinterpret_cast<CtPointer>(0xDEAD)

// The class functions get an SfEntity and treat it as the whole element, which relies on head
// being the first member.
CtStatus free_face(SfEntity *e) { return ss_flist_deallocate_own(sf_state->face_pool, e); }
CtStatus free_loop(SfEntity *e) { return ss_flist_deallocate_own(sf_state->loop_pool, e); }
CtStatus free_face_edge(SfEntity *e) {
  auto *fe = reinterpret_cast<CtFaceEdge>(e);
  if (fe->link) ss_flist_deallocate_own(sf_state->link_pool, fe->link);
  return ss_flist_deallocate_own(sf_state->face_edge_pool, e);
}
CtStatus free_edge(SfEntity *e) { return ss_flist_deallocate_own(sf_state->edge_pool, e); }

CtString face_name(SfEntity *) { return "face"; }
CtString loop_name(SfEntity *) { return "face-loop"; }
CtString face_edge_name(SfEntity *) { return "face-edge"; }
CtString edge_name(SfEntity *) { return "edge"; }
CtNat32 face_kind(SfEntity *) { return CV_TOPOLOGY_FACE; }
CtNat32 loop_kind(SfEntity *) { return CV_TOPOLOGY_FACE_LOOP; }
CtNat32 face_edge_kind(SfEntity *) { return CV_TOPOLOGY_FACE_EDGE; }
CtNat32 edge_kind(SfEntity *) { return CV_TOPOLOGY_EDGE; }
CtPointer face_field(SfEntity *) { return nullptr; }
CtPointer loop_field(SfEntity *e) { return reinterpret_cast<CtFaceLoop>(e)->face; }
CtPointer face_edge_field(SfEntity *e) { return reinterpret_cast<CtFaceEdge>(e)->loop; }
CtPointer edge_field(SfEntity *e) { return reinterpret_cast<SfEdge *>(e)->first; }

void print_data_word(SfEntity *e) {
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_DATA_WORD, CV_MODULE_SURFACE);
  ss_diag_arg_pointer(e->data);
  ss_diag_post();
}

CtStatus face_debug(SfEntity *e) {
  auto *f = reinterpret_cast<SfFace *>(e);
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_FACE, CV_MODULE_SURFACE);
  ss_diag_arg_pointer(f);
  ss_diag_arg_pointer(f->first_loop);
  ss_diag_arg_pointer(f->surface);
  ss_diag_arg_int(f->references);
  ss_diag_post();
  print_data_word(e);
  return 0;
}

CtStatus loop_debug(SfEntity *e) {
  auto *l = reinterpret_cast<CtFaceLoop>(e);
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_LOOP, CV_MODULE_SURFACE);
  ss_diag_arg_pointer(l);
  ss_diag_arg_pointer(l->face);
  ss_diag_arg_pointer(l->next);
  ss_diag_arg_pointer(l->last);
  ss_diag_post();
  print_data_word(e);
  return 0;
}

CtStatus face_edge_debug(SfEntity *e) {
  auto *fe = reinterpret_cast<CtFaceEdge>(e);
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_FACE_EDGE, CV_MODULE_SURFACE);
  ss_diag_arg_pointer(fe);
  ss_diag_arg_pointer(fe->loop);
  ss_diag_arg_pointer(fe->next);
  ss_diag_arg_pointer(fe->curve);
  ss_diag_post();
  if (fe->link) {
    ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_FACE_EDGE_LINK, CV_MODULE_SURFACE);
    ss_diag_arg_pointer(fe->link->edge);
    ss_diag_arg_pointer(fe->link->next);
    ss_diag_arg_pointer(fe->link->facet_slot);
    ss_diag_arg_int((CtInt32)fe->link->flags);
    ss_diag_post();
  }
  if (fe->curve) fe->curve->cls->debug(fe->curve);
  print_data_word(e);
  return 0;
}

CtStatus edge_debug(SfEntity *e) {
  auto *edge = reinterpret_cast<SfEdge *>(e);
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_EDGE, CV_MODULE_SURFACE);
  ss_diag_arg_pointer(edge);
  ss_diag_arg_pointer(edge->first);
  ss_diag_arg_pointer(edge->start);
  ss_diag_arg_pointer(edge->finish);
  ss_diag_arg_pointer(edge->facet_slot);
  ss_diag_post();
  print_data_word(e);
  return 0;
}

const SfEntityClass kFaceClass = {free_face, face_name, face_kind, face_field, face_debug};
const SfEntityClass kLoopClass = {free_loop, loop_name, loop_kind, loop_field, loop_debug};
const SfEntityClass kFaceEdgeClass = {free_face_edge, face_edge_name, face_edge_kind,
                                      face_edge_field, face_edge_debug};
const SfEntityClass kEdgeClass = {free_edge, edge_name, edge_kind, edge_field, edge_debug};

// T{} resets every field before the class is set, so a new entity carries no links or references
// from an earlier use of the element. Answers null when the pool gives nothing.
template <typename T>
T *entity_new(CtFreeList pool, const SfEntityClass *cls) {
  auto *e = static_cast<T *>(ss_flist_allocate_own(pool));
  if (!e) return nullptr;
  *e = T{};
  e->head.cls = cls;
  e->head.data = nullptr;
  return e;
}

// The data word is overwritten before the class's destroy, because the element is back in its pool
// afterwards and must not be touched.
void entity_destroy(SfEntity *e) {
  e->data = SF_DEAD;
  e->cls->destroy(e);
}

// A link record alone is not enough: leaving an edge keeps the record and only clears its edge
// pointer.
bool on_edge(CtFaceEdge fe) { return fe->link && fe->link->edge; }

// CvFaceEdgeLinkEnds adds a reference for each slot it fills, so a shared vertex is freed only
// when the last slot lets go.
void vertex_release(SfVertexRef *v) {
  if (v && --v->references <= 0) ss_flist_deallocate_own(sf_state->vertex_pool, v);
}

void edge_destroy(SfEdge *edge) {
  vertex_release(edge->start);
  vertex_release(edge->finish);
  entity_destroy(&edge->head);
}

/* Takes the face edge out of its edge's ring; an edge left with none goes. */
void leave_edge(CtFaceEdge fe) {
  SfEdge *edge = fe->link->edge;
  if (fe->link->next == fe) {
    edge->first = nullptr;
  } else {
    // The ring is singly linked, so the predecessor is found by going all the way round. In a ring
    // A, B, C with A first, leaving A walks to C, sets C's next to B and makes B the first.
    CtFaceEdge p = fe;
    while (p->link->next != fe) p = p->link->next;
    p->link->next = fe->link->next;
    if (edge->first == fe) edge->first = fe->link->next;
  }
  fe->link->edge = nullptr;
  fe->link->next = fe;
  if (!edge->first) edge_destroy(edge);
}

// Leaving the edge comes first because it needs the link record, which the class's destroy frees.
// It also takes the edge along when this was its last face edge.
void face_edge_destroy(CtFaceEdge fe) {
  if (on_edge(fe)) leave_edge(fe);
  if (fe->curve) fe->curve->cls->destroy(fe->curve);
  entity_destroy(&fe->head);
}

/* Leaves the loop empty. */
void loop_empty(CtFaceLoop loop) {
  // The next of the last face edge is the first, so the ring is walked from first to last. The
  // successor and the end test are taken before the destroy, as fe is gone after it.
  CtFaceEdge last = loop->last;
  if (!last) return;
  CtFaceEdge fe = last->next;
  for (;;) {
    CtFaceEdge next = fe->next;
    bool done = fe == last;
    face_edge_destroy(fe);
    if (done) break;
    fe = next;
  }
  loop->last = nullptr;
}

void loop_unlink(CtFaceLoop loop) {
  SfFace *face = loop->face;
  if (!face) return;
  CtFaceLoop *at = &face->first_loop;
  while (*at && *at != loop) at = &(*at)->next;
  if (*at) *at = loop->next;
  loop->face = nullptr;
  loop->next = nullptr;
}

void loop_push(SfFace *face, CtFaceLoop loop) {
  loop->face = face;
  loop->next = face->first_loop;
  face->first_loop = loop;
}

// Calls fn from the first face edge to the last, and not at all for an empty loop. The successor
// is read before fn runs, so fn may change the next field of fe.
template <typename Fn>
void each_face_edge(CtFaceLoop loop, Fn fn) {
  CtFaceEdge last = loop->last;
  if (!last) return;
  CtFaceEdge fe = last->next;
  for (;;) {
    CtFaceEdge next = fe->next;
    fn(fe);
    if (fe == last) break;
    fe = next;
  }
}

/* Joins the edge's ring right after its first face edge (or as its first). */
CtStatus join_edge(CtFaceEdge fe, SfEdge *edge, bool sense) {
  if (!fe->link) {
    fe->link = static_cast<SfEdgeLink *>(ss_flist_allocate_own(sf_state->link_pool));
    if (!fe->link) return CV_STATUS_ERROR_MEMORY;
    *fe->link = SfEdgeLink{};
  }
  fe->link->edge = edge;
  fe->link->flags = sense ? SF_LINK_SENSE : 0;
  if (!edge->first) {
    edge->first = fe;
    fe->link->next = fe;
  } else {
    // With A first in a ring A, B, adding C gives A, C, B; first stays A.
    fe->link->next = edge->first->link->next;
    edge->first->link->next = fe;
  }
  return 0;
}

/* The slot of the vertex at a face edge's end. */
SfVertexRef **vertex_slot(CtFaceEdge fe, CtBoolean end) {
  bool sense = fe->link->flags & SF_LINK_SENSE;
  // With the sense flag set, end 0 picks the edge's finish and a nonzero end its start; without it
  // the two change places. The face edge must be on an edge, as the link is read unchecked.
  return (sense != (end != 0)) ? &fe->link->edge->finish : &fe->link->edge->start;
}

void set_vertex_data(SfVertexRef *v, CtPointer value) {
  if (v) v->data = value;
}

// Start and finish are the edge's own here, whatever the sense of the face edge that led to it.
void data_on_edge(SfEdge *edge, CtTopologyType flags, CtPointer value) {
  if (flags & CV_TOPOLOGY_EDGE) edge->head.data = value;
  if (flags & CV_TOPOLOGY_START_VERTEX) set_vertex_data(edge->start, value);
  if (flags & CV_TOPOLOGY_FINISH_VERTEX) set_vertex_data(edge->finish, value);
}

void data_on_face_edge(CtFaceEdge fe, CtTopologyType flags, CtPointer value) {
  if (flags & CV_TOPOLOGY_FACE_EDGE) {
    fe->head.data = value;
    if (on_edge(fe)) {
      bool sense = fe->link->flags & SF_LINK_SENSE;
      SfEdge *edge = fe->link->edge;
      // Start and finish are taken along the face edge, so without the sense flag its start is the
      // edge's finish.
      if (flags & CV_TOPOLOGY_START_VERTEX)
        set_vertex_data(sense ? edge->start : edge->finish, value);
      if (flags & CV_TOPOLOGY_FINISH_VERTEX)
        set_vertex_data(sense ? edge->finish : edge->start, value);
    }
    // The vertex flags are spent here, so data_on_edge below cannot apply them again in the edge's
    // own direction. For a face edge without the sense flag given START_VERTEX, that would write
    // the other vertex as well.
    flags &= ~(CV_TOPOLOGY_FACE_EDGE | CV_TOPOLOGY_START_VERTEX | CV_TOPOLOGY_FINISH_VERTEX);
  }
  // Without FACE_EDGE the vertex flags still stand and work in the edge's direction, but only
  // together with EDGE; vertex flags by themselves change nothing.
  if ((flags & CV_TOPOLOGY_EDGE) && on_edge(fe)) data_on_edge(fe->link->edge, flags, value);
}

void data_on_loop(CtFaceLoop loop, CtTopologyType flags, CtPointer value) {
  if (flags & CV_TOPOLOGY_FACE_LOOP) loop->head.data = value;
  if (flags & 0x3c)
    each_face_edge(loop, [&](CtFaceEdge fe) { data_on_face_edge(fe, flags, value); });
}

void data_on_face(SfFace *face, CtTopologyType flags, CtPointer value) {
  if (flags & CV_TOPOLOGY_FACE) face->head.data = value;
  if (flags & 0x3e)
    for (CtFaceLoop l = face->first_loop; l; l = l->next) data_on_loop(l, flags, value);
}

CtFaceLoop loop_new(void) { return entity_new<SfFaceLoop>(sf_state->loop_pool, &kLoopClass); }

CtPrim face_prim(SfFace *face) { return face && face->surface ? face->surface->prim : nullptr; }

} // namespace

/* ---- module services ---- */

CtStatus sf_topo_initialise(void) {
  // A set face_pool marks the pools as made, so a second start is refused instead of losing the
  // live ones.
  if (sf_state->face_pool) return CV_STATUS_ERROR_ARGUMENT;
  const CtNat32 base = CV_MODULE_SURFACE << 16;
  sf_state->face_pool = CvFreeListCreate(base | 0x11, sizeof(SfFace));
  sf_state->loop_pool = CvFreeListCreate(base | 0x12, sizeof(SfFaceLoop));
  sf_state->face_edge_pool = CvFreeListCreate(base | 0x13, sizeof(SfFaceEdge));
  sf_state->link_pool = CvFreeListCreate(base | 0x14, sizeof(SfEdgeLink));
  sf_state->edge_pool = CvFreeListCreate(base | 0x15, sizeof(SfEdge));
  sf_state->vertex_pool = CvFreeListCreate(base | 0x16, sizeof(SfVertexRef));
  bool ok = sf_state->face_pool && sf_state->loop_pool && sf_state->face_edge_pool &&
            sf_state->link_pool && sf_state->edge_pool && sf_state->vertex_pool;
  return ok ? 0 : CV_STATUS_ERROR_MEMORY;
}

CtStatus sf_topo_purge(void) {
  if (!sf_state->face_pool) return CV_STATUS_ERROR_ARGUMENT;
  for (CtFreeList pool : {sf_state->face_pool, sf_state->loop_pool, sf_state->face_edge_pool,
                          sf_state->link_pool, sf_state->edge_pool, sf_state->vertex_pool})
    CvFreeListPurge(pool);
  return 0;
}

CtStatus sf_topo_terminate(void) {
  if (!sf_state->face_pool) return CV_STATUS_ERROR_ARGUMENT;
  CtFreeList *pools[] = {&sf_state->face_pool, &sf_state->loop_pool, &sf_state->face_edge_pool,
                         &sf_state->link_pool, &sf_state->edge_pool, &sf_state->vertex_pool};
  // Clearing face_pool is what lets sf_topo_initialise run again.
  for (CtFreeList *pool : pools) {
    CvFreeListDestroy(*pool);
    *pool = nullptr;
  }
  return 0;
}

// The face takes over the surface: sf_face_release destroys it with the last reference. When the
// answer is null the surface stays the caller's.
SfFace *sf_face_create(SfEvaluatedSurface *surface) {
  auto *face = entity_new<SfFace>(sf_state->face_pool, &kFaceClass);
  if (!face) return nullptr;
  face->surface = surface;
  face->references = 1;
  return face;
}

void sf_face_release(SfFace *face) {
  if (!face || --face->references > 0) return;
  // Each loop is taken off the list before it is destroyed. The loops and their curves go before
  // the surface, since sf_face_set_curve_surfaces can have left curves pointing at it.
  while (CtFaceLoop loop = face->first_loop) {
    face->first_loop = loop->next;
    loop_empty(loop);
    entity_destroy(&loop->head);
  }
  if (face->surface) face->surface->cls->destroy(face->surface);
  entity_destroy(&face->head);
}

CtStatus sf_face_remove_facets(SfFace *face, CtPrim prim) {
  // With no callback set, or no primitive given or found by way of the face's surface, nothing is
  // removed and the answer is 0.
  auto destroy = (SfFacetDestroyFunc)CvCallBackGet(CV_CALL_FACET_DESTROY);
  if (!destroy) return 0;
  if (!prim) prim = face_prim(face);
  return prim ? destroy(prim) : 0;
}

void sf_face_set_curve_surfaces(SfFace *face, SfEvaluatedSurface *surface) {
  for (CtFaceLoop l = face->first_loop; l; l = l->next)
    each_face_edge(l, [&](CtFaceEdge fe) {
      if (fe->curve) fe->curve->surface = surface;
    });
}

void sf_face_print(SfFace *face) {
  face->head.cls->debug(&face->head);
  for (CtFaceLoop l = face->first_loop; l; l = l->next) {
    l->head.cls->debug(&l->head);
    each_face_edge(l, [](CtFaceEdge fe) {
      fe->head.cls->debug(&fe->head);
      if (!on_edge(fe)) return;
      fe->link->edge->head.cls->debug(&fe->link->edge->head);
      SfVertexRef *v = *vertex_slot(fe, CV_FALSE);
      if (!v) return;
      ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_VERTEX, CV_MODULE_SURFACE);
      ss_diag_arg_pointer(v);
      ss_diag_arg_pointer(v->data);
      ss_diag_arg_int(v->references);
      ss_diag_post();
    });
  }
}

/* ---- API ---- */

CtFaceEdge CvFaceEdgeCreate(CtSurfCurvClass cls, CtPointer data, CtDouble t0, CtDouble t1,
                            CtBoolean closed, CtBoolean linear, CtNat32 n,
                            const CtDouble discontinuities[]) {
  if (!sf_state) return nullptr;
  if (!cls || !data || (n && !discontinuities)) {
    sf_status(CV_STATUS_ERROR_ARGUMENT);
    return nullptr;
  }
  /* Refused like a missing argument: the data stays the caller's. */
  if (CtStatus s = ss_finite("CvFaceEdgeCreate", {t0, t1})) return sf_status(s), nullptr;
  if (CtStatus s = ss_finite_doubles("CvFaceEdgeCreate", discontinuities, n))
    return sf_status(s), nullptr;
  SfSurfaceCurve *curve =
      sf_curve_create(cls, data, nullptr, t0, t1, closed, linear, n, discontinuities);
  if (!curve) {
    sf_status(CV_STATUS_ERROR_MEMORY);
    return nullptr;
  }
  auto *fe = entity_new<SfFaceEdge>(sf_state->face_edge_pool, &kFaceEdgeClass);
  if (!fe) {
    curve->cls->destroy(curve);
    sf_status(CV_STATUS_ERROR_MEMORY);
    return nullptr;
  }
  fe->curve = curve;
  sf_status(0);
  return fe;
}

static CtStatus face_loop_add_face_edge(CtFaceLoop *loop, CtFaceEdge fe);

/* Journalled as the command form that answers the loop the call leaves
 * (a new one when the given one was null), so that a replay keeps it. */
CtStatus CvFaceLoopAddFaceEdge(CtFaceLoop *loop, CtFaceEdge fe) {
  // Without a journal the call goes straight on. Otherwise the suspend must be matched by the
  // resume below, so no return may come between.
  if (!ss_journal_suspend()) return face_loop_add_face_edge(loop, fe);
  // The arguments are taken before the call, because it replaces a null *loop with the new loop;
  // the result datum then holds that new value.
  const CtData args[2] = {ss_journal_datum(loop ? *loop : nullptr), ss_journal_datum(fe)};
  const CtStatus status = face_loop_add_face_edge(loop, fe);
  const CtData left = ss_journal_datum(loop ? *loop : nullptr);
  ss_journal_statement("JournalFaceLoopAddFaceEdge", args, 2, &left);
  ss_journal_resume();
  return status;
}

static CtStatus face_loop_add_face_edge(CtFaceLoop *loop, CtFaceEdge fe) {
  if (!sf_state || !loop) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  if (!fe) {
    if (!*loop) return sf_status(CV_STATUS_ERROR_ARGUMENT);
    loop_empty(*loop);
    return sf_status(0);
  }
  // A set loop or next means that fe is already in a ring; adding it again would break that ring.
  if (fe->loop || fe->next) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  if (!*loop) {
    *loop = loop_new();
    if (!*loop) return sf_status(CV_STATUS_ERROR_MEMORY);
  }
  CtFaceLoop l = *loop;
  // The loop keeps its last face edge, whose next is the first, so appending needs no walk. With
  // A, B in the ring, adding C sets C's next to A, B's next to C and last to C.
  if (!l->last) {
    fe->next = fe;
  } else {
    fe->next = l->last->next;
    l->last->next = fe;
  }
  l->last = fe;
  fe->loop = l;
  return sf_status(0);
}

CtStatus CvFaceLoopDestroy(CtFaceLoop loop) {
  if (!sf_state || !loop) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  CtStatus status = 0;
  if (loop->face) {
    // Facets go while loop->face is still set, as unlinking clears it. A failure there is kept for
    // the answer but does not stop the destruction.
    status = sf_face_remove_facets(loop->face, nullptr);
    loop_unlink(loop);
  }
  loop_empty(loop);
  entity_destroy(&loop->head);
  return sf_status(status);
}

SS_JOURNALLED(CtStatus, CvPrimitiveAddFaceLoop, (CtPrim prim, CtFaceLoop loop), prim, loop) {
  if (!sf_state || !sf_is_surface(prim)) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  SfFace *face;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  if (!loop) {
    if (face) {
      status |= sf_face_remove_facets(face, prim);
      status |= sf_write(prim, CV_PROP_PRIM_FACE_LOOP, (SfFace *)nullptr);
      sf_face_release(face);
    }
    return sf_status(status);
  }
  // A loop sits on one face at a time, because its single next field threads that face's list.
  if (loop->face) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  if (face) {
    status |= sf_face_remove_facets(face, prim);
    loop_push(face, loop);
    return sf_status(status);
  }
  SfEvaluatedSurface *surface = sf_surface_create(nullptr, nullptr, nullptr);
  face = surface ? sf_face_create(surface) : nullptr;
  if (!face) {
    if (surface) surface->cls->destroy(surface);
    return sf_status(CV_STATUS_ERROR_MEMORY);
  }
  CtStatus written = sf_write(prim, CV_PROP_PRIM_FACE_LOOP, face);
  // The loop is pushed only once the property holds the face. Releasing the face on failure
  // therefore destroys the face and its surface but leaves the loop with the caller.
  if (written) {
    sf_face_release(face);
    return sf_status(written);
  }
  loop_push(face, loop);
  return sf_status(status);
}

CtStatus CvFaceEdgeLink(CtFaceEdge a, CtFaceEdge b, CtBoolean opposite) {
  if (!sf_state || !a) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  if (!b) {
    if (!on_edge(a)) return sf_status(CV_STATUS_ERROR_ARGUMENT);
    // A null b dissolves the whole edge, not just a's part in it. edge->first stays set until the
    // walk ends, as it marks where the ring closes.
    SfEdge *edge = a->link->edge;
    CtFaceEdge fe = edge->first;
    do {
      CtFaceEdge next = fe->link->next;
      fe->link->edge = nullptr;
      fe->link->next = fe;
      fe = next;
    } while (fe != edge->first);
    edge->first = nullptr;
    edge_destroy(edge);
    return sf_status(0);
  }
  bool a_on = on_edge(a), b_on = on_edge(b);
  if (a_on && b_on) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  if (a_on || b_on) {
    CtFaceEdge linked = a_on ? a : b, other = a_on ? b : a;
    // The opposite argument is relative to the face edge already on the edge: sense set and
    // opposite nonzero give 1 != 1, so the other joins without the sense flag; sense clear and
    // opposite nonzero give it the flag.
    bool sense = ((linked->link->flags & SF_LINK_SENSE) != 0) != (opposite != 0);
    return sf_status(join_edge(other, linked->link->edge, sense));
  }
  auto *edge = entity_new<SfEdge>(sf_state->edge_pool, &kEdgeClass);
  if (!edge) return sf_status(CV_STATUS_ERROR_MEMORY);
  // The new edge runs in a's direction, so b gets the sense flag unless it is opposite. With b
  // equal to a the edge holds that single face edge.
  CtStatus status = join_edge(a, edge, true);
  if (!status && b != a) status = join_edge(b, edge, !opposite);
  return sf_status(status);
}

CtStatus CvFaceEdgeLinkEnds(CtFaceEdge a, CtBoolean enda, CtFaceEdge b, CtBoolean endb) {
  if (!sf_state || !a || !b) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  if (!on_edge(a) || !on_edge(b)) return sf_status(0);
  SfVertexRef **slot = vertex_slot(a, enda);
  SfVertexRef *v = *vertex_slot(b, endb);
  // The new reference is counted before the old one is dropped. When both ends name the same slot
  // and its vertex has a count of 1, it goes to 2 and back to 1; the other order would free it
  // while still in use.
  if (v) v->references++;
  vertex_release(*slot);
  *slot = v;
  return sf_status(0);
}

CtFaceLoop CvFaceLoopConcatenate(CtFaceLoop a, CtFaceLoop b) {
  if (!sf_state) return nullptr;
  if (!a || !b) {
    sf_status(0);
    return a ? a : b;
  }
  if (b->face) {
    if (a->face && a->face != b->face) {
      sf_status(CV_STATUS_ERROR_ARGUMENT);
      return nullptr;
    }
    sf_face_remove_facets(b->face, nullptr);
  } else if (a->face) {
    sf_face_remove_facets(a->face, nullptr);
    loop_push(a->face, b);
  }
  if (a->last) {
    each_face_edge(a, [&](CtFaceEdge fe) { fe->loop = b; });
    // Splices two rings by exchanging the next fields of their last face edges. With A, B in a and
    // C, D in b, B leads to C and D to A; last stays D, so b reads A, B, C, D.
    if (b->last) {
      CtFaceEdge a_first = a->last->next;
      a->last->next = b->last->next;
      b->last->next = a_first;
    } else {
      b->last = a->last;
    }
    a->last = nullptr;
  }
  // The emptied loop is destroyed when either loop was on a face. When both were free it stays
  // alive and empty, still the caller's to destroy.
  if (a->face) {
    loop_unlink(a);
    entity_destroy(&a->head);
  } else if (b->face) {
    entity_destroy(&a->head);
  }
  sf_status(0);
  return b;
}

CtStatus CvPrimitiveSetTopologyData(CtPrim prim, CtTopologyType flags, CtPointer value) {
  if (!sf_state || !sf_is_surface(prim) || !(flags & 0x3f))
    return sf_status(CV_STATUS_ERROR_ARGUMENT);
  SfFace *face;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  if (face) data_on_face(face, flags, value);
  return sf_status(status);
}

CtStatus CvFaceLoopSetTopologyData(CtFaceLoop loop, CtTopologyType flags, CtPointer value) {
  if (!sf_state || !loop || !(flags & 0x3f)) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  data_on_loop(loop, flags, value);
  return sf_status(0);
}

// A face edge on no edge takes only its own data: edge and vertex flags then have no effect and
// the answer is still 0.
CtStatus CvFaceEdgeSetTopologyData(CtFaceEdge fe, CtTopologyType flags, CtPointer value) {
  if (!sf_state || !fe || !(flags & 0x3f)) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  data_on_face_edge(fe, flags, value);
  return sf_status(0);
}
