/* ha_handles.cpp - handles (small integers standing for kernel objects),
 * the names bound to them and the harness's growable arrays.
 *
 * A handle indexes a table of 60000 object pointers; an object met again
 * gets its handle again, and an object the harness destroys has its entry
 * cleared, so that its handle no longer reaches the kernel. Names are kept
 * in a list searched from the last hit. */
#include <string.h>

#include "core/mm_alloc.h"
#include "ha_vars.h"

namespace {

bool table_ready() {
  HaState *s = ha_state;
  if (!s->handles) s->handles = (void **)mm_alloc_zeroed(HA_MAX_HANDLES * sizeof(void *));
  return s->handles != nullptr;
}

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
  return (CtInt32)strlen(id->name) == length && !strncmp(id->name, text, (size_t)length);
}

/* Searches from the cursor to the end, then from the head to the cursor. */
template <typename Match>
HaIdentifier *search(Match match) {
  HaState *s = ha_state;
  HaIdentifier *start = s->ident_cursor ? s->ident_cursor : s->ident_head;
  for (HaIdentifier *id = start; id; id = id->next)
    if (match(id)) return s->ident_cursor = id;
  for (HaIdentifier *id = s->ident_head; id && id != start; id = id->next)
    if (match(id)) return s->ident_cursor = id;
  return nullptr;
}

} // namespace

CtInt32 ha_handle_of(void *p) {
  HaState *s = ha_state;
  if (!p || !table_ready()) return -1;
  if ((uintptr_t)p > (uintptr_t)s->highest) {
    s->highest = p;
    return append(p);
  }
  for (CtInt32 k = s->handle_cursor; k < s->handle_count; k++)
    if (s->handles[k] == p) return s->handle_cursor = k;
  for (CtInt32 k = 0; k < s->handle_cursor && k < s->handle_count; k++)
    if (s->handles[k] == p) return s->handle_cursor = k;
  return append(p);
}

void *ha_object_of(CtInt32 h) {
  HaState *s = ha_state;
  if (!table_ready() || h < 0 || h >= s->handle_count) return nullptr;
  return s->handles[h];
}

void ha_forget_handle(CtInt32 h) {
  HaState *s = ha_state;
  if (s->handles && h >= 0 && h < s->handle_count) s->handles[h] = nullptr;
}

void ha_handles_reset(void) {
  HaState *s = ha_state;
  mm_free(s->handles);
  s->handles = nullptr;
  s->handle_count = s->handle_cursor = 0;
  s->highest = nullptr;
}

void ha_handles_free(void) {
  HaState *s = ha_state;
  ha_handles_reset();
  for (HaIdentifier *id = s->ident_head; id;) {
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
  return id ? id->handle : -1;
}

CtString ha_identifier_name(CtInt32 handle) {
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
  s->ident_tail = s->ident_cursor = id;
}

void *ha_array(HaArray *a, size_t bytes) {
  if (a->data && a->capacity >= bytes) return a->data;
  mm_free(a->data);
  a->data = mm_alloc(bytes ? bytes : 1);
  a->capacity = a->data ? bytes : 0;
  if (!a->data) ha_fatal("FATAL ERROR: CvAllocate failed in cn_ha_alloc_array\n");
  return a->data;
}

void ha_array_free(HaArray *a) {
  mm_free(a->data);
  a->data = nullptr;
  a->capacity = 0;
}
