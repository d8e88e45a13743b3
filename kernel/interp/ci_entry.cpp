/* ci_entry.cpp - the command interpreter module "cvinterp" (id 4): entry,
 * initialise, terminate and the five built-in functions. */
#include <string.h>

#include "ci_interp.h"
#include "ci_known.h"
#include "ci_lend.h"
#include "core/mm_alloc.h"
#include "core/ss_query.h"
#include "ss_journ.h"

/* Built-ins suspend the journal for their own work. */
struct CiJournalPause {
  // The answer is kept so that the destructor resumes the journal only when this suspend call
  // answered true; otherwise the journal is left as it was found.
  CtBoolean suspended = ss_journal_suspend();
  ~CiJournalPause() {
    if (suspended) ss_journal_resume();
  }
};

// A null string is echoed as an empty line. The result argument is ignored, so nothing is written
// to it.
static void echo_wrapper(CtData *arguments, CtData *) {
  CiJournalPause pause;
  ci_text_output(arguments[0].value.str ? arguments[0].value.str : "");
  ci_text_output("\n");
}

// A true argument only raises the stop flag. A false one changes nothing, so it cannot cancel a
// stop that is already set.
static void exit_on_wrapper(CtData *arguments, CtData *) {
  CiJournalPause pause;
  if (arguments[0].value.i32) ci_state->stop = CV_TRUE;
}

// A false condition, a null name or a refused nesting returns before any file is opened. The pause
// stays in scope until the function returns, so it spans the whole nested run, the close and the
// follow-up call.
static void source_on_wrapper(CtData *arguments, CtData *) {
  CiJournalPause pause;
  CtString name = arguments[1].value.str;
  if (!arguments[0].value.i32 || !name || !ci_may_nest(name)) return;
  FILE *f = ci_open_source(name);
  if (!f) return;
  ci_process_file(name, f);
  CvFileClose(f);
  ci_after_nested_file();
}

// Operand order matters here: arguments 5 and 3 give 2, not -2.
static void float_subtract_wrapper(CtData *arguments, CtData *result) {
  CiJournalPause pause;
  CvDataSetFloat(result, arguments[0].value.f32 - arguments[1].value.f32);
}

static void float_add_wrapper(CtData *arguments, CtData *result) {
  CiJournalPause pause;
  CvDataSetFloat(result, arguments[1].value.f32 + arguments[0].value.f32);
}

static const struct {
  CtString name;
  CtNat32 code;
} ci_builtin_types[] = {
    {"CtVoid", 0},          {"CtInt32", 1},        {"CtNat32", 2},   {"CtFloat", 3},
    {"CtDouble", 4},        {"CtEnum", 5},         {"CtBoolean", 6}, {"CtColour", 7},
    {"CtVector", 8},        {"CtPoint", 9},        {"CtHPoint", 31}, {"CtString", 10},
    {"CtGenericPtr", 11},   {"CtStatus", 21},      {"CtFunc", 22},   {"CtData", 28},
    {"CtDoubleVector", 43}, {"CtDoublePoint", 42}, {"CtBounds", 44}, {"CtNat8", 45},
};

static CtStatus ci_terminate(void);

static CtStatus ci_initialise(void) {
  ci_state = (CiState *)mm_alloc(sizeof(CiState));
  if (!ci_state) return CV_STATUS_WARNING_MEMORY;
  // Zeroing leaves the file stack, the literal chain and the trees empty, so ci_terminate can run
  // on a state that is only partly built.
  memset(ci_state, 0, sizeof *ci_state);
  ci_state->index_stale = CV_TRUE;
  // The module id fills the upper 16 bits and the list's own number the lower ones: with id 4 the
  // base is 0x40000, and the list of files gets 0x4000a.
  const CtNat32 m = (CtNat32)CV_MODULE_INTERP << 16;
  ci_state->files = CvFreeListCreate(m | 0xa, sizeof(CiCommandFile));
  ci_state->literal_pool = CvFreeListCreate(m | 0xb, sizeof(CiLiteral));
  ci_state->nodes = CvFreeListCreate(m | 1, sizeof(CiTreeNode));
  ci_state->functions = CvFreeListCreate(m | 4, sizeof(CiFunction));
  ci_state->args = CvFreeListCreate(m | 7, sizeof(CiArg));
  ci_state->variables = CvFreeListCreate(m | 5, sizeof(CiVariable));
  ci_state->aliases = CvFreeListCreate(m | 3, sizeof(CiAlias));
  ci_state->types = CvFreeListCreate(m | 8, sizeof(CiType));
  ci_state->descs = CvFreeListCreate(m | 9, sizeof(CiTypeDesc));
  ci_state->constants = CvFreeListCreate(m | 6, sizeof(CiConstant));
  // One test covers all the creations. On failure ci_terminate also resets ci_state to null, so a
  // later terminate returns at once.
  if (!ci_state->files || !ci_state->literal_pool || !ci_state->nodes || !ci_state->functions ||
      !ci_state->args || !ci_state->variables || !ci_state->aliases || !ci_state->types ||
      !ci_state->descs || !ci_state->constants) {
    ci_terminate();
    return CV_STATUS_WARNING_MEMORY;
  }
  // The plain types go in first because the typedefs and signatures below refer to them by name.
  for (const auto &t : ci_builtin_types) ci_register_builtin_type(t.name, t.code);
  ci_register_typedef("CtDouble[16]", "CtMatrix");
  ci_register_typedef("CtDouble[4]", "CtBounds2d");

  // Each function is registered before its arguments, which find it by name. Arguments are added
  // in the order the wrapper indexes them: for source_on the boolean is arguments[0] and the
  // string arguments[1].
  ci_register_function("echo", "CtStatus", nullptr, echo_wrapper, 0);
  ci_register_arg("echo", "CtString", 0);
  ci_register_function("exit_on", "CtStatus", nullptr, exit_on_wrapper, 0);
  ci_register_arg("exit_on", "CtBoolean", 0);
  ci_register_function("source_on", "CtStatus", nullptr, source_on_wrapper, 0);
  ci_register_arg("source_on", "CtBoolean", 0);
  ci_register_arg("source_on", "CtString", 0);
  ci_register_function("CvFloatSubtract", "CtFloat", nullptr, float_subtract_wrapper, 0);
  ci_register_arg("CvFloatSubtract", "CtFloat", 0);
  ci_register_arg("CvFloatSubtract", "CtFloat", 0);
  ci_register_function("CvFloatAdd", "CtFloat", nullptr, float_add_wrapper, 0);
  ci_register_arg("CvFloatAdd", "CtFloat", 0);
  ci_register_arg("CvFloatAdd", "CtFloat", 0);
  ci_journal_start();
  return CV_STATUS_OK;
}

static CtStatus ci_terminate(void) {
  if (!ci_state) return CV_STATUS_OK;
  ci_journal_stop();
  mm_free_script_blocks();
  ci_known_forget();
  ci_lend_stop(); /* the kernel may be gone: holders are not read again */
  while (ci_state->top) ci_file_pop();
  mm_free(ci_state->line);
  // The next pointer is read before the record goes back to its pool, and the text, a separate
  // block, is freed first.
  for (CiLiteral *l = ci_state->literals, *next; l; l = next) {
    next = l->next;
    mm_free(l->text);
    CvFreeListDeallocate(ci_state->literal_pool, l);
  }
  // The trees are taken down while the free lists still exist, since their nodes and entries live
  // in memory from those lists.
  ci_tree_destroy(ci_state->func_tree, "func_def");
  ci_tree_destroy(ci_state->var_tree, "var_table");
  ci_tree_destroy(ci_state->alias_tree, "alias");
  ci_tree_destroy(ci_state->type_tree, "type_def");
  ci_tree_destroy(ci_state->const_tree, "constant");
  // A list added in ci_initialise must be added here and to the null test there as well.
  CtFreeList lists[] = {ci_state->files, ci_state->literal_pool, ci_state->functions,
                        ci_state->args,  ci_state->variables,    ci_state->aliases,
                        ci_state->types, ci_state->descs,        ci_state->constants,
                        ci_state->nodes};
  for (CtFreeList l : lists) CvFreeListDestroy(l);
  mm_free(ci_state);
  ci_state = nullptr;
  return CV_STATUS_OK;
}

// Both controls accept any request and report success; the get leaves the caller's data unwritten.
static CtStatus ci_control_set(CtControl, CtData *) { return CV_STATUS_OK; }
static CtStatus ci_control_get(CtControl, CtData *) { return CV_STATUS_OK; }

static const SsModuleEntry ci_entry = {
    CV_MODULE_INTERP, "cvinterp",     ci_initialise, ci_terminate,
    nullptr,          nullptr,                                /* no update, no purge */
    ci_control_set,   ci_control_get, nullptr,       nullptr, /* no execute, no callback */
    nullptr,
};

CtStatus ci_interp_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&ci_entry, code, answer);
}
