/* ci_known.cpp - the objects the interpreter knows (ci_known.h): a set of
 * the pointers calls handed out, and the variables, searched when a
 * pointer is not in the set. */
#include "ci_known.h"

#include <stdint.h>
#include <string.h>

#include "ci_interp.h"
#include "ci_lend.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_handle.h"

/* Open addressing over pointer values; 0 marks an empty slot. A slot is
 * never emptied: a destroyed object's slot is marked dead.
 *
 * Whether an object lives is the kernel's to say for every object it
 * records (ss_handle.h): a slot's own dead flag speaks only for the objects
 * the kernel does not record (the blocks of a primitive, contents, surface
 * records). A dead slot comes alive again only when the kernel records a
 * new object at the address, or, for those others, when a call hands the
 * address out again.
 *
 * What a call made from another object (the polygons of a primitive) is
 * chained to its owner through the sibling links, so that the owner's
 * destroy reaches its children without a search of the table. */
typedef struct CiKnownSlot {
  uintptr_t p;
  uintptr_t kind_dead; /* the CiType of the call's result or variable that gave it; bit 0: dead */
  uint32_t family;     /* its CiKnownFamily (1-based), or 0 when chained to nothing */
} CiKnownSlot;

/* The chain of one object that was made from another or has objects made
 * from it: few have one, so the links live apart from the slots. */
typedef struct CiKnownFamily {
  uintptr_t owner; /* the object it was made from (destroyed with it), or 0 */
  uintptr_t first_child, previous_sibling, next_sibling;
} CiKnownFamily;

static CiKnownSlot *ci_known_slots;
static size_t ci_known_size, ci_known_count;
static CiKnownFamily *ci_known_families;
static uint32_t ci_known_families_size, ci_known_families_used, ci_known_families_free;

static const CiType *ci_slot_kind(const CiKnownSlot *slot) {
  return (const CiType *)(slot->kind_dead & ~(uintptr_t)1);
}
static bool ci_slot_flag_dead(const CiKnownSlot *slot) { return slot->kind_dead & 1; }
static void ci_slot_set_kind(CiKnownSlot *slot, const CiType *kind) {
  slot->kind_dead = (uintptr_t)kind | (slot->kind_dead & 1);
}
static void ci_slot_set_dead(CiKnownSlot *slot, bool dead) {
  slot->kind_dead = (slot->kind_dead & ~(uintptr_t)1) | (dead ? 1 : 0);
}

static size_t ci_known_hash(uintptr_t p, size_t size) {
  return (size_t)((p >> 3) * 0x9E3779B97F4A7C15ull) & (size - 1);
}

static CiKnownSlot *ci_known_find(uintptr_t p) {
  if (!ci_known_size || !p) return nullptr;
  for (size_t i = ci_known_hash(p, ci_known_size);; i = (i + 1) & (ci_known_size - 1)) {
    if (ci_known_slots[i].p == p) return &ci_known_slots[i];
    if (!ci_known_slots[i].p) return nullptr;
  }
}

/* The chain of a slot, or null when it has none. */
static CiKnownFamily *ci_family(const CiKnownSlot *slot) {
  return slot && slot->family ? &ci_known_families[slot->family - 1] : nullptr;
}

/* The chain of a slot, made when it has none; null when there is no room
 * (the slot then stays out of any chain). */
static CiKnownFamily *ci_family_make(CiKnownSlot *slot) {
  if (slot->family) return &ci_known_families[slot->family - 1];
  uint32_t index = ci_known_families_free;
  if (index) {
    ci_known_families_free = (uint32_t)ci_known_families[index - 1].next_sibling;
  } else {
    if (ci_known_families_used == ci_known_families_size) {
      if (ci_known_families_size >= UINT32_MAX / 2) return nullptr;
      const uint32_t size = ci_known_families_size ? ci_known_families_size * 2 : 64;
      CiKnownFamily *grown = (CiKnownFamily *)mm_alloc(size * sizeof *grown);
      if (!grown) return nullptr;
      if (ci_known_families_used)
        memcpy(grown, ci_known_families, ci_known_families_used * sizeof *grown);
      mm_free(ci_known_families);
      ci_known_families = grown;
      ci_known_families_size = size;
    }
    index = ++ci_known_families_used;
  }
  CiKnownFamily *family = &ci_known_families[index - 1];
  family->owner = family->first_child = family->previous_sibling = family->next_sibling = 0;
  slot->family = index;
  return family;
}

/* Gives a slot's chain back once it links nothing. */
static void ci_family_drop_if_empty(CiKnownSlot *slot) {
  CiKnownFamily *family = ci_family(slot);
  if (!family || family->owner || family->first_child) return;
  family->next_sibling = ci_known_families_free;
  ci_known_families_free = slot->family;
  slot->family = 0;
}

/* Dead: by the kernel's record when it keeps one, else by the slot's. */
static bool ci_slot_dead(const CiKnownSlot *slot) {
  const void *p = (const void *)slot->p;
  if (ss_handle_kind(p) != SS_KIND_NONE) return false;
  return ss_handle_dead(p) || ci_slot_flag_dead(slot);
}

static bool ci_known_has(uintptr_t p) {
  const CiKnownSlot *slot = ci_known_find(p);
  return slot && !ci_slot_dead(slot);
}

static CiKnownSlot *ci_known_put(CiKnownSlot *slots, size_t size, uintptr_t p) {
  size_t i = ci_known_hash(p, size);
  while (slots[i].p && slots[i].p != p) i = (i + 1) & (size - 1);
  slots[i].p = p;
  return &slots[i];
}

/* The slot of p, made when it is new; null when there is no room. The
 * table is kept at most three quarters full. */
static CiKnownSlot *ci_known_add(uintptr_t p) {
  if (!p) return nullptr;
  if (CiKnownSlot *slot = ci_known_find(p)) return slot;
  if ((ci_known_count + 1) * 4 > ci_known_size * 3) {
    size_t size = ci_known_size ? ci_known_size * 2 : 256;
    CiKnownSlot *slots = (CiKnownSlot *)mm_alloc(size * sizeof *slots);
    if (!slots) return nullptr; /* the pointer stays unknown: a later use is refused */
    memset(slots, 0, size * sizeof *slots);
    for (size_t k = 0; k < ci_known_size; k++)
      if (ci_known_slots[k].p) *ci_known_put(slots, size, ci_known_slots[k].p) = ci_known_slots[k];
    mm_free(ci_known_slots);
    ci_known_slots = slots;
    ci_known_size = size;
  }
  ci_known_count++;
  CiKnownSlot *slot = ci_known_put(ci_known_slots, ci_known_size, p);
  slot->kind_dead = 0;
  slot->family = 0;
  return slot;
}

/* Takes a slot out of its owner's chain of children. */
static void ci_known_unchain(CiKnownSlot *slot) {
  CiKnownFamily *family = ci_family(slot);
  if (!family || !family->owner) return;
  if (CiKnownFamily *previous = ci_family(ci_known_find(family->previous_sibling))) {
    previous->next_sibling = family->next_sibling;
  } else if (CiKnownSlot *owner_slot = ci_known_find(family->owner)) {
    if (CiKnownFamily *owner = ci_family(owner_slot)) {
      owner->first_child = family->next_sibling;
      ci_family_drop_if_empty(owner_slot);
    }
  }
  if (CiKnownFamily *next = ci_family(ci_known_find(family->next_sibling)))
    next->previous_sibling = family->previous_sibling;
  family->owner = family->previous_sibling = family->next_sibling = 0;
  ci_family_drop_if_empty(slot);
}

static void ci_known_chain(CiKnownSlot *slot, uintptr_t owner_pointer) {
  CiKnownSlot *owner_slot = ci_known_find(owner_pointer);
  if (!owner_slot || owner_slot == slot) return;
  /* Both chains are made before either is written: a chain made may move
   * the others. */
  if (!ci_family_make(owner_slot)) return;
  if (!ci_family_make(slot)) {
    ci_family_drop_if_empty(owner_slot);
    return;
  }
  CiKnownFamily *owner = ci_family(owner_slot);
  CiKnownFamily *family = ci_family(slot);
  family->owner = owner_pointer;
  family->next_sibling = owner->first_child;
  if (CiKnownFamily *next = ci_family(ci_known_find(owner->first_child)))
    next->previous_sibling = slot->p;
  owner->first_child = slot->p;
}

static bool ci_is_pointer_tag(CtNat32 tag) {
  return (tag >= CV_TYPE_POINTER && tag <= CV_TYPE_POINT_PTR) || tag == CV_TYPE_DATA_PTR ||
         tag == 35 || tag == 36 || tag == 40;
}

static bool ci_is_generic(const CiType *kind) {
  return kind && !strcmp(kind->name, "CtGenericPtr");
}

void ci_known_handle(const void *pointer, const CiType *kind, const void *owner) {
  /* A call that hands out an object the kernel knows to be destroyed (a
   * ring node still naming it, say) does not bring it back. */
  if (ss_handle_dead(pointer)) return;
  const bool fresh = !ci_known_find((uintptr_t)pointer);
  CiKnownSlot *slot = ci_known_add((uintptr_t)pointer);
  if (!slot) return;
  const bool reborn = fresh || ci_slot_dead(slot) || ci_slot_flag_dead(slot);
  /* A generic pointer to an object already known keeps the object's kind. */
  if (reborn || !ci_slot_kind(slot) || !ci_is_generic(kind)) {
    if (reborn) {
      ci_known_unchain(slot);
      if (owner) ci_known_chain(slot, (uintptr_t)owner);
    }
    ci_slot_set_kind(slot, kind);
  }
  ci_slot_set_dead(slot, false);
}

const CiType *ci_known_kind(const void *pointer) {
  const CiKnownSlot *slot = ci_known_find((uintptr_t)pointer);
  return slot && !ci_slot_dead(slot) ? ci_slot_kind(slot) : nullptr;
}

bool ci_known_dead(const void *pointer) {
  if (ss_handle_dead(pointer)) return true;
  const CiKnownSlot *slot = ci_known_find((uintptr_t)pointer);
  return slot && ci_slot_dead(slot);
}

void ci_known_destroyed(const void *pointer) {
  CiKnownSlot *slot = ci_known_find((uintptr_t)pointer);
  if (!slot) return;
  const bool was_dead = ci_slot_flag_dead(slot);
  ci_slot_set_dead(slot, true);
  ci_known_unchain(slot);
  if (was_dead) return;
  /* What was made from it goes with it. The slot is found afresh after
   * every child: nothing is added meanwhile, so the table keeps its place,
   * but the chain's head moves as children leave it. */
  for (;;) {
    const CiKnownFamily *family = ci_family(ci_known_find((uintptr_t)pointer));
    CiKnownSlot *child = family ? ci_known_find(family->first_child) : nullptr;
    if (!child) break;
    ci_known_destroyed((const void *)child->p);
  }
}

void ci_known_variable(const CiVariable *v) {
  if (v && !v->storage && ci_is_pointer_tag(v->value.type) && v->value.value.ptr)
    ci_known_handle(v->value.value.ptr, v->type, nullptr);
}

/* The bytes a variable offers at p (value part or array storage), or 0;
 * *named set when the variable holds p as its pointer value. */
static size_t ci_variable_bytes(const CiVariable *v, const void *p, bool *named) {
  if (!v) return 0;
  const CtData &d = v->value;
  if (p == (const void *)&d.value) return sizeof d.value;
  if (d.type >= CV_TYPE_INT32_ARRAY && d.type <= CV_TYPE_ENUM_ARRAY) {
    if (p == d.value.array.elements && d.value.array.count)
      return (size_t)d.value.array.count * ci_type_size(v->type->code);
  } else if ((d.type == CV_TYPE_POINTER_ARRAY || d.type == 47) && p == d.value.array.elements) {
    return (size_t)d.value.array.count * ci_type_size(v->type->code);
  }
  if (p == (const void *)&d.value.array.elements) return sizeof(void *);
  /* An array's count and elements share the value's room: only a
   * variable without elements of its own holds a pointer value. */
  if (!v->storage && ci_is_pointer_tag(d.type) && d.value.ptr == p) *named = true;
  return 0;
}

static size_t ci_search_variables(const CiTreeNode *n, const void *p, bool *named) {
  for (; n; n = n->right) {
    size_t bytes = ci_search_variables(n->left, p, named);
    if (bytes) return bytes;
    bytes = ci_variable_bytes((const CiVariable *)n->payload, p, named);
    if (bytes) return bytes;
  }
  return 0;
}

/* No object lies in the first page of the address space. */
static const uintptr_t CI_LOWEST_OBJECT = 4096;

bool ci_pointer_known(const void *pointer) {
  if (!pointer) return true;
  if ((uintptr_t)pointer < CI_LOWEST_OBJECT || ci_known_dead(pointer)) return false;
  /* Memory the interpreter let go is kept aside only while something
   * points into it: it names nothing. */
  if (ci_lend_let_go(pointer)) return false;
  if (ci_known_has((uintptr_t)pointer)) return true;
  if (!ci_state) return false;
  bool named = false;
  return ci_search_variables(ci_state->var_tree, pointer, &named) || named;
}

size_t ci_known_bytes(const void *pointer) {
  if (!pointer || !ci_state) return 0;
  bool named = false;
  return ci_search_variables(ci_state->var_tree, pointer, &named);
}

void ci_post_unknown_pointer(CtString text) {
  ci_report_position();
  ss_diag_begin(CV_STATUS_FAILED, CI_MSG_UNKNOWN_POINTER, CV_MODULE_INTERP);
  ss_diag_arg_string(text);
  ss_diag_post();
}

void ci_known_forget(void) {
  mm_free(ci_known_slots);
  ci_known_slots = nullptr;
  ci_known_size = ci_known_count = 0;
  mm_free(ci_known_families);
  ci_known_families = nullptr;
  ci_known_families_size = ci_known_families_used = ci_known_families_free = 0;
}
