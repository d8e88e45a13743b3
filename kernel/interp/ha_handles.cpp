/* ha_handles.cpp - handles (small integers standing for kernel objects),
 * the names bound to them and the harness's growable arrays.
 *
 * A handle indexes a table of 60000 object pointers, each with the kind
 * of object it was handed out for; an object met again gets its handle
 * again, and an object the harness destroys has its entry cleared, so that
 * its handle no longer reaches the kernel. Names are kept in a list
 * searched from the last hit. */
#include <string.h>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "ha_vars.h"

namespace {

// Makes the two parallel tables on first use: handle h has its object in handles[h] and its kind
// in kinds[h]. If only one allocation succeeds it is kept and the other is tried again on the next
// call; callers must not touch either table until this returns true.
bool table_ready() {
  HaState *s = ha_state;
  if (!s->handles) s->handles = (void **)mm_alloc_zeroed(HA_MAX_HANDLES * sizeof(void *));
  if (!s->kinds) s->kinds = (unsigned char *)mm_alloc_zeroed(HA_MAX_HANDLES);
  return s->handles && s->kinds;
}

CtInt32 set_kind(CtInt32 h, HaKind kind) {
  // A failed append passes -1 through untouched. HA_KIND_ANY leaves the recorded kind alone, while
  // a definite kind replaces it.
  if (h >= 0 && kind != HA_KIND_ANY) ha_state->kinds[h] = (unsigned char)kind;
  return h;
}

const char *kind_name(HaKind kind) {
  switch (kind) {
  case HA_KIND_PRIMITIVE: return "primitive";
  case HA_KIND_TRANSFORM: return "transform";
  case HA_KIND_STATE: return "state";
  case HA_KIND_REFINEMENT: return "refinement";
  case HA_KIND_ENVIRONMENT: return "environment";
  case HA_KIND_TEXTURE_SPACE: return "texture space";
  case HA_KIND_LIGHT: return "light";
  case HA_KIND_BACKGROUND: return "background";
  case HA_KIND_FOREGROUND: return "foreground";
  case HA_KIND_SHADER: return "shader";
  case HA_KIND_OTHER_SHADER: return "material shader";
  case HA_KIND_ANY: break;
  }
  return "object";
}

// An unknown kind on either side fits. A light fits where a shader is wanted, but a shader does
// not fit where a light is wanted, and neither does a material shader where a shader is wanted.
bool fits(HaKind have, HaKind wanted) {
  if (wanted == HA_KIND_ANY || have == HA_KIND_ANY || have == wanted) return true;
  return wanted == HA_KIND_SHADER && (have == HA_KIND_TEXTURE_SPACE || have == HA_KIND_LIGHT ||
                                      have == HA_KIND_BACKGROUND || have == HA_KIND_FOREGROUND);
}

// The handle is the index, so the first is 0. Cleared entries are not filled again; the count only
// grows until ha_handles_reset.
CtInt32 append(void *p) {
  HaState *s = ha_state;
  if (s->handle_count >= HA_MAX_HANDLES) {
    char text[96];
    snprintf(text, sizeof text, "FATAL ERROR: maximum number ( %d ) of handles exceeded\n",
             (int)HA_MAX_HANDLES);
    ha_fatal(text);
    return -1;
  }
  s->handles[s->handle_count] = p;
  return s->handle_count++;
}

bool same_name(const HaIdentifier *id, const char *text, CtInt32 length) {
  // The text need not end at length. Comparing lengths first keeps the typed name "ab" from
  // matching a stored "abc".
  return (CtInt32)strlen(id->name) == length && !strncmp(id->name, text, (size_t)length);
}

/* Searches from the cursor to the end, then from the head to the cursor. */
template <typename Match>
HaIdentifier *search(Match match) {
  // The second loop stops at the starting entry, so a failed search visits each entry once.
  HaState *s = ha_state;
  HaIdentifier *start = s->ident_cursor ? s->ident_cursor : s->ident_head;
  for (HaIdentifier *id = start; id; id = id->next)
    if (match(id)) return s->ident_cursor = id;
  for (HaIdentifier *id = s->ident_head; id && id != start; id = id->next)
    if (match(id)) return s->ident_cursor = id;
  return nullptr;
}

} // namespace

CtInt32 ha_handle_of(void *p, HaKind kind) {
  HaState *s = ha_state;
  if (!p || !table_ready()) return -1;
  // An address above all those seen before cannot be in the table, so it is appended without a
  // search. Forgetting a handle does not lower this mark, which costs at most a search.
  if ((uintptr_t)p > (uintptr_t)s->highest) {
    s->highest = p;
    return set_kind(append(p), kind);
  }
  // Searches from the last hit to the end, then from the start up to the hit.
  for (CtInt32 k = s->handle_cursor; k < s->handle_count; k++)
    if (s->handles[k] == p) return set_kind(s->handle_cursor = k, kind);
  for (CtInt32 k = 0; k < s->handle_cursor && k < s->handle_count; k++)
    if (s->handles[k] == p) return set_kind(s->handle_cursor = k, kind);
  // Also reached when a new object lies at the address of a forgotten one: the old entry is null,
  // so it gets a new handle.
  return set_kind(append(p), kind);
}

void *ha_object_of(CtInt32 h) {
  HaState *s = ha_state;
  if (!table_ready() || h < 0 || h >= s->handle_count) return nullptr;
  return s->handles[h];
}

bool ha_object_of_kind(CtInt32 h, HaKind wanted, void **object) {
  HaState *s = ha_state;
  *object = ha_object_of(h);
  if (!*object) return true; /* naming nothing: the kernel function says so */
  // A non-null object proves that the tables exist and that h is in range.
  const HaKind have = (HaKind)s->kinds[h];
  if (fits(have, wanted)) return true;
  ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, HA_MSG_WRONG_KIND, CV_MODULE_HARNESS);
  ss_diag_arg_int(h);
  ss_diag_arg_string(kind_name(have));
  ss_diag_arg_string(kind_name(wanted));
  ss_diag_post();
  *object = nullptr;
  return false;
}

HaKind ha_shader_kind(CtShader shader) {
  CtShaderClass cls = 0;
  if (!shader || CvShaderEnquire(shader, &cls, nullptr, nullptr, nullptr) != CV_STATUS_OK)
    return HA_KIND_ANY;
  switch (cls) {
  case CV_SHADER_CLASS_TEXTURE_SPACE: return HA_KIND_TEXTURE_SPACE;
  case CV_SHADER_CLASS_LIGHT: return HA_KIND_LIGHT;
  case CV_SHADER_CLASS_BACKGROUND: return HA_KIND_BACKGROUND;
  case CV_SHADER_CLASS_FOREGROUND: return HA_KIND_FOREGROUND;
  default: return HA_KIND_OTHER_SHADER;
  }
}

void ha_forget_handle(CtInt32 h) {
  HaState *s = ha_state;
  // Only the pointer goes; the number is not handed out again before a reset.
  if (s->handles && h >= 0 && h < s->handle_count) s->handles[h] = nullptr;
}

// Numbering starts again from 0, so handles given out earlier no longer hold. Names keep their old
// numbers.
void ha_handles_reset(void) {
  HaState *s = ha_state;
  mm_free(s->handles);
  mm_free(s->kinds);
  s->handles = nullptr;
  s->kinds = nullptr;
  s->handle_count = s->handle_cursor = 0;
  s->highest = nullptr;
}

void ha_handles_free(void) {
  HaState *s = ha_state;
  ha_handles_reset();
  for (HaIdentifier *id = s->ident_head; id;) {
    // Read before the entry is freed.
    HaIdentifier *next = id->next;
    mm_free(id->name);
    mm_free(id);
    id = next;
  }
  s->ident_head = s->ident_tail = s->ident_cursor = nullptr;
}

HaIdentifier *ha_find_identifier(const char *text, CtInt32 length) {
  return search([&](const HaIdentifier *id) { return same_name(id, text, length); });
}

CtInt32 ha_identifier_value(const char *text, CtInt32 length) {
  const HaIdentifier *id = ha_find_identifier(text, length);
  // A name bound to -1 looks the same as an unknown one.
  return id ? id->handle : -1;
}

CtString ha_identifier_name(CtInt32 handle) {
  // If several names share a handle, the answer depends on where the last search ended. The string
  // still belongs to the list.
  const HaIdentifier *id = search([&](const HaIdentifier *i) { return i->handle == handle; });
  return id ? id->name : nullptr;
}

void ha_define_identifier(const char *text, CtInt32 length, CtInt32 handle) {
  HaState *s = ha_state;
  if (HaIdentifier *id = ha_find_identifier(text, length)) {
    id->handle = handle;
    return;
  }
  HaIdentifier *id = (HaIdentifier *)mm_alloc_zeroed(sizeof *id);
  char *name = (char *)mm_alloc((size_t)length + 1);
  if (!id || !name) {
    mm_free(id);
    mm_free(name);
    return;
  }
  memcpy(name, text, (size_t)length);
  name[length] = 0;
  id->name = name;
  id->handle = handle;
  if (s->ident_tail)
    s->ident_tail->next = id;
  else
    s->ident_head = id;
  // The newest name is the likely next lookup, so the search starts there.
  s->ident_tail = s->ident_cursor = id;
}

void *ha_array(HaArray *a, size_t bytes) {
  if (a->data && a->capacity >= bytes) return a->data;
  // The old contents are not carried over, and pointers into the old block die here.
  mm_free(a->data);
  a->data = mm_alloc(bytes ? bytes : 1);
  // A capacity of 0 after a failure makes the next call try again.
  a->capacity = a->data ? bytes : 0;
  if (!a->data) ha_fatal("FATAL ERROR: CvAllocate failed in cn_ha_alloc_array\n");
  return a->data;
}

void ha_array_free(HaArray *a) {
  mm_free(a->data);
  a->data = nullptr;
  a->capacity = 0;
}
