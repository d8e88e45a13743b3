/* ha_args.h - reading one command's arguments in order: each read goes on
 * from where the previous one ended, and the first that fails makes every
 * later read fail, so a command reads all it needs and then checks ok once
 * before calling anything. */
#ifndef HA_ARGS_H
#define HA_ARGS_H

#include <string.h>

#include <type_traits>

#include "ha_vars.h"

/* The kind of handle an object of a kernel type has; a shader's kind
 * follows its class (ha_shader_kind). */
template <typename T>
constexpr HaKind ha_kind_of() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, struct PgPrim>)
    return HA_KIND_PRIMITIVE;
  else if constexpr (std::is_same_v<U, struct XfTransform>)
    return HA_KIND_TRANSFORM;
  else if constexpr (std::is_same_v<U, struct SiMaterial>)
    return HA_KIND_STATE;
  else if constexpr (std::is_same_v<U, struct FaRefinement>)
    return HA_KIND_REFINEMENT;
  else if constexpr (std::is_same_v<U, struct SiEnvironment>)
    return HA_KIND_ENVIRONMENT;
  else if constexpr (std::is_same_v<U, struct SiShader>)
    return HA_KIND_SHADER;
  else
    return HA_KIND_ANY;
}

/* The handle of a kernel object, of the kind its type says. */
template <typename T>
CtInt32 ha_handle(T *object) {
  if constexpr (std::is_same_v<std::remove_cv_t<T>, struct SiShader>)
    return ha_handle_of(object, ha_shader_kind(object));
  else
    return ha_handle_of((void *)object, ha_kind_of<T>());
}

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
  /* The object of a handle of the kind wanted (by default the kind of
   * T); a handle of another kind fails the read with 622. */
  template <typename T = void>
  T *object(CtString prompt, HaKind wanted = ha_kind_of<T>()) {
    const CtInt32 h = handle(prompt);
    void *p = nullptr;
    if (ok && !ha_object_of_kind(h, wanted, &p)) ok = false;
    return (T *)p;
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
  /* A file name (up to the next blank), cut at its end likewise. */
  char *file_name(CtString prompt) {
    CtInt32 start = 0;
    bool got = step([&](CtInt32 *len) {
      if (!ha_parse_file_name(line, prompt, &pos, len)) return (CtInt32)0;
      start = pos;
      return (CtInt32)1;
    });
    if (!got) return nullptr;
    const bool at_end = !line[pos];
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
