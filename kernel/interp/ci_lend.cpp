/* ci_lend.cpp - the interpreter's memory lent to data objects (ci_lend.h).
 *
 * Holders, and the variables whose memory a call was given the address
 * of, are kept in open-addressed sets of pointers (none twice, however
 * often a data object is set); what is kept aside is a short list looked
 * over whenever memory is let go. */
#include "ci_lend.h"

#include <stdint.h>
#include <string.h>

#include "ci_handles.h"
#include "ci_interp.h"
#include "ci_known.h"
#include "ci_limits.h"
#include "ci_rows.h"
#include "core/mm_alloc.h"

namespace {

/* A set of pointers: null marks an empty slot; room is a power of two. */
struct PtrSet {
  const void **slots;
  size_t room, count;
};

PtrSet holders;  /* CtData records that hold a pointer */
PtrSet exposed;  /* variables whose memory a call was given */
PtrSet pointing; /* variables whose own pointers name the interpreter's memory */

struct Kept {
  void *storage;      /* array storage (mm_alloc), or null */
  size_t bytes;       /* its size, or a record's */
  CiVariable *record; /* a variable's record, or null */
};
Kept *kept;
size_t kept_room, kept_count;

size_t slot_of(const void *p, size_t room) {
  uintptr_t h = (uintptr_t)p >> 3;
  h ^= h >> 17;
  h *= (uintptr_t)0x9E3779B97F4A7C15ull;
  return (size_t)(h >> 7) & (room - 1);
}

void slots_put(const void **slots, size_t room, const void *p) {
  size_t k = slot_of(p, room);
  while (slots[k] && slots[k] != p) k = (k + 1) & (room - 1);
  slots[k] = p;
}

bool set_has(const PtrSet &s, const void *p) {
  if (!s.room) return false;
  for (size_t k = slot_of(p, s.room); s.slots[k]; k = (k + 1) & (s.room - 1))
    if (s.slots[k] == p) return true;
  return false;
}

void set_add(PtrSet &s, const void *p) {
  if (!p || set_has(s, p)) return;
  if ((s.count + 1) * 2 > s.room) {
    const size_t room = s.room ? s.room * 2 : 64;
    const void **grown = (const void **)mm_alloc(room * sizeof *grown);
    if (!grown) return;
    memset(grown, 0, room * sizeof *grown);
    for (size_t k = 0; k < s.room; k++)
      if (s.slots[k]) slots_put(grown, room, s.slots[k]);
    mm_free(s.slots);
    s.slots = grown;
    s.room = room;
  }
  slots_put(s.slots, s.room, p);
  s.count++;
}

/* Keeps only the members `keep` answers true for. */
template <typename Keep>
void set_filter(PtrSet &s, Keep keep) {
  bool drops = false;
  for (size_t k = 0; k < s.room && !drops; k++) drops = s.slots[k] && !keep(s.slots[k]);
  if (!drops) return;
  const void **fresh = (const void **)mm_alloc(s.room * sizeof *fresh);
  if (!fresh) return; /* kept as they are: a member too many keeps memory longer */
  memset(fresh, 0, s.room * sizeof *fresh);
  s.count = 0;
  for (size_t k = 0; k < s.room; k++)
    if (s.slots[k] && keep(s.slots[k])) {
      slots_put(fresh, s.room, s.slots[k]);
      s.count++;
    }
  mm_free(s.slots);
  s.slots = fresh;
}

void set_clear(PtrSet &s) {
  mm_free(s.slots);
  s = {};
}

bool inside(const void *p, const void *block, size_t bytes) {
  return (uintptr_t)p >= (uintptr_t)block && (uintptr_t)p - (uintptr_t)block < bytes;
}

/* Where a live holder points, or null. */
const void *target_of(const void *member) {
  const CtData *h = (const CtData *)member;
  if (ci_known_dead(h) || !ci_lend_tag_points(h->type)) return nullptr;
  const CtNat32 tag = h->type;
  const bool array = (tag >= CV_TYPE_INT32_ARRAY && tag <= CV_TYPE_ENUM_ARRAY) ||
                     tag == CV_TYPE_DATA_ARRAY || tag == CV_TYPE_POINTER_ARRAY || tag == 47;
  return array ? h->value.array.elements : h->value.ptr;
}

const void *kept_block(const Kept &k) {
  return k.storage ? (const void *)k.storage : (const void *)k.record;
}

/* The pointers a variable itself holds: the value of a pointer (a CtData*,
 * a CtFloat*, a generic pointer or handle), or the elements of an array of
 * generic pointers; none for a variable let go. */
size_t pointers_of(const CiVariable *v, const void *const **first) {
  if (!v->type || !v->desc) return 0;
  const CiTypeDesc *shape = ci_effective_desc(v->type, v->desc);
  if (shape->kind == CI_POINTER || (v->type->code == CV_TYPE_POINTER && shape->kind == CI_PLAIN)) {
    *first = (const void *const *)&v->value.value.ptr;
    return v->has_value ? 1 : 0;
  }
  if (v->type->code == CV_TYPE_POINTER && v->storage) {
    *first = (const void *const *)v->storage;
    return v->value.value.array.count;
  }
  return 0;
}

bool variable_points_into(const void *member, const void *block, size_t bytes) {
  const void *const *p = nullptr;
  const size_t n = pointers_of((const CiVariable *)member, &p);
  for (size_t k = 0; k < n; k++)
    if (inside(p[k], block, bytes)) return true;
  return false;
}

bool in_kept(const void *p) {
  for (size_t k = 0; k < kept_count; k++)
    if (inside(p, kept_block(kept[k]), kept[k].bytes)) return true;
  return false;
}

/* True when a data object or a variable's own pointer points into the
 * block. */
bool pointed_into(const void *block, size_t bytes) {
  for (size_t k = 0; k < holders.room; k++)
    if (holders.slots[k] && inside(target_of(holders.slots[k]), block, bytes)) return true;
  for (size_t k = 0; k < pointing.room; k++)
    if (pointing.slots[k] && variable_points_into(pointing.slots[k], block, bytes)) return true;
  return false;
}

/* Frees a block or record no holder points into: the holders that lie in
 * it go with it. */
void give_back(const Kept &k) {
  const void *block = kept_block(k);
  set_filter(holders, [&](const void *h) { return !inside(h, block, k.bytes); });
  set_filter(pointing, [&](const void *v) { return !inside(v, block, k.bytes); });
  if (k.storage)
    ci_array_storage_free(k.storage, k.bytes);
  else if (ci_state)
    CvFreeListDeallocate(ci_state->variables, k.record);
}

/* Gives back what was kept aside and no holder points into any more;
 * forgets holders that point nowhere. */
void sweep(void) {
  set_filter(holders, [](const void *h) { return target_of(h) != nullptr; });
  for (size_t k = 0; k < kept_count;) {
    if (pointed_into(kept_block(kept[k]), kept[k].bytes)) {
      k++;
      continue;
    }
    const Kept gone = kept[k];
    kept[k] = kept[--kept_count];
    give_back(gone);
  }
}

/* Lets go of a block or record: given back, or kept aside. */
void let_go(const Kept &k) {
  if (!holders.count && !pointing.count && !kept_count) return give_back(k);
  sweep();
  if (!pointed_into(kept_block(k), k.bytes)) return give_back(k);
  if (kept_count == kept_room) {
    const size_t room = kept_room ? kept_room * 2 : 16;
    Kept *grown = (Kept *)mm_realloc(kept, room * sizeof *grown);
    if (!grown) return; /* neither freed nor reused: lost, never read freed */
    kept = grown;
    kept_room = room;
  }
  kept[kept_count++] = k;
}

bool variable_owns(const CiVariable *v, const void *p) {
  if (inside(p, v, sizeof *v)) return true;
  if (!v->storage) return false;
  const size_t bytes = (size_t)v->value.value.array.count * ci_type_size(v->type->code);
  return inside(p, v->storage, bytes ? bytes : 1);
}

} // namespace

bool ci_lend_tag_points(CtNat32 tag) {
  return (tag >= CV_TYPE_STRING && tag <= CV_TYPE_POINT_PTR) || tag == CV_TYPE_DATA_PTR ||
         (tag >= CV_TYPE_INT32_ARRAY && tag <= CV_TYPE_ENUM_ARRAY) || tag == CV_TYPE_DATA_ARRAY ||
         tag == CV_TYPE_POINTER_ARRAY || tag == 47;
}

void ci_lend_note(const CtData *holder) {
  if (holder && ci_lend_tag_points(holder->type)) set_add(holders, holder);
}

void ci_lend_expose(const CiVariable *variable) { set_add(exposed, variable); }

void ci_lend_note_variable(const CiVariable *variable) {
  if (!variable || (!exposed.count && !kept_count) || set_has(pointing, variable)) return;
  const void *const *p = nullptr;
  const size_t n = pointers_of(variable, &p);
  for (size_t k = 0; k < n; k++)
    if (ci_lend_owned(p[k])) return set_add(pointing, variable);
}

bool ci_lend_dangles(const CiVariable *variable) {
  if (!variable || !kept_count || !set_has(pointing, variable)) return false;
  const void *const *p = nullptr;
  const size_t n = pointers_of(variable, &p);
  for (size_t k = 0; k < n; k++)
    if (in_kept(p[k])) return true;
  return false;
}

bool ci_lend_let_go(const void *p) { return p && in_kept(p); }

void ci_lend_sweep(void) {
  if (holders.count || pointing.count || kept_count) sweep();
}

void ci_lend_after_call(const CiFunction *function, const CtData *arguments, int given,
                        void *const *temporary) {
  int k = 0;
  for (const CiArg *a = function->args; a && k < given; a = a->next, k++) {
    if (a->type->code != CV_TYPE_DATA) continue;
    if (ci_effective_desc(a->type, a->desc)->kind != CI_POINTER) continue;
    const CtData *holder = (const CtData *)arguments[k].value.ptr;
    if (!holder || (temporary && temporary[k] == holder)) continue;
    ci_lend_note(holder);
  }
}

void ci_lend_release_storage(void *storage, size_t bytes) {
  if (storage) let_go({storage, bytes ? bytes : 1, nullptr});
}

void ci_lend_release_record(CiVariable *variable) {
  if (!variable) return;
  if (set_has(exposed, variable)) set_filter(exposed, [&](const void *v) { return v != variable; });
  let_go({nullptr, sizeof *variable, variable});
}

bool ci_lend_pointed(const void *block, size_t bytes) {
  sweep();
  return block && pointed_into(block, bytes ? bytes : 1);
}

bool ci_lend_owned(const void *p) {
  if (!p) return false;
  if (in_kept(p)) return true;
  for (size_t k = 0; k < exposed.room; k++)
    if (exposed.slots[k] && variable_owns((const CiVariable *)exposed.slots[k], p)) return true;
  return false;
}

bool ci_lend_destroy_fits(const CiFunction *function, const CtData *arguments, int given,
                          void *const *temporary, const char *const *texts, CtData *result) {
  const int k = ci_destroyed_argument(function);
  if (k < 0 || k >= given) return true;
  const void *p = arguments[k].value.ptr;
  if (!p || !((temporary && temporary[k] == p) || ci_lend_owned(p))) return true;
  char named[96];
  if (texts && texts[k])
    snprintf(named, sizeof named, "%s", texts[k]);
  else
    snprintf(named, sizeof named, "%s argument %d (%p)", function->name, k + 1, p);
  ci_post_unknown_pointer(named);
  if (function->return_type->code == CV_TYPE_STATUS)
    ci_fail_status(result);
  else if (ci_effective_desc(function->return_type, function->return_desc)->kind == CI_POINTER ||
           function->return_type->code == CV_TYPE_POINTER)
    ci_fail_handle(result);
  ci_refuse_call();
  return false;
}

void ci_lend_stop(void) {
  for (size_t k = 0; k < kept_count; k++) ci_array_storage_free(kept[k].storage, kept[k].bytes);
  mm_free(kept);
  kept = nullptr;
  kept_room = kept_count = 0;
  set_clear(holders);
  set_clear(exposed);
  set_clear(pointing);
}
