/* si_proto.cpp - the shader-strings table and the shader prototypes.
 *
 * Every compiled shader first registers its names (one heap block per
 * shader, newest first), then makes a prototype whose names point into
 * that block. Prototypes live in eight per-class lists sorted by user name;
 * equal names keep registration order. Compiled names longer than 31
 * characters are cut, and the cut name is the key. */
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "si_internal.h"
#include "si_msgs.h"
#include "core/ss_flist.h"

/* ---- shader strings ---------------------------------------------------- */

static size_t si_cut_length(CtString name) {
  size_t n = strlen(name);
  return n > SI_NAME_MAX ? SI_NAME_MAX : n;
}

// Lengths are compared first, so memcmp stays inside both names. Two names that agree in their
// first SI_NAME_MAX characters count as one, whatever follows.
static bool si_same_cut_name(CtString a, CtString b) {
  size_t na = si_cut_length(a), nb = si_cut_length(b);
  return na == nb && memcmp(a, b, na) == 0;
}

// Answers the string array without its length. A caller that has indices to check walks the list
// itself to reach count, as CvShaderPrototypeCreate does.
char **si_shader_strings_find(CtString compiled_name) {
  if (!si_state || !compiled_name) return nullptr;
  for (SiShaderStrings *e = si_state->strings; e; e = e->next)
    if (si_same_cut_name(e->compiled_name, compiled_name)) return e->strings;
  return nullptr;
}

// Copies the name and all n strings into one block, so the caller's arrays need not outlive the
// call and one mm_free returns everything. An empty registration succeeds without effect, even
// when there is no state.
CtStatus si_shader_strings_register(CtString compiled_name, CtNat32 n, const CtString strings[]) {
  if (!compiled_name || !strings || n == 0) return 0;
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  // The key must be unique: lookups stop at the first match, so a second block under the same cut
  // name would hide the older one.
  if (si_shader_strings_find(compiled_name)) {
    si_diag(CV_STATUS_WARNING_ARGUMENT, SI_MSG_STRINGS_TWICE);
    return CV_STATUS_WARNING_ARGUMENT;
  }
  size_t name_length = si_cut_length(compiled_name);
  size_t chars = name_length + 1;
  // First pass: room for each string and its terminator, a null string counting as "". Name "ab"
  // with strings "x" and null needs 3 + 2 + 1 = 6 characters.
  for (CtNat32 k = 0; k < n; k++) chars += strlen(strings[k] ? strings[k] : "") + 1;
  // The block is laid out as the record, its n string pointers, then the characters, which need no
  // alignment and can follow directly.
  size_t head = offsetof(SiShaderStrings, strings) + n * sizeof(char *);
  SiShaderStrings *e = (SiShaderStrings *)mm_alloc(head + chars);
  if (!e) {
    si_diag(CV_STATUS_WARNING_MEMORY, SI_MSG_NO_MEMORY_STRINGS);
    return CV_STATUS_WARNING_MEMORY;
  }
  char *p = (char *)e + head;
  e->count = n;
  e->compiled_name = p;
  memcpy(p, compiled_name, name_length);
  p[name_length] = '\0';
  p += name_length + 1;
  // Second pass, which must measure each string as the first did or the copies would overrun the
  // block. A null string becomes "", so no entry is null.
  for (CtNat32 k = 0; k < n; k++) {
    const char *s = strings[k] ? strings[k] : "";
    size_t len = strlen(s);
    memcpy(p, s, len + 1);
    e->strings[k] = p;
    p += len + 1;
  }
  e->next = si_state->strings;
  si_state->strings = e;
  return 0;
}

// Prototypes keep pointers into these blocks for their user and argument names, so none of those
// names may be read afterwards.
void si_shader_strings_free_all(void) {
  if (!si_state) return;
  while (si_state->strings) {
    SiShaderStrings *next = si_state->strings->next;
    mm_free(si_state->strings);
    si_state->strings = next;
  }
}

/* ---- prototype lists ------------------------------------------------------ */

CtStatus si_prototypes_init(void) {
  SiState *s = si_state;
  s->prototype_pool = CvFreeListCreate(CV_POOL_PROTOTYPE, sizeof(SiPrototype));
  s->under_construction = nullptr;
  // List k serves class CV_SHADER_CLASS_COLOUR + k; si_class_list relies on this when it turns a
  // class into an index.
  for (int k = 0; k < SI_CLASS_LISTS; k++)
    s->lists[k] = SiClassList{CV_SHADER_CLASS_COLOUR + (CtNat32)k, nullptr, 0, nullptr};
  return s->prototype_pool ? 0 : CV_STATUS_WARNING_MEMORY;
}

// Instances reach their callbacks through their prototype, so they have to be freed before this
// runs. The name characters belong to the strings table and are left alone.
void si_prototypes_term(void) {
  SiState *s = si_state;
  for (SiClassList &list : s->lists) {
    SiPrototype *p = list.head;
    while (p) {
      // The link is read before the record goes back to the pool, after which p may not be
      // touched.
      SiPrototype *next = p->next;
      mm_free(p->argument_names);
      mm_free(p->used_globals);
      ss_flist_deallocate_own(s->prototype_pool, p);
      p = next;
    }
    mm_free(list.names);
    list = SiClassList{list.cls, nullptr, 0, nullptr};
  }
  s->under_construction = nullptr;
  if (s->prototype_pool) CvFreeListDestroy(s->prototype_pool);
  s->prototype_pool = nullptr;
}

SiClassList *si_class_list(CtShaderClass cls) {
  if (!si_state) return nullptr;
  // Both reflectance classes share one list, so a lookup under either finds the same prototypes.
  if (cls == CV_SHADER_CLASS_REFLECTANCE_USE) cls = CV_SHADER_CLASS_REFLECTANCE;
  if (cls < CV_SHADER_CLASS_COLOUR || cls > CV_SHADER_CLASS_LIGHT) return nullptr;
  return &si_state->lists[cls - CV_SHADER_CLASS_COLOUR];
}

// User names are compared whole, unlike compiled names. Among equal names the earliest registered
// is found, because si_list_insert puts later ones behind it.
SiPrototype *si_prototype_find(CtShaderClass cls, CtString user_name) {
  SiClassList *list = si_class_list(cls);
  if (!list || !user_name) return nullptr;
  for (SiPrototype *p = list->head; p; p = p->next)
    if (strcmp(p->user_name, user_name) == 0) return p;
  return nullptr;
}

static void si_list_insert(SiClassList *list, SiPrototype *p) {
  SiPrototype *head = list->head;
  // Strictly less: a name equal to the head's goes behind it. Inserting a second "a" into a, b
  // takes the other branch and gives a, a, b.
  if (!head || strcmp(p->user_name, head->user_name) < 0) {
    p->prev = nullptr;
    p->next = head;
    if (head) head->prev = p;
    list->head = p;
  } else {
    SiPrototype *after = head;
    while (after->next && strcmp(after->next->user_name, p->user_name) <= 0) after = after->next;
    p->prev = after;
    p->next = after->next;
    if (after->next) after->next->prev = p;
    after->next = p;
  }
  list->count++;
  // The cached name array no longer matches the list. Freeing it also ends the life of an array
  // CvShaderGetPrototypes handed out earlier; the next call there builds a new one.
  mm_free(list->names);
  list->names = nullptr;
}

// On success the new prototype becomes the one under construction, which later
// si_prototype_set_callback and si_prototype_use_global calls fill in. An argument failure leaves
// the previous one in place; a memory failure clears it.
CtStatus CvShaderPrototypeCreate(CtShaderClass cls, CtString compiled_name, CtNat32 user_name_index,
                                 CtNat32 n, const CtNat32 argument_indices[]) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  // si_class_list would accept the use class as an alias, but a prototype is registered under the
  // class of its list.
  SiClassList *list = cls == CV_SHADER_CLASS_REFLECTANCE_USE ? nullptr : si_class_list(cls);
  if (!list) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_PROTO_CLASS);
    ss_diag_arg_nat(cls);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  SiShaderStrings *entry = nullptr;
  // A null compiled name skips the walk and ends in the same warning as an unknown one.
  for (SiShaderStrings *e = si_state->strings; e && compiled_name; e = e->next)
    if (si_same_cut_name(e->compiled_name, compiled_name)) {
      entry = e;
      break;
    }
  if (!entry) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_NO_STRINGS);
    ss_diag_arg_string(compiled_name);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  /* Indices outside the block would read beyond it. */
  if (user_name_index >= entry->count || (n > 0 && !argument_indices)) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_NO_STRINGS);
    ss_diag_arg_string(compiled_name);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // Every index is checked before anything is allocated, so these returns have nothing to give
  // back.
  for (CtNat32 k = 0; k < n; k++)
    if (argument_indices[k] >= entry->count) {
      si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_NO_STRINGS);
      ss_diag_arg_string(compiled_name);
      ss_diag_post();
      return CV_STATUS_WARNING_ARGUMENT;
    }
  SiPrototype *p = (SiPrototype *)ss_flist_allocate_own(si_state->prototype_pool);
  CtString *names = nullptr;
  if (p && n > 0) names = (CtString *)mm_alloc(n * sizeof(CtString));
  // With n of 0 a null names array is normal, not a failure.
  if (!p || (n > 0 && !names)) {
    if (p) ss_flist_deallocate_own(si_state->prototype_pool, p);
    si_state->under_construction = nullptr;
    si_diag(CV_STATUS_WARNING_MEMORY, SI_MSG_NO_MEMORY_PROTO);
    return CV_STATUS_WARNING_MEMORY;
  }
  // Zeroing leaves every callback slot null, which the callers of the slots read as "not
  // provided".
  memset(p, 0, sizeof *p);
  p->cls = cls;
  p->argument_count = n;
  p->argument_names = names;
  // The names are shared with the strings block, not copied.
  for (CtNat32 k = 0; k < n; k++) names[k] = entry->strings[argument_indices[k]];
  p->user_name = entry->strings[user_name_index];
  // The number of globals is fixed at this moment; si_global_use refuses a global whose index is
  // not below it.
  p->global_count = si_state->global_count;
  // At least one byte is asked for, so that a null result means failure even when there are no
  // globals.
  p->used_globals = (CtNat8 *)mm_alloc(p->global_count > 0 ? (size_t)p->global_count : 1);
  if (!p->used_globals) {
    mm_free(names);
    ss_flist_deallocate_own(si_state->prototype_pool, p);
    si_state->under_construction = nullptr;
    return CV_STATUS_WARNING_MEMORY;
  }
  memset(p->used_globals, 0, p->global_count > 0 ? (size_t)p->global_count : 1);
  si_state->under_construction = p;
  // Listed last, once complete, so the failure paths above never have to unlink it.
  si_list_insert(list, p);
  return 0;
}

/* Whether a callback of p goes in slot (2 to 10); when not, *status takes
 * the answer: 0 for slot 1, which holds none, else the argument warning,
 * posted, for a missing prototype or a slot out of range. */
static bool si_callback_slot(const SiPrototype *p, CtInt32 slot, CtStatus *status) {
  *status = 0;
  if (!p) {
    si_diag(CV_STATUS_WARNING_ARGUMENT, SI_MSG_NO_PROTO_CALLBACK);
    *status = CV_STATUS_WARNING_ARGUMENT;
    return false;
  }
  if (slot == 1) return false;
  if (slot < 2 || slot > 10) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_BAD_SLOT);
    ss_diag_arg_int(slot);
    ss_diag_post();
    *status = CV_STATUS_WARNING_ARGUMENT;
    return false;
  }
  return true;
}

// A null function empties the slot again. Slot 1 is accepted and stores nothing.
CtStatus si_prototype_set_callback(CtInt32 slot, CtData *function) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  CtStatus status;
  if (!si_callback_slot(si_state->under_construction, slot, &status)) return status;
  si_state->under_construction->slot[slot] = function ? function->value.fn : nullptr;
  return 0;
}

/* The declaring form (shader null: the prototype under construction) sets
 * the used byte; the query form answers it. */
static CtInt32 si_global_use(SiPrototype *p, CtString name, bool declare) {
  if (!p) {
    si_diag(CV_STATUS_WARNING_ARGUMENT, SI_MSG_NO_PROTO_GLOBAL);
    return 0;
  }
  const SiGlobalDesc *d = name ? si_global_find(name) : nullptr;
  // The used_globals array has global_count bytes, so the index is tested before either form
  // touches it.
  if (d && d->index < p->global_count) {
    CtInt32 answer = 1;
    if (declare) p->used_globals[d->index] = 1;
    else answer = p->used_globals[d->index];
    if (d->parameterisation && (declare || answer)) p->uses_parameterisation = 1;
    return answer;
  }
  // This name has a flag of its own instead of a used byte.
  if (name && strcmp(name, "raytrace") == 0) {
    p->needs_raytrace = 1;
    return 1;
  }
  si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_UNKNOWN_GLOBAL);
  ss_diag_arg_string(name);
  ss_diag_post();
  return 0;
}

// Turns the 1 or 0 of si_global_use into a status: 1 becomes success, 0 the argument warning
// already posted.
CtStatus si_prototype_use_global(CtString name) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  return si_global_use(si_state->under_construction, name, true) ? 0 : CV_STATUS_WARNING_ARGUMENT;
}

// A null shader asks about the prototype under construction. 0 means either an unused global or,
// with a warning posted, an unknown one.
CtInt32 si_shader_uses_global(CtShader shader, CtString name) {
  if (!si_state) return 0;
  return si_global_use(shader ? shader->prototype : si_state->under_construction, name, false);
}

CtStatus si_shader_get_callback(CtShader shader, CtInt32 slot, CtData *out) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  SiPrototype *p = shader ? shader->prototype : si_state->under_construction;
  CtStatus status;
  if (!si_callback_slot(p, slot, &status)) return status;
  // Reached for slots 2 to 10; for slot 1 the function has already returned success with *out
  // unchanged.
  if (out) CvDataSetFunc(out, p->slot[slot]);
  return 0;
}

// The array belongs to the class list: the caller must not free it, and it lasts until the next
// prototype of that class is added or the lists are torn down.
CtStatus CvShaderGetPrototypes(CtShaderClass cls, CtNat32 *count, CtString **names) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  SiClassList *list = si_class_list(cls);
  if (!list) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_NAMES_CLASS);
    ss_diag_arg_nat(cls);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // Built on first request and in list order, hence sorted by user name. An empty class answers
  // count 0 and a null array.
  if (!list->names && list->count > 0) {
    list->names = (CtString *)mm_alloc(list->count * sizeof(CtString));
    if (!list->names) return CV_STATUS_WARNING_MEMORY;
    CtNat32 k = 0;
    for (SiPrototype *p = list->head; p; p = p->next) list->names[k++] = p->user_name;
  }
  if (count) *count = list->count;
  if (names) *names = list->names;
  return 0;
}
