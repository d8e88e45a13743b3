/* ha_parse.cpp - the harness's argument parsers.
 *
 * Each parser looks for the first character of its class from the current
 * position to the end of the line; with none there it prints its prompt,
 * reads a continuation line into the same buffer after the position and
 * looks again. On success the position is set to the value's text and the
 * length to its length. Keywords are searched for from the name typed to
 * the end of the line, in the order of their table, so the longer of two
 * keywords sharing a beginning is listed first. */
#include <stdlib.h>
#include <string.h>

#include "ha_vars.h"

namespace {

// Turns the text of a command line into names, strings, numbers, handles, keywords and lists.
// find_if does the searching and prompting; ha_parse_handle, ha_parse_keyword and ha_parse_boolean
// start from ha_parse_name, and the list parsers run a scalar parser as the item of list. They
// share the caller's line buffer, which a continuation line rewrites from the current position on.
// The keyword tables are searched in order, so their order is part of the grammar.
// ha_parse_arg_value picks a parser by an argument's type number and leaves the value in a slot of
// ha_state.
const char kNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./";
const char kIntChars[] = "-+0123456789";
const char kFloatChars[] = "-+eE0123456789.";

// strchr also finds the terminating zero of set, so a zero c is ruled out first; without that the
// scans built on this would run past the end of the line.
bool in(const char *set, char c) { return c && strchr(set, c); }

/* The first character `want` takes at or after *pos, reading one
 * continuation line with the prompt when there is none (and setting
 * *continued); false when the read fails (marker printed without an
 * offset) or there is still none (marker printed at marker). */
template <typename Want>
bool find_if(char *line, CtString prompt, Want want, CtInt32 *pos, CtInt32 marker = -1,
             bool *continued = nullptr) {
  // Two rounds at most: the first over the text already there, the second over the continuation
  // line. When the second finds nothing, *pos is left one past where it began.
  for (int attempt = 0; attempt < 2; attempt++) {
    CtInt32 p = *pos;
    while (line[p] && !want(line[p])) p++;
    if (line[p]) {
      *pos = p;
      return true;
    }
    if (attempt == 1) break;
    ha_print(prompt);
    // At the end of the line the blank stored next overwrites the terminator, so a new one is put
    // behind it first.
    if (!line[*pos]) line[*pos + 1] = 0; /* the continuation starts after */
    line[*pos] = ' ';
    if (!ha_read_line(line, *pos + 1)) {
      ha_error_marker(-1);
      return false;
    }
    *pos += 1;
    if (continued) *continued = true;
  }
  ha_error_marker(marker);
  return false;
}

/* The first character of set at or after *pos (find_if). */
bool find(char *line, CtString prompt, const char *set, CtInt32 *pos, CtInt32 marker = -1,
          bool *continued = nullptr) {
  return find_if(
      line, prompt, [set](char c) { return in(set, c); }, pos, marker, continued);
}

/* A file name is every character up to the next blank: a hyphen, a plus
 * or any other mark belongs to it. */
bool in_file_name(char c) { return c && c != ' ' && c != '\t' && c != '\n' && c != '\r'; }

// Length of the unbroken run of set characters from p. It is 0 when line[p] is not in set, and it
// ends with the line at the latest, since in refuses the terminator.
CtInt32 run_of(const char *line, CtInt32 p, const char *set) {
  CtInt32 e = p;
  while (in(set, line[e])) e++;
  return e - p;
}

struct Keyword {
  const char *text;
  CtInt32 value;
};

const Keyword kProjection[] = {{"orth", 1}, {"pers", 2}};
// "transparency" holds both "tra" and "par"; "tra" comes first, so the answer is 1035 and not
// 1031.
const Keyword kToken[] = {{"pos", 1025}, {"nor", 1030}, {"col", 1028}, {"tra", 1035},
                          {"tex", 1034}, {"st", 1034},  {"par", 1031}, {"uv", 1031},
                          {"der", 1033}, {"cha", 1032}};
// "rtpre", "rtfast" and "rtfull" must stand before "pre", "fast" and "full", which they contain:
// the other way round "rtfull" would give 4 instead of 9. The values are also the indexes of
// ha_render_mode_name.
const Keyword kRenderMode[] = {
    {"wire", 0}, {"hid", 1},  {"draw", 2}, {"rtpre", 8}, {"rtfast", 8}, {"rtfull", 9}, {"pre", 3},
    {"fast", 3}, {"full", 4}, {"flat", 5}, {"gour", 6},  {"simp", 6},   {"phon", 10},  {"null", 7}};
const Keyword kOutputMode[] = {{"rgbfloatclamp", 3}, {"rgbfloat", 2}, {"rgb", 0}, {"z", 1}};
// The single letters "u" and "v" must follow the words that contain them: "silhouette" stops at
// "sil" with 1 before "u" could make it 1000. set_criterion switches on these values, so a new one
// needs a case there, and one in get_criterion unless it is an integer.
const Keyword kCriterion[] = {{"fa", 4000}, {"world", 3}, {"flat", 0},    {"min_im", 5000},
                              {"im", 0},    {"sil", 1},   {"min_lev", 7}, {"max_lev", 8},
                              {"lev", 8},   {"u", 1000},  {"v", 2000},    {"gen", 3000},
                              {"max", 4},   {"ang", 4}};
// The values are the cases of set_control; a new entry needs a case there too.
const Keyword kControl[] = {{"hiddeni", 0x190001},  {"hiddeno", 0x190002}, {"hiddenl", 1000},
                            {"hiddene", 2000},      {"hiddens", 3000},     {"hiddenp", 4000},
                            {"octtreed", 0x70001},  {"octtreeo", 0x70002}, {"raytracel", 0x70003},
                            {"minpixelc", 0x70004}, {"pixelt", 0x70005}};

struct Table {
  const Keyword *keys;
  size_t count;
};

// A value outside the switch gives an empty table, so the search through it finds nothing and the
// caller fails as for an unknown word.
Table table_of(HaKeywords t) {
  switch (t) {
  case HA_KEY_PROJECTION: return {kProjection, sizeof kProjection / sizeof *kProjection};
  case HA_KEY_TOKEN: return {kToken, sizeof kToken / sizeof *kToken};
  case HA_KEY_RENDER_MODE: return {kRenderMode, sizeof kRenderMode / sizeof *kRenderMode};
  case HA_KEY_OUTPUT_MODE: return {kOutputMode, sizeof kOutputMode / sizeof *kOutputMode};
  case HA_KEY_CRITERION: return {kCriterion, sizeof kCriterion / sizeof *kCriterion};
  case HA_KEY_CONTROL: return {kControl, sizeof kControl / sizeof *kControl};
  }
  return {nullptr, 0};
}

/* A list of count items read by item from after its '['. */
template <typename Item>
CtInt32 list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count, Item item) {
  // The scan works on copies; *pos and *len change only once the closing bracket has been found.
  CtInt32 open = *pos;
  if (!find(line, prompt, "[", &open, *pos)) return 0;
  CtInt32 at = open + 1;
  for (CtInt32 k = 0; k < count; k++) {
    CtInt32 l = 0;
    if (!item(line, prompt, &at, &l, k)) {
      ha_error_marker(at);
      return 0;
    }
    // item has moved at to the first character of its value; adding the length makes the next
    // search start behind it.
    at += l;
  }
  while (line[at] && line[at] != ']') at++;
  // Text between the last item and the ']' is skipped: with count 3, "[1 2 3 4]" gives 1, 2 and 3.
  // No prompt is made for a missing ']'. The length counts both brackets: "[1 2 3]" starting at 5
  // has its ']' at 11, so *len is 11 - 5 + 1 = 7.
  if (!line[at]) {
    ha_error_marker(at);
    return 0;
  }
  *pos = open;
  *len = at - open + 1;
  return 1;
}

} // namespace

// Capitals and digits are not word characters, while '#' is, being a command of its own in the
// render table.
bool ha_is_word_char(char c) { return (c >= 'a' && c <= 'z') || c == '#' || c == '"'; }
bool ha_is_name_char(char c) { return in(kNameChars, c); }

CtInt32 ha_parse_name(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len) {
  if (!find(line, prompt, kNameChars, pos)) return 0;
  *len = run_of(line, *pos, kNameChars);
  return 1;
}

CtInt32 ha_parse_file_name(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len) {
  if (!find_if(line, prompt, in_file_name, pos)) return 0;
  CtInt32 e = *pos;
  while (in_file_name(line[e])) e++;
  *len = e - *pos;
  return 1;
}

CtInt32 ha_parse_string(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len) {
  bool continued = false;
  // Searching with a copy leaves *pos alone when there is no closing quote.
  CtInt32 p = *pos;
  if (!find(line, prompt, "\"", &p, -1, &continued)) return 0;
  // The scan starts behind the opening quote, and the resulting length counts both quotes: "ab" in
  // quotes has length 4.
  CtInt32 e = p + 1;
  while (line[e] && line[e] != '"') e++;
  if (!line[e]) {
    // The caret goes under the first character of the unclosed string, but after a continuation
    // line the marker is printed without an offset.
    ha_error_marker(continued ? -1 : p + 1);
    return 0;
  }
  *pos = p;
  *len = e - p + 1;
  return 1;
}

// The length is that of the whole run of signs and digits: for "-12 7" *len is 3 and *value is
// -12.
CtInt32 ha_parse_int(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 *value) {
  if (!find(line, prompt, kIntChars, pos)) return 0;
  *len = run_of(line, *pos, kIntChars);
  *value = atoi(line + *pos);
  return 1;
}

CtInt32 ha_parse_float(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtFloat *value) {
  if (!find(line, prompt, kFloatChars, pos)) return 0;
  *len = run_of(line, *pos, kFloatChars);
  char text[64];
  // The run is copied out so that atof sees nothing beyond it: of "0x10" only "0" is converted,
  // where atof on the line itself could read a hexadecimal number. Runs longer than 63 characters
  // are cut to fit text.
  const CtInt32 n = *len < 63 ? *len : 63;
  memcpy(text, line + *pos, (size_t)n);
  text[n] = 0;
  *value = (CtFloat)atof(text);
  return 1;
}

CtInt32 ha_parse_handle(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 *value) {
  if (!ha_parse_name(line, prompt, pos, len)) return 0;
  // A name never starts with a sign, because kNameChars has none, so this test means a leading
  // digit: the value is then a number, otherwise an identifier to look up.
  if (in(kIntChars, line[*pos])) {
    CtInt32 start = *pos;
    // ha_parse_name skipped the sign, so it is taken back here. For "-1" at 4 the name is found at
    // 5 with length 1; start becomes 4, the value -1, the length 2 and the position 4. The length
    // is corrected before *pos, whose old value it needs.
    if (start > 0 && (line[start - 1] == '-' || line[start - 1] == '+')) start--;
    *value = atoi(line + start);
    *len += *pos - start;
    *pos = start;
  } else {
    *value = ha_identifier_value(line + *pos, *len);
  }
  return 1;
}

namespace {

/* A list of count values, each read by parse. */
template <typename T>
CtInt32 list_of(CtInt32 (*parse)(char *, CtString, CtInt32 *, CtInt32 *, T *), char *line,
                CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count, T *values) {
  return list(line, prompt, pos, len, count,
              [&](char *l, CtString p, CtInt32 *at, CtInt32 *n, CtInt32 k) {
                return parse(l, p, at, n, &values[k]);
              });
}

/* A token list's item: its keyword is looked for inside its own word. */
CtInt32 parse_token(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 *value) {
  if (!ha_parse_name(line, prompt, pos, len)) return 0;
  const Table t = table_of(HA_KEY_TOKEN);
  for (size_t j = 0; j < t.count; j++) {
    const char *hit = strstr(line + *pos, t.keys[j].text);
    // Testing the first hit is enough, since a later one would lie further out. The token keywords
    // consist of name characters, so a hit that starts inside the word also ends inside it.
    if (hit && hit < line + *pos + *len) {
      *value = t.keys[j].value;
      return 1;
    }
  }
  // No marker here: list prints one at the word that was not recognised.
  return 0;
}

} // namespace

CtInt32 ha_parse_int_list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count,
                          CtInt32 *values) {
  return list_of(ha_parse_int, line, prompt, pos, len, count, values);
}

CtInt32 ha_parse_float_list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count,
                            CtFloat *values) {
  return list_of(ha_parse_float, line, prompt, pos, len, count, values);
}

CtInt32 ha_parse_handle_list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count,
                             CtInt32 *values) {
  return list_of(ha_parse_handle, line, prompt, pos, len, count, values);
}

CtInt32 ha_parse_token_list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count,
                            CtInt32 *values) {
  return list_of(parse_token, line, prompt, pos, len, count, values);
}

CtInt32 ha_parse_keyword(HaKeywords which, char *line, CtString prompt, CtInt32 *pos, CtInt32 *len,
                         CtInt32 *value) {
  if (!ha_parse_name(line, prompt, pos, len)) {
    ha_error_marker(*pos);
    return 0;
  }
  const Table t = table_of(which);
  // The search runs on past the name, yet *len stays the length of the name alone.
  for (size_t k = 0; k < t.count; k++)
    if (strstr(line + *pos, t.keys[k].text)) {
      *value = t.keys[k].value;
      return 1;
    }
  ha_error_marker(*pos);
  return 0;
}

CtInt32 ha_parse_boolean(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 *value) {
  if (!ha_parse_name(line, prompt, pos, len)) {
    ha_error_marker(*pos);
    return 0;
  }
  static const char *const truths[] = {"t", "T", "y", "Y", "on", "ON"};
  static const char *const falsehoods[] = {"f", "F", "n", "N", "off", "OFF"};
  const char *yes = nullptr, *no = nullptr;
  for (const char *w : truths)
    if ((yes = strstr(line + *pos, w))) break;
  for (const char *w : falsehoods)
    if ((no = strstr(line + *pos, w))) break;
  // yes and no are the first entries of their tables that occur in the text, and the one further
  // left wins. "on" holds "on" at 0 and "n" at 1, so it is true; "false" holds no entry of truths
  // and is false.
  if (!yes && !no) {
    ha_error_marker(*pos);
    return 0;
  }
  *value = yes && (!no || yes < no) ? 1 : 0;
  return 1;
}

CtInt32 ha_parse_arg_value(char *line, CtString name, CtInt32 count, CtString *names,
                           const CtInt32 *types, CtInt32 *pos, CtInt32 *len, void **value) {
  // The value is handed back as a pointer into ha_state, so it lasts until the next value of the
  // same kind is read; types 1 and 5 share one slot.
  HaState *s = ha_state;
  CtInt32 k = 0;
  while (k < count && strcmp(names[k], name)) k++;
  if (k >= count) {
    ha_error_marker(-1);
    return 0;
  }
  switch (types[k]) {
  case 1:
  case 5:
    if (!ha_parse_int(line, types[k] == 1 ? "integer value? " : "fall off value (as an integer)? ",
                      pos, len, &s->slot_int))
      return 0;
    *value = &s->slot_int;
    return 1;
  case 3:
    if (!ha_parse_float(line, "float value? ", pos, len, &s->slot_float)) return 0;
    *value = &s->slot_float;
    return 1;
  case 6:
    if (!ha_parse_boolean(line, "boolean value? ", pos, len, &s->slot_bool)) return 0;
    *value = &s->slot_bool;
    return 1;
  case 7:
  case 8: {
    CtFloat *slot = types[k] == 7 ? s->slot_colour : s->slot_vector;
    if (!ha_parse_float_list(line, types[k] == 7 ? "colour value? " : "vector value? ", pos, len, 3,
                             slot))
      return 0;
    *value = slot;
    return 1;
  }
  case 10: {
    if (!ha_parse_string(line, "string value? ", pos, len)) return 0;
    // The two quotes are taken off; *len is at least 2, so n is never negative.
    const CtInt32 n = *len - 2;
    if (n >= HA_STRING_SLOT) { /* longer than the slot holds: refused */
      // Marks the first character that does not fit: the slot keeps its last byte for the
      // terminator, and the text starts one behind the quote.
      ha_error_marker(*pos + HA_STRING_SLOT);
      return 0;
    }
    memcpy(s->slot_string, line + *pos + 1, (size_t)n);
    s->slot_string[n] = 0;
    *value = s->slot_string;
    return 1;
  }
  // The other types, 11 among them, cannot be given as text, and this refusal prints no marker.
  default: return 0;
  }
}

CtString ha_render_mode_name(CtInt32 mode) {
  static const char *const names[] = {"wireframe", "hidden", "drawnhidden", "preview",
                                      "full",      "flat",   "gouraud",     "null",
                                      "rtpreview", "rtfull", "phong"};
  return mode >= 0 && mode <= 10 ? names[mode] : "unknown";
}

CtString ha_output_mode_name(CtInt32 mode) {
  static const char *const names[] = {"rgb", "z", "rgbfloat", "rgbfloatclamp"};
  return mode >= 0 && mode <= 3 ? names[mode] : "unknown";
}
