/* ha_tree.cpp - the harness's command words: a tree of words (siblings in
 * byte order, children the next word), registration, lookup by prefix and
 * the execution of one line.
 *
 * A command word is a run of 'a' to 'z', '#' and '"'. A typed word selects
 * the first word of its level (in byte order) that begins with it, so "s"
 * is "scale" and "se" "section". An unfinished command lists the words
 * that may follow and keeps the line so far for the next prompt. */
#include <string.h>

#include "core/mm_alloc.h"
#include "ha_vars.h"

namespace {

/* The next command word at or after *at: its start and length; false when
 * the line has none. */
bool next_word(const char *line, CtInt32 *at, CtInt32 *length) {
  CtInt32 p = *at;
  while (line[p] && !ha_is_word_char(line[p])) p++;
  if (!line[p]) return false;
  CtInt32 e = p;
  while (ha_is_word_char(line[e])) e++;
  *at = p;
  *length = e - p;
  return true;
}

HaCommand *new_node(const char *word, CtInt32 length) {
  HaCommand *n = (HaCommand *)CvFreeListAllocate(ha_state->pool);
  if (!n) return nullptr;
  memset(n, 0, sizeof *n);
  n->word = (char *)mm_alloc((size_t)length + 1);
  if (!n->word) {
    CvFreeListDeallocate(ha_state->pool, n);
    return nullptr;
  }
  memcpy(n->word, word, (size_t)length);
  n->word[length] = 0;
  return n;
}

/* Inserts n into the level at *first in byte order. */
void insert(HaCommand **first, HaCommand *n) {
  HaCommand **at = first;
  while (*at && strcmp((*at)->word, n->word) < 0) at = &(*at)->sibling;
  n->sibling = *at;
  *at = n;
}

/* Runs a matched command: a value-returning one prints or binds its handle. */
CtInt32 run(HaCommand *node, char *line, CtInt32 offset, const char *name, CtInt32 name_length,
            CtInt32 equals) {
  if (name) {
    if (!node->returns_value) {
      ha_error_marker(equals);
      return 0;
    }
    const CtInt32 h = node->action(line, offset);
    ha_define_identifier(name, name_length, h);
    if (!ha_object_of(h)) {
      ha_print("Warning: NULL value assigned to handle ");
      char text[256];
      const CtInt32 n = name_length < 255 ? name_length : 255;
      memcpy(text, name, (size_t)n);
      text[n] = 0;
      ha_print(text);
      ha_print("\n");
    }
    return 1;
  }
  const CtInt32 result = node->action(line, offset);
  if (node->returns_value && !ha_state->fatal) {
    ha_print("handle = ");
    ha_print_handle(result);
    ha_print("\n");
  }
  return 1;
}

} // namespace

CtStatus ha_register_command(CtString text, CtInt32 returns_value, HaAction action) {
  HaCommand **level = &ha_state->root, *node = nullptr;
  CtInt32 at = 0, length = 0;
  while (next_word(text, &at, &length)) {
    node = ha_find_word(*level, text + at, length);
    if (!node || (CtInt32)strlen(node->word) != length) { /* not this exact word */
      node = new_node(text + at, length);
      if (!node) return CV_STATUS_ERROR_MEMORY;
      insert(level, node);
    }
    level = &node->child;
    at += length;
  }
  if (!node) return CV_STATUS_ERROR_ARGUMENT;
  node->returns_value = returns_value;
  node->action = action;
  return 0;
}

HaCommand *ha_find_word(HaCommand *first, const char *text, CtInt32 length) {
  if (!first || strncmp(text, first->word, (size_t)length) < 0) return nullptr;
  HaCommand *n = first;
  while (n && strncmp(text, n->word, (size_t)length) > 0) n = n->sibling;
  return n && strncmp(text, n->word, (size_t)length) == 0 ? n : nullptr;
}

void ha_print_words(const HaCommand *first) {
  ha_print("   ");
  for (const HaCommand *n = first; n; n = n->sibling) {
    ha_print(n->word);
    ha_print(" ");
  }
  ha_print("\n");
}

void ha_free_commands(HaCommand *first) {
  while (first) {
    HaCommand *next = first->sibling;
    ha_free_commands(first->child);
    mm_free(first->word);
    CvFreeListDeallocate(ha_state->pool, first);
    first = next;
  }
}

CtInt32 ha_execute_line(char *line, CtInt32 *pending) {
  *pending = 0;
  bool any = false;
  for (const char *p = line; *p && !any; p++) any = ha_is_word_char(*p) || ha_is_name_char(*p);
  if (!any) return 1; /* a blank line */
  CtInt32 at = 0, length = 0;
  if (!next_word(line, &at, &length)) {
    ha_error_marker(0);
    return 0;
  }
  if (line[at] == '#') return 1; /* a comment */
  /* An assignment: name = command. */
  const char *equals_at = strchr(line, '=');
  const CtInt32 equals = equals_at ? (CtInt32)(equals_at - line) : -1;
  const char *name = nullptr;
  CtInt32 name_length = 0, from = 0;
  if (equals >= 0) {
    CtInt32 p = 0;
    while (line[p] && !ha_is_name_char(line[p])) p++;
    if (!line[p]) {
      ha_error_marker(0);
      return 0;
    }
    if (p > equals) {
      ha_error_marker(equals);
      return 0;
    }
    name = line + p;
    while (ha_is_name_char(line[p])) p++;
    name_length = (CtInt32)(line + p - name);
    from = p;
    *pending = p;
  }
  HaCommand *level = ha_state->root, *node = nullptr;
  at = from;
  while (next_word(line, &at, &length)) {
    HaCommand *found = ha_find_word(level, line + at, length);
    if (!found) {
      if (!node) {
        ha_error_marker(at);
        *pending = at;
        return 0;
      }
      break;
    }
    node = found;
    level = found->child;
    at += length;
    *pending = at;
  }
  if (!node) {
    ha_error_marker(at);
    return 0;
  }
  if (!node->action) {
    HaCommand *n = node;
    while (n->child && !n->child->sibling) n = n->child;
    if (n->child || !n->action) {
      ha_print_words(node->child);
      return 1; /* pending kept: the user goes on typing the command */
    }
    node = n;
  }
  const CtInt32 offset = *pending;
  *pending = 0;
  return run(node, line, offset, name, name_length, equals);
}
