/* ci_interp.h - the interpreter's registry and language, for the kernel
 * modules that register their API and for the interpreter's own files. */
#ifndef CI_INTERP_H
#define CI_INTERP_H

#include "ci_vars.h"

/* Diagnostic numbers (module 4). */
enum {
  CI_MSG_PARSE_VARIABLE_TYPE = 261,
  CI_MSG_GET_UNKNOWN = 262,
  CI_MSG_GET_NO_VALUE = 263,
  CI_MSG_SET_TYPE = 264,
  CI_MSG_SET_UNKNOWN = 265,
  CI_MSG_ARG_FUNCTION = 266,
  CI_MSG_ARG_TYPE = 267,
  CI_MSG_TYPEDEF = 268,
  CI_MSG_DUPLICATE_FUNCTION = 271,
  CI_MSG_RETURN_TYPE = 272,
  CI_MSG_ALIAS_FUNCTION = 273,
  CI_MSG_CONST_TYPE = 274,
  CI_MSG_CONST_NOT_ENUM = 275,
  CI_MSG_VARIABLE_IS_CONST = 276,
  CI_MSG_CONST_IS_VARIABLE = 277,
  CI_MSG_BAD_NAME = 278,
  CI_MSG_LOCATION = 279,
  CI_MSG_STORE = 280,
  CI_MSG_ARG_MISMATCH = 281,
  CI_MSG_ARG_BAD = 282,
  CI_MSG_UNKNOWN_FUNCTION = 283,
  CI_MSG_ARG_MISSING = 284,
  CI_MSG_PRINT_UNKNOWN = 286,
  CI_MSG_NO_TARGET = 288,
  CI_MSG_NO_VALUE = 290,
  CI_MSG_ASSIGN_UNKNOWN = 291,
  CI_MSG_OPEN = 292,
  CI_MSG_LOCATION_NO_NAME = 296,
  CI_MSG_LIST = 297,
  CI_MSG_UNREADABLE = 298,
  CI_MSG_FEEDBACK_ON = 393,
  CI_MSG_FEEDBACK_OFF = 394,
  CI_MSG_POINTER_TYPE = 443,
  CI_MSG_INFO_LOCATION = 478,
  CI_MSG_INFO_LOCATION_NO_NAME = 479,
  CI_MSG_DERIVED_COUNT = 490,
  CI_MSG_INTERRUPTED = 501,
  CI_MSG_ARRAY_COUNT = 509,
  CI_MSG_UNSIZED_VARIABLE = 525,
  CI_MSG_LINE_GROWTH = 526,
  CI_MSG_LIST_MEMORY = 620,
  CI_MSG_NESTING = 621,
  CI_MSG_ASSIGN_UNKNOWN_NAME = 640,
};

/* Trees (ci_tree.cpp). */
CiTreeNode *ci_tree_insert(CiTreeNode **tree, CtString name);
CiTreeNode *ci_tree_find(CiTreeNode *tree, CtString name);
void ci_tree_destroy(CiTreeNode *tree, CtString tree_name);
void ci_destroy_desc(CiTypeDesc *desc);
void ci_destroy_variable(CiVariable *variable);
char *ci_strdup(CtString text);
void ci_diag(CtNat32 number); /* status 2, no argument */
void ci_diag_string(CtNat32 number, CtString text);

/* Variables (ci_vars.cpp). */
CtStatus ci_declare_variable(CtString type_text, CtString name);
CtStatus ci_set_variable(CtString name, CtData *value);
CtStatus ci_get_variable(CtString name, CtData *out);
CiVariable *ci_find_variable(CtString name);
CiConstant *ci_find_constant(CtString name);
CiFunction *ci_find_function(CtString name);
CiType *ci_find_type(CtString name);

/* Registration (ci_regist.cpp). */
CtStatus ci_register_function(CtString name, CtString return_type, CtFunction function,
                              CiWrapper wrapper, CtNat32 identifier);
CtStatus ci_register_arg(CtString function_name, CtString type_text, CtInt32 is_output);
CtStatus ci_register_const(CtString type_name, CtString constant_name, CtInt32 value);
CtStatus ci_register_typedef(CtString expression, CtString new_name);
CtStatus ci_register_alias(CtString function_name, CtString alias_text);
CtStatus ci_register_builtin_type(CtString name, CtNat32 code);
/* Parses a type expression; null when it does not parse. */
CiTypeDesc *ci_parse_type(CtString text, CiType **base);
/* The descriptor a value of this type and descriptor really has: a plain
 * use of a typedef to an array or pointer takes the typedef's shape. */
const CiTypeDesc *ci_effective_desc(const CiType *type, const CiTypeDesc *desc);
CtBoolean ci_is_enum_type(const CiType *type);
CtNat32 ci_type_size(CtNat32 code);
CtNat32 ci_array_code(CtNat32 element_code);
void ci_call_wrapper(CiFunction *function, CtData *arguments, CtData *result);
/* Called by a wrapper that refuses its arguments after its own message:
 * the statement's call counts as not made and its result is not stored. */
void ci_refuse_call(void);
CtBoolean ci_check_array_count(CtNat32 actual, CtNat32 expected, CtNat32 argument);
CtStatus ci_report_location(void);

/* The language (ci_lang.cpp, ci_read.cpp, ci_print.cpp, ci_call.cpp). */
CtStatus ci_process_file(CtString name, FILE *file);
CtStatus ci_process_input(void);
/* Runs a binary command file from just after its four signature bytes:
 * 0 after a valid header, 2 when the header is not valid. */
CtStatus ci_run_binary(FILE *file);
CtStatus ci_run(FILE *file);
/* Polls the driver for an interrupt, and looks whether one was answered
 * since `mark` (ss_interrupt_count) and not posted yet: then posts 501 and
 * ends every command file being read. True when the reader must stop. */
bool ci_command_interrupted(CtNat32 mark);
CtStatus ci_execute_statement(char *text);
void ci_report_position(void);
void ci_report_info_position(void);
/* After a nested file: "exit" there ends only that file; "quit" and an
 * interrupt above the bottom file end the reader too. */
void ci_after_nested_file(void);
/* Command files read one inside another (by "source" or "source_on") end
 * at this depth, the bottom one included. */
enum { CI_MAX_NESTING = 64 };
/* True when one more command file may be read on top of those open; at
 * the depth limit posts 621 with the name, and the whole run ends and
 * answers a failure. */
CtBoolean ci_may_nest(CtString name);
/* Opens a file to be run by "source" or "source_on": null when it cannot be
 * opened or read (a folder), with the location and the reason posted; a
 * run of a file or a statement then answers failed when it ends, whatever
 * follows (a console session goes on as after any failed statement). */
FILE *ci_open_source(CtString name);
/* A command of a file being run refused what it was asked (and said so):
 * the run goes on and fails at its end. At the console it does not. */
void ci_fail_run(void);
CiCommandFile *ci_file_push(CtString name, FILE *file, CtInt32 close, CiCommandFile *older);
void ci_file_pop(void);
void ci_text_output(CtString text);
void ci_print_value(const CtData *value);
void ci_print_through(const CtData *value);
/* Token scanning over [p, end). */
typedef struct CiCursor {
  char *p, *end;
} CiCursor;
char *ci_next_token(CiCursor *cursor);
/* Reads a literal for a descriptor of a type; storage for arrays is
 * allocated with mm_alloc and answered through storage. */
CtBoolean ci_read_literal(const CiType *type, const CiTypeDesc *desc, char *token, CtData *out,
                          void **storage);
/* A word written as a name (a letter or '_', then letters, digits and
 * '_'), other than NULL: meant as a function, variable or constant. */
bool ci_reads_as_name(CtString word);
/* Reports the location and posts 291 for a word written as a name that
 * names no variable, where a value is wanted: it is read as no number. */
void ci_post_unknown_name(CtString word);
/* Keeps literal storage until the interpreter stops. */
void ci_keep_storage(void *storage);
CtBoolean ci_read_typed_literal(const CiType *type, const CiTypeDesc *desc, char *token,
                                CtData *out, void **storage);
/* Binds the arguments after the function name and calls it; null when the
 * call was not made. */
CiFunction *ci_call_function(CiCursor *cursor, CtString name, CtData *result);

/* The writer of journalled calls' statements (ci_journal.cpp), installed
 * while the interpreter runs. */
void ci_journal_start(void);
void ci_journal_stop(void);

/* The module's registration functions. */
CtStatus ss_register_api(void);
CtStatus mm_register_api(void);
/* Frees every CvAllocate block a script still holds (the interpreter's
 * stop, or the end of one run that the next must not inherit). */
void mm_free_script_blocks(void);

#endif
