/* ci_lend.cpp - the interpreter's memory lent to data objects (ci_lend.h).
 *
 * Holders are kept in an open-addressed set of pointers (no holder twice,
 * however often a data object is set); what is kept aside is a short list
 * looked over whenever memory is let go. */
#include "ci_lend.h"

#include <stdint.h>
#include <string.h>

#include "ci_interp.h"
#include "ci_handles.h"
#include "ci_known.h"
#include "ci_rows.h"
#include "core/mm_alloc.h"

namespace {

const CtData **holders;         /* the set: null for an empty slot */
size_t holder_room, holder_count; /* room: a power of two, or 0 */

struct Kept {
  void *storage;        /* array storage (mm_alloc), or null */
  size_t bytes;         /* its size, or a record's */
  CiVariable *record;   /* a variable's record, or null */
};
Kept *kept;
size_t kept_room, kept_count;

size_t slot_of(const CtData *p, size_t room) {
  uintptr_t h = (uintptr_t)p >> 3;
  h ^= h >> 17;
  h *= 0x9E3779B97F4A7C15ull;
  return (size_t)(h >> 7) & (room - 1);
}

void holder_put(const CtData **slots, size_t room, const CtData *p) {
  size_t k = slot_of(p, room);
  while (slots[k] && slots[k] != p) k = (k + 1) & (room - 1);
  slots[k] = p;
}

bool holders_grow(void) {
  const size_t room = holder_room ? holder_room * 2 : 64;
  const CtData **grown = (const CtData **)mm_alloc(room * sizeof *grown);
  if (!grown) return false;
  memset(grown, 0, room * sizeof *grown);
  for (size_t k = 0; k < holder_room; k++)
    if (holders[k]) holder_put(grown, room, holders[k]);
  mm_free(holders);
  holders = grown;
  holder_room = room;
  return true;
}

/* Keeps only the holders `keep` answers true for. */
template <typename Keep>
void holders_filter(Keep keep) {
  bool drops = false;
  for (size_t k = 0; k < holder_room && !drops; k++) drops = holders[k] && !keep(holders[k]);
  if (!drops) return;
  const CtData **old = holders;
  const size_t room = holder_room;
  const CtData **fresh = (const CtData **)mm_alloc(room * sizeof *fresh);
  if (!fresh) return; /* kept as they are: a holder too many keeps memory longer */
  memset(fresh, 0, room * sizeof *fresh);
  holder_count = 0;
  for (size_t k = 0; k < room; k++)
    if (old[k] && keep(old[k])) {
      holder_put(fresh, room, old[k]);
      holder_count++;
    }
  mm_free(old);
  holders = fresh;
}

bool inside(const void *p, const void *block, size_t bytes) {
  return (uintptr_t)p >= (uintptr_t)block && (uintptr_t)p - (uintptr_t)block < bytes;
}

/* Where a live holder points, or null. */
const void *target_of(const CtData *h) {
  if (ci_known_dead(h) || !ci_lend_tag_points(h->type)) return nullptr;
  const CtNat32 tag = h->type;
  const bool array = (tag >= CV_TYPE_INT32_ARRAY && tag <= CV_TYPE_ENUM_ARRAY) ||
                     tag == CV_TYPE_DATA_ARRAY || tag == CV_TYPE_POINTER_ARRAY || tag == 47;
  return array ? h->value.array.elements : h->value.ptr;
}

bool pointed_into(const void *block, size_t bytes) {
  for (size_t k = 0; k < holder_room; k++)
    if (holders[k] && inside(target_of(holders[k]), block, bytes)) return true;
  return false;
}

/* Frees a block or record no holder points into: the holders that lie in
 * it go with it. */
void give_back(const Kept &k) {
  void *block = k.storage ? k.storage : (void *)k.record;
  holders_filter([&](const CtData *h) { return !inside(h, block, k.bytes); });
  if (k.storage)
    mm_free(k.storage);
  else if (ci_state)
    CvFreeListDeallocate(ci_state->variables, k.record);
}

/* Gives back what was kept aside and no holder points into any more;
 * forgets holders that point nowhere. */
void sweep(void) {
  holders_filter([](const CtData *h) { return target_of(h) != nullptr; });
  for (size_t k = 0; k < kept_count;) {
    const void *block = kept[k].storage ? kept[k].storage : (const void *)kept[k].record;
    if (pointed_into(block, kept[k].bytes)) {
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
  sweep();
  const void *block = k.storage ? k.storage : (const void *)k.record;
  if (!pointed_into(block, k.bytes)) return give_back(k);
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
  if (!v) return false;
  if (inside(p, v, sizeof *v)) return true;
  if (!v->storage) return false;
  const size_t bytes = (size_t)v->value.value.array.count * ci_type_size(v->type->code);
  return inside(p, v->storage, bytes ? bytes : 1);
}

bool tree_owns(const CiTreeNode *n, const void *p) {
  for (; n; n = n->right) {
    if (tree_owns(n->left, p)) return true;
    if (variable_owns((const CiVariable *)n->payload, p)) return true;
  }
  return false;
}

} // namespace

bool ci_lend_tag_points(CtNat32 tag) {
  return (tag >= CV_TYPE_STRING && tag <= CV_TYPE_POINT_PTR) || tag == CV_TYPE_DATA_PTR ||
         (tag >= CV_TYPE_INT32_ARRAY && tag <= CV_TYPE_ENUM_ARRAY) || tag == CV_TYPE_DATA_ARRAY ||
         tag == CV_TYPE_POINTER_ARRAY || tag == 47;
}

void ci_lend_note(const CtData *holder) {
  if (!holder || !ci_lend_tag_points(holder->type)) return;
  if ((holder_count + 1) * 2 > holder_room && !holders_grow()) return;
  size_t k = slot_of(holder, holder_room);
  while (holders[k] && holders[k] != holder) k = (k + 1) & (holder_room - 1);
  if (!holders[k]) {
    holders[k] = holder;
    holder_count++;
  }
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
  if (variable) let_go({nullptr, sizeof *variable, variable});
}

bool ci_lend_pointed(const void *block, size_t bytes) {
  sweep();
  return block && pointed_into(block, bytes ? bytes : 1);
}

bool ci_lend_destroy_fits(const CiFunction *function, const CtData *arguments, int given,
                          void *const *temporary, const char *const *texts, CtData *result) {
  const int k = ci_destroyed_argument(function);
  if (k < 0 || k >= given) return true;
  const void *p = arguments[k].value.ptr;
  if (!p || !((temporary && temporary[k] == p) || ci_lend_owned(p))) return true;
  char named[96];
  if (!texts || !texts[k]) {
    snprintf(named, sizeof named, "%s argument %d (%p)", function->name, k + 1, p);
  } else {
    snprintf(named, sizeof named, "%s", texts[k]);
  }
  ci_post_unknown_pointer(named);
  if (function->return_type->code == CV_TYPE_STATUS)
    ci_fail_status(result);
  else if (ci_effective_desc(function->return_type, function->return_desc)->kind == CI_POINTER ||
           function->return_type->code == CV_TYPE_POINTER)
    ci_fail_handle(result);
  ci_refuse_call();
  return false;
}

bool ci_lend_owned(const void *p) {
  if (!p || !ci_state) return false;
  for (size_t k = 0; k < kept_count; k++)
    if (inside(p, kept[k].storage ? kept[k].storage : (const void *)kept[k].record, kept[k].bytes))
      return true;
  return tree_owns(ci_state->var_tree, p);
}

void ci_lend_stop(void) {
  for (size_t k = 0; k < kept_count; k++) mm_free(kept[k].storage);
  mm_free(kept);
  kept = nullptr;
  kept_room = kept_count = 0;
  mm_free(holders);
  holders = nullptr;
  holder_room = holder_count = 0;
}
