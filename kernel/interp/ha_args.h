/* ha_args.h - reading one command's arguments in order: each read goes on
 * from where the previous one ended, and the first that fails makes every
 * later read fail, so a command reads all it needs and then checks ok once
 * before calling anything. */
#ifndef HA_ARGS_H
#define HA_ARGS_H

#include <string.h>

#include "ha_vars.h"

struct HaArgs {
  char *line;
  CtInt32 pos;
  bool ok = true;

  HaArgs(char *l, CtInt32 p) : line(l), pos(p) {}

  template <typename Parse>
  bool step(Parse parse) {
    if (!ok || ha_state->fatal) return ok = false;
    CtInt32 len = 0;
    if (!parse(&len)) return ok = false;
    pos += len;
    return true;
  }
  CtInt32 integer(CtString prompt) {
    CtInt32 v = 0;
    step([&](CtInt32 *len) { return ha_parse_int(line, prompt, &pos, len, &v); });
    return v;
  }
  CtFloat real(CtString prompt) {
    CtFloat v = 0;
    step([&](CtInt32 *len) { return ha_parse_float(line, prompt, &pos, len, &v); });
    return v;
  }
  CtInt32 boolean(CtString prompt) {
    CtInt32 v = 0;
    step([&](CtInt32 *len) { return ha_parse_boolean(line, prompt, &pos, len, &v); });
    return v;
  }
  CtInt32 handle(CtString prompt) {
    CtInt32 v = -1;
    step([&](CtInt32 *len) { return ha_parse_handle(line, prompt, &pos, len, &v); });
    return v;
  }
  template <typename T = void>
  T *object(CtString prompt) {
    const CtInt32 h = handle(prompt);
    return ok ? (T *)ha_object_of(h) : nullptr;
  }
  CtInt32 keyword(HaKeywords table, CtString prompt) {
    CtInt32 v = 0;
    step([&](CtInt32 *len) { return ha_parse_keyword(table, line, prompt, &pos, len, &v); });
    return v;
  }
  void floats(CtString prompt, CtInt32 n, CtFloat *out) {
    step([&](CtInt32 *len) { return ha_parse_float_list(line, prompt, &pos, len, n, out); });
  }
  void ints(CtString prompt, CtInt32 n, CtInt32 *out) {
    step([&](CtInt32 *len) { return ha_parse_int_list(line, prompt, &pos, len, n, out); });
  }
  void handles(CtString prompt, CtInt32 n, CtInt32 *out) {
    step([&](CtInt32 *len) { return ha_parse_handle_list(line, prompt, &pos, len, n, out); });
  }
  void tokens(CtString prompt, CtInt32 n, CtInt32 *out) {
    step([&](CtInt32 *len) { return ha_parse_token_list(line, prompt, &pos, len, n, out); });
  }
  /* A name, cut at its end in the line buffer. */
  char *name(CtString prompt) {
    CtInt32 start = 0;
    bool got = step([&](CtInt32 *len) {
      if (!ha_parse_name(line, prompt, &pos, len)) return (CtInt32)0;
      start = pos;
      return (CtInt32)1;
    });
    if (!got) return nullptr;
    const bool at_end = !line[pos]; /* pos is just past the name */
    line[pos] = 0;
    if (at_end) line[pos + 1] = 0;
    pos += 1;
    return line + start;
  }
  /* A string's text, cut at its closing quote. */
  char *string(CtString prompt) {
    CtInt32 start = 0;
    bool got = step([&](CtInt32 *len) {
      if (!ha_parse_string(line, prompt, &pos, len)) return (CtInt32)0;
      start = pos;
      return (CtInt32)1;
    });
    if (!got) return nullptr;
    line[pos - 1] = 0; /* over the closing quote */
    return line + start + 1;
  }
};

#endif
