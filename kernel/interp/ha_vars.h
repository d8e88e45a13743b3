/* ha_vars.h - the render test harness's state and the calls its files
 * share: input, the command-word tree, argument parsers, handles and
 * identifiers, growable arrays and output. */
#ifndef HA_VARS_H
#define HA_VARS_H

#include <stdio.h>

#include "cv.h"

enum {
  HA_LINE_BYTES = 600000, /* the line buffer */
  HA_MAX_DEPTH = 10,      /* nested command files */
  HA_MAX_HANDLES = 60000,
  HA_STRING_SLOT = 128
};

/* What a handle stands for. A handle keeps the kind of the object it was
 * handed out for, and a command that wants another kind refuses it. */
typedef enum HaKind {
  HA_KIND_ANY, /* an object of no known kind (a shader argument's pointer) */
  HA_KIND_PRIMITIVE,
  HA_KIND_TRANSFORM,
  HA_KIND_STATE,
  HA_KIND_REFINEMENT,
  HA_KIND_ENVIRONMENT,
  HA_KIND_TEXTURE_SPACE,
  HA_KIND_LIGHT,
  HA_KIND_BACKGROUND,
  HA_KIND_FOREGROUND,
  HA_KIND_SHADER, /* wanted only: a shader of any of the four classes above */
  HA_KIND_OTHER_SHADER
} HaKind;

/* Diagnostic numbers (module 20). */
enum { HA_MSG_WRONG_KIND = 622 };

/* A command's action: the whole line and the offset just past its
 * command words; a value-returning command answers a handle. */
typedef CtInt32 (*HaAction)(char *line, CtInt32 offset);

typedef struct HaCommand {
  struct HaCommand *sibling, *child;
  CtInt32 returns_value;
  char *word;
  HaAction action;
} HaCommand;

typedef struct HaIdentifier {
  struct HaIdentifier *next;
  char *name;
  CtInt32 handle;
} HaIdentifier;

/* A growable array: the contents are not kept when it grows. */
typedef struct HaArray {
  void *data;
  size_t capacity;
} HaArray;

typedef struct HaState {
  /* Holder rule: the kernel's own. */
  CtFreeList pool;
  HaCommand *root;
  /* Input. */
  /* Holder rule: the kernel's own. */
  FILE *files[HA_MAX_DEPTH + 1]; /* [0] the console, always null */
  CtInt32 depth;
  /* Holder rule: the kernel's own. */
  FILE *current;
  CtInt32 echo, script;
  /* Holder rule: the kernel's own. */
  FILE *script_file;
  CtInt32 running;
  CtInt32 fatal;       /* a limit was met: the read ends with 2 */
  CtInt32 exit_asked;  /* "exit": the caller ends too */
  CtInt32 refused;     /* a command refused what it was asked: the caller's run fails */
  CtNat32 mark;        /* the interrupt count when the read began */
  CtInt32 interrupted; /* an interrupt was answered: every read ends */
  char *line;          /* the line being executed */
  /* Handles and identifiers. */
  /* Holder rule: checked where used. */
  void **handles;
  unsigned char *kinds; /* an HaKind per handle */
  CtInt32 handle_count, handle_cursor;
  void *highest;
  HaIdentifier *ident_head, *ident_tail, *ident_cursor;
  /* Value slots of the set-arg commands. */
  CtInt32 slot_int;
  CtFloat slot_float;
  CtInt32 slot_bool;
  CtFloat slot_colour[3], slot_vector[3];
  char slot_string[HA_STRING_SLOT];
  /* Switches. */
  CtInt32 old_weights, trimming, render_enabled;
  char graphics_mode[64];
} HaState;

extern HaState *ha_state;

/* ---- Output (ha_print.cpp) ---- */
void ha_print(CtString text);
void ha_newline(void);
void ha_spaces(CtInt32 n);
void ha_print_int(CtInt32 i);
void ha_print_float(CtDouble f);
void ha_print_boolean(CtInt32 b);
void ha_print_string(CtString s);
void ha_print_floats(CtInt32 n, const CtFloat *values);
void ha_print_ints(CtInt32 n, const CtInt32 *values);
void ha_print_handle(CtInt32 h);
void ha_print_handles(CtInt32 n, const CtInt32 *handles);
void ha_print_prefix(const char *buffer, CtInt32 n);
void ha_error_marker(CtInt32 n);
/* The argument table of a shader: name, type and value per row. */
void ha_print_args(CtInt32 count, CtString *names, const CtInt32 *types, void **values);

/* ---- Input (ha_input.cpp) ---- */
CtInt32 ha_read_line(char *buffer, CtInt32 offset);
/* Pushes a command file; false (and the fatal state) beyond the depth. */
bool ha_push_file(FILE *file);
/* Opens a command file to read: null, and the reason printed, when it
 * cannot be opened or is a folder. */
FILE *ha_open_commands(CtString name);
CtInt32 ha_pop_file(void);
CtInt32 ha_file_depth(void);
void ha_set_echo(CtInt32 on);
void ha_set_script(CtInt32 on);
void ha_prompt(void);
/* Closes every file the harness holds. */
void ha_close_files(void);
/* Reports a fatal limit: the message, then the read ends with 2. */
void ha_fatal(CtString message);

/* ---- Commands (ha_tree.cpp) ---- */
CtStatus ha_register_command(CtString text, CtInt32 returns_value, HaAction action);
HaCommand *ha_find_word(HaCommand *first, const char *text, CtInt32 length);
CtInt32 ha_execute_line(char *line, CtInt32 *pending);
void ha_print_words(const HaCommand *first);
void ha_free_commands(HaCommand *first);
void ha_register_render_commands(void);
void ha_register_geometry_commands(void);
void ha_register_extra_commands(void);
/* Frees the arrays the commands reuse. */
void ha_render_arrays_free(void);
void ha_geometry_arrays_free(void);

/* ---- Handles, identifiers and arrays (ha_handles.cpp) ---- */
/* The handle of an object of a kind; an object met again keeps its handle
 * and takes the kind given, unless that is HA_KIND_ANY. */
CtInt32 ha_handle_of(void *pointer, HaKind kind);
/* The object of a handle, whatever its kind. */
void *ha_object_of(CtInt32 handle);
/* The object of a handle of the kind wanted (HA_KIND_ANY: any kind): true
 * with the object (null for a handle naming nothing); false, after posting
 * 622, when the handle stands for an object of another kind. */
bool ha_object_of_kind(CtInt32 handle, HaKind wanted, void **object);
/* The kind of a shader by its class. */
HaKind ha_shader_kind(CtShader shader);
/* Clears the entry of an object the harness destroyed. */
void ha_forget_handle(CtInt32 handle);
void ha_define_identifier(const char *text, CtInt32 length, CtInt32 handle);
HaIdentifier *ha_find_identifier(const char *text, CtInt32 length);
CtInt32 ha_identifier_value(const char *text, CtInt32 length);
CtString ha_identifier_name(CtInt32 handle);
void ha_handles_reset(void);
void ha_handles_free(void);
/* At least bytes of room; null (and the fatal state) when out of memory. */
void *ha_array(HaArray *array, size_t bytes);
void ha_array_free(HaArray *array);

/* ---- Parsers (ha_parse.cpp) ---- */
bool ha_is_word_char(char c);
bool ha_is_name_char(char c);
CtInt32 ha_parse_name(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len);
/* A file name: the run of characters up to the next blank. */
CtInt32 ha_parse_file_name(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len);
CtInt32 ha_parse_string(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len);
CtInt32 ha_parse_int(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 *value);
CtInt32 ha_parse_float(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtFloat *value);
CtInt32 ha_parse_handle(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 *value);
CtInt32 ha_parse_int_list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count,
                          CtInt32 *values);
CtInt32 ha_parse_float_list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count,
                            CtFloat *values);
CtInt32 ha_parse_handle_list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count,
                             CtInt32 *values);
CtInt32 ha_parse_token_list(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 count,
                            CtInt32 *values);
/* The keyword parsers. */
typedef enum HaKeywords {
  HA_KEY_PROJECTION,
  HA_KEY_TOKEN,
  HA_KEY_RENDER_MODE,
  HA_KEY_OUTPUT_MODE,
  HA_KEY_CRITERION,
  HA_KEY_CONTROL
} HaKeywords;
CtInt32 ha_parse_keyword(HaKeywords table, char *line, CtString prompt, CtInt32 *pos, CtInt32 *len,
                         CtInt32 *value);
CtInt32 ha_parse_boolean(char *line, CtString prompt, CtInt32 *pos, CtInt32 *len, CtInt32 *value);
/* A shader argument's value by its type, into its value slot. */
CtInt32 ha_parse_arg_value(char *line, CtString name, CtInt32 count, CtString *names,
                           const CtInt32 *types, CtInt32 *pos, CtInt32 *len, void **value);
CtString ha_render_mode_name(CtInt32 mode);
CtString ha_output_mode_name(CtInt32 mode);

/* The application's hooks. */
CtString ha_graphics_mode(void);
void ha_set_graphics_mode(CtString text);
FILE *ha_image_file(void);
void ha_disable_render(void);
/* True once after "exit": the caller of the read ends too. */
CtBoolean ha_take_exit(void);
/* True once after a command refused what it was asked (and said so): the
 * caller's run fails. */
CtBoolean ha_take_refused(void);

#endif
