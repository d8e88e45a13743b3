/* ci_vars.h - the command interpreter's records and module state.
 *
 * Five unbalanced binary trees keyed by name (functions, variables,
 * aliases, types, enumeration constants) hold the registry; every record
 * kind comes from its own free list. A type expression is parsed into a
 * descriptor: a base type name alone (plain), followed by '*' (pointer),
 * by a count in brackets (sized array) or by brackets without a usable
 * count (an array whose length the value carries). */
#ifndef CI_VARS_H
#define CI_VARS_H

#include <stdio.h>

#include "cv.h"

enum { CI_PLAIN = 0, CI_POINTER = 1, CI_SIZED = 2, CI_UNSIZED = 3 };

typedef struct CiTreeNode {
  char *name;
  void *payload;
  struct CiTreeNode *left, *right;
} CiTreeNode;

typedef struct CiTypeDesc {
  char *text;
  CtInt32 kind;
  CtNat32 count;
} CiTypeDesc;

typedef struct CiType {
  char *name;
  struct CiType *base; /* null for the built-in types */
  CiTypeDesc *desc;    /* the defining expression, null for built-ins */
  CtNat32 code;        /* CtDataType */
} CiType;

/* arguments: one element per registered argument, plus a spare. */
typedef void (*CiWrapper)(CtData *arguments, CtData *result);

typedef struct CiArg {
  struct CiArg *next;
  CiType *type;
  CiTypeDesc *desc;
  CtInt32 is_output;
} CiArg;

typedef struct CiFunction {
  CtNat32 id;
  char *name;
  CiType *return_type;
  CiTypeDesc *return_desc;
  CtFunction function;
  CiWrapper wrapper;
  CiArg *args;
  const struct CiLengths *lengths; /* array lengths from other arguments, or null */
} CiFunction;

typedef struct CiConstant {
  char *name;
  CtInt32 value;
  CiType *type;
} CiConstant;

typedef struct CiAlias {
  char *target;
  char *text;
} CiAlias;

typedef struct CiVariable {
  char *name;
  CtInt32 has_value;
  CiType *type;
  CiTypeDesc *desc;
  /* Holder rule: checked where used (what it points at is held while it does: ci_lend.cpp). */
  CtData value;
  void *storage; /* array elements the variable owns, or null */
} CiVariable;

typedef struct CiCommandFile {
  char *name; /* null for console input */
  /* Holder rule: the kernel's own. */
  FILE *file; /* null: the driver's text input */
  CtInt32 close_on_pop;
  CtNat32 lines;
  struct CiCommandFile *newer, *older;
} CiCommandFile;

typedef struct CiLiteral {
  struct CiLiteral *next;
  char *text;
} CiLiteral;

typedef struct CiState {
  /* Holder rule: the kernel's own. */
  CtFreeList nodes, aliases, functions, variables, constants, args, types, descs, files,
      literal_pool;
  CiTreeNode *func_tree, *var_tree, *alias_tree, *type_tree, *const_tree;
  CiLiteral *literals;
  CiCommandFile *top;
  char *line; /* statement buffer, null until the first file */
  size_t line_size;
  CtBoolean stop, quit, read_error, feedback;
  CtBoolean nesting_refused; /* a file was too deep: the run ends and fails */
  CtBoolean source_failed;   /* a file to run could not be read, or a command
                                refused what it was asked: the run fails */
  CtBoolean interrupted;     /* an interrupt ended the command files: the run
                                ends and answers 64 (a console goes on) */
  CtNat32 interrupts_posted; /* the interrupt tally when 501 was last posted */
  CtNat32 highest_module;    /* for the binary call index */
  CtBoolean index_stale;
  CtBoolean wrapper_suspended; /* the last wrapper call suspended the journal */
  CtNat32 binary_results;      /* result entries of the last binary file's table */
  CtBoolean call_refused;      /* the wrapper refused its arguments: no result */
  size_t array_bytes;          /* what the language's arrays hold (ci_array_storage) */
} CiState;

extern CiState *ci_state;

#endif
