/* ss_handle.cpp - the record of every object a handle names (ss_handle.h).
 *
 * Open addressing over addresses; a slot is emptied only when the table
 * is rebuilt, which drops dead slots once they outnumber the live ones (a
 * dropped address is then unknown, which every check refuses as well).
 * The table lives outside the kernel's heap counts: it is the kernel's
 * own bookkeeping, not an object a program made. */
#include "ss_handle.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "cv_geom.h"
#include "cv_memory.h"
#include "cv_shader.h"
#include "cv_xform.h"
#include "pg_vars.h"
#include "ss_diagn.h"
#include "ss_msgs.h"

namespace {

/* GONE: a dead address whose memory may since serve anything (the heap
 * took it back): it answers as never known. */
enum SlotState : CtNat8 { EMPTY = 0, LIVE, DEAD, GONE };

struct Slot {
  uintptr_t p;
  CtNat32 holds; /* holders the kernel counted that name it */
  CtNat8 kind;
  CtNat8 state;
};

Slot *slots;
size_t size, used, live, live_refs;
bool pool_claimed[SS_KIND_COUNT]; /* the kernel's own pool of the kind exists */
CtGref *roots[8];
SsDropFunc drops[SS_KIND_COUNT];

size_t hash(uintptr_t p) { return (size_t)((p >> 3) * 0x9E3779B97F4A7C15ull) & (size - 1); }

Slot *find(const void *pointer) {
  const uintptr_t p = (uintptr_t)pointer;
  if (!size || !p) return nullptr;
  for (size_t i = hash(p);; i = (i + 1) & (size - 1)) {
    if (slots[i].p == p) return &slots[i];
    if (slots[i].state == EMPTY) return nullptr;
  }
}

/* Rebuilds the table at `want` slots, keeping live slots (and dead ones
 * while they are few). */
bool rebuild(size_t want) {
  Slot *fresh = (Slot *)calloc(want, sizeof(Slot));
  if (!fresh) return false;
  const bool keep_dead = used - live < live;
  Slot *old = slots;
  const size_t old_size = size;
  slots = fresh;
  size = want;
  used = 0;
  for (size_t k = 0; k < old_size; k++) {
    if (old[k].state == EMPTY || old[k].state == GONE || (old[k].state == DEAD && !keep_dead))
      continue;
    size_t i = hash(old[k].p);
    while (slots[i].state != EMPTY) i = (i + 1) & (size - 1);
    slots[i] = old[k];
    used++;
  }
  free(old);
  return true;
}

Slot *add(const void *pointer) {
  if (Slot *s = find(pointer)) return s;
  if ((used + 1) * 2 > size && !rebuild(size ? (live * 4 > size ? size * 2 : size) : 1024))
    return nullptr;
  size_t i = hash((uintptr_t)pointer);
  while (slots[i].state != EMPTY) i = (i + 1) & (size - 1);
  slots[i].p = (uintptr_t)pointer;
  slots[i].state = DEAD;
  slots[i].holds = 0;
  used++;
  return &slots[i];
}

const CtString kind_names[SS_KIND_COUNT] = {
    "nothing", "primitive",        "reference node", "data object", "shader", "material",
    "texture", "transform",        "view",           "free list",   "image",  "memory block",
    "file",    "facet refinement",
};

CtNat32 drop_item(void *holder, const void *dying) {
  CtGref node = (CtGref)holder;
  if (node->item != dying) return 0;
  node->item = nullptr;
  return 1;
}

/* Every live holder that names the dying object names nothing from now
 * on. A search of the table: made only for an object destroyed while
 * held, which the kernel's own paths avoid by letting go first. */
void detach(Slot *dying) {
  drops[SS_KIND_REF] = drop_item;
  for (size_t k = 0; k < size && dying->holds; k++) {
    Slot &s = slots[k];
    if (s.state != LIVE || !drops[s.kind]) continue;
    const CtNat32 dropped = drops[s.kind]((void *)s.p, (const void *)dying->p);
    dying->holds = dropped < dying->holds ? dying->holds - dropped : 0;
  }
  dying->holds = 0;
}

CtStatus refuse(const void *p, SsKind kind, CtString who) {
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_HANDLE_NOT_LIVE, CV_MODULE_SYSTEM);
  ss_diag_arg_string(who);
  ss_diag_arg_pointer(p);
  ss_diag_arg_string(kind_names[kind]);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

} // namespace

static SsKind pool_kind(CtNat32 pool_id) {
  switch (pool_id) {
  case PG_POOL_PRIM: return SS_KIND_PRIM;
  case CV_POOL_GREF: return SS_KIND_REF;
  case CV_POOL_DATA: return SS_KIND_DATA;
  case CV_POOL_SHADER: return SS_KIND_SHADER;
  case CV_POOL_MATERIAL: return SS_KIND_MATERIAL;
  case CV_POOL_TEXTURE: return SS_KIND_TEXTURE;
  case CV_POOL_TRANSFORM: return SS_KIND_TRANSFORM;
  case CV_MODULE_FACET << 16 | 1: return SS_KIND_REFINEMENT;
  default: return SS_KIND_NONE;
  }
}

SsKind ss_handle_pool_claim(CtNat32 pool_id) {
  const SsKind kind = pool_kind(pool_id);
  if (kind == SS_KIND_NONE || pool_claimed[kind]) return SS_KIND_NONE;
  pool_claimed[kind] = true;
  return kind;
}

void ss_handle_pool_unclaim(SsKind kind) {
  if (kind < SS_KIND_COUNT) pool_claimed[kind] = false;
}

CtString ss_handle_kind_name(SsKind kind) {
  return kind < SS_KIND_COUNT ? kind_names[kind] : "nothing";
}

void ss_handle_born(const void *p, SsKind kind) {
  Slot *s = p ? add(p) : nullptr;
  if (!s) return;
  if (s->state == LIVE && s->kind == SS_KIND_REF) live_refs--;
  if (s->state != LIVE) live++;
  s->state = LIVE;
  s->kind = (CtNat8)kind;
  s->holds = 0;
  if (kind == SS_KIND_REF) live_refs++;
}

void ss_handle_died(const void *p) {
  Slot *s = find(p);
  if (!s || s->state != LIVE) return;
  if (s->holds) detach(s);
  /* Heap memory goes back to the heap, which may hand it to anything;
   * a free list's record stays in its list, for its kind only. A FILE
   * and an image stay dead: the kernel lets a caller's own records of
   * those kinds through, and a destroyed one must not pass as such. */
  const bool heap =
      s->kind == SS_KIND_MEMORY || s->kind == SS_KIND_VIEW || s->kind == SS_KIND_FREE_LIST;
  s->state = heap ? GONE : DEAD;
  live--;
  if (s->kind == SS_KIND_REF) {
    live_refs--;
    for (CtGref *root : roots)
      if (root && *root == (CtGref)p) *root = nullptr;
  }
}

void ss_handle_forget(const void *p) {
  Slot *s = find(p);
  if (!s || s->state == EMPTY || s->state == GONE) return;
  if (s->state == LIVE) {
    live--;
    if (s->kind == SS_KIND_REF) live_refs--;
  }
  s->state = GONE;
  s->holds = 0;
}

SsKind ss_handle_kind(const void *p) {
  const Slot *s = find(p);
  return s && s->state == LIVE ? (SsKind)s->kind : SS_KIND_NONE;
}

bool ss_handle_dead(const void *p) {
  const Slot *s = find(p);
  return s && s->state == DEAD;
}

CtStatus ss_handle_check(const void *p, SsKind kind, CtString who) {
  if (!p || ss_handle_kind(p) == kind) return CV_STATUS_OK;
  return refuse(p, kind, who);
}

CtStatus ss_handle_check_foreign(const void *p, SsKind kind, CtString who) {
  const Slot *s = find(p);
  if (!s || s->state == GONE || (s->state == LIVE && s->kind == kind)) return CV_STATUS_OK;
  return refuse(p, kind, who);
}

CtStatus ss_handle_may_destroy(const void *p, SsKind kind, CtString who) {
  if (CtStatus s = ss_handle_check(p, kind, who)) return s;
  if (p && ss_frame_running() && ss_handle_held(p)) return ss_frame_refuse(who);
  return CV_STATUS_OK;
}

CtStatus ss_handle_check_value(const void *p, SsKind kind, CtString who) {
  const bool own = kind == SS_KIND_FILE || kind == SS_KIND_IMAGE || kind == SS_KIND_DATA;
  return own ? ss_handle_check_foreign(p, kind, who) : ss_handle_check(p, kind, who);
}

void ss_handle_hold(const void *item) {
  Slot *s = find(item);
  if (s && s->state == LIVE) s->holds++;
}

void ss_handle_release(const void *item) {
  Slot *s = find(item);
  if (s && s->state == LIVE && s->holds) s->holds--;
}

void ss_handle_holder(SsKind kind, SsDropFunc drop) {
  if (kind < SS_KIND_COUNT) drops[kind] = drop;
}

bool ss_handle_held(const void *p) {
  const Slot *s = find(p);
  return s && s->state == LIVE && s->holds;
}

void ss_handle_root(CtGref *root) {
  for (CtGref *&r : roots)
    if (!r || r == root) {
      r = root;
      return;
    }
}

bool ss_handle_is_root(CtGref node) {
  for (CtGref *root : roots)
    if (root && node && *root == node) return true;
  return false;
}

void ss_handle_unroot(CtGref *root) {
  for (CtGref *&r : roots)
    if (r == root) r = nullptr;
}

CtStatus ss_ring_check(CtGref list, SsKind items_kind, CtString who) {
  if (!list) return CV_STATUS_OK;
  CtGref node = list;
  for (size_t steps = 0;; steps++) {
    if (ss_handle_kind(node) != SS_KIND_REF) return refuse(node, SS_KIND_REF, who);
    if (items_kind != SS_KIND_NONE && node->item && ss_handle_kind(node->item) != items_kind)
      return refuse(node->item, items_kind, who);
    node = node->next;
    if (node == list) return CV_STATUS_OK;
    if (steps > live_refs) break;
  }
  ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_RING_OPEN, CV_MODULE_SYSTEM);
  ss_diag_arg_string(who);
  ss_diag_arg_pointer(list);
  ss_diag_post();
  return CV_STATUS_WARNING_ARGUMENT;
}

int ss_ring_reaches(CtGref from, CtGref target) {
  CtGref node = from;
  for (size_t steps = 0; steps <= live_refs; steps++) {
    if (node == target) return 1;
    if (ss_handle_kind(node) != SS_KIND_REF) return -1;
    node = node->next;
    if (node == from) return 0;
  }
  return -1;
}

void ss_handle_reset(void) {
  free(slots);
  slots = nullptr;
  size = used = live = live_refs = 0;
  for (CtGref *&r : roots) r = nullptr;
  ss_frame_reset();
  for (bool &claimed : pool_claimed) claimed = false;
}
