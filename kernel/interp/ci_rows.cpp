/* ci_rows.cpp - registering a module's rows, and the failure results,
 * reports and length checks that hand-written wrappers share. */
#include "ci_rows.h"

#include <stdarg.h>
#include <stdio.h>

#include "ci_lengths.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"

// Feeds a module's tables to the registry row by row, and gives hand-written wrappers their
// failure results, length checks and text output. The answers of single registrations are ignored,
// so a refused row does not stop the rest. Tables must be registered in the order the registry
// needs: typedefs before rows that use them, functions before their aliases and before
// ci_set_lengths.
void ci_register_rows(const CiRow *rows, size_t n) {
  for (size_t k = 0; k < n; k++) {
    const CiRow &f = rows[k];
    ci_register_function(f.name, f.result, f.function, f.wrapper, f.id);
    // The mark is stripped before registering: ">CtFloat[3]" becomes an output argument of type
    // "CtFloat[3]". Null slots are passed over.
    for (CtString arg : f.args)
      if (arg) ci_register_arg(f.name, arg[0] == '>' ? arg + 1 : arg, arg[0] == '>');
  }
}

void ci_register_const_rows(const CiConstRow *rows, size_t n) {
  for (size_t k = 0; k < n; k++) ci_register_const(rows[k].type, rows[k].name, rows[k].value);
}

void ci_register_typedef_rows(const CiTypedefRow *rows, size_t n) {
  // The row holds the new name first, while the call takes the expression first.
  for (size_t k = 0; k < n; k++) ci_register_typedef(rows[k].expression, rows[k].name);
}

void ci_register_alias_rows(const CiAliasRow *rows, size_t n) {
  for (size_t k = 0; k < n; k++) ci_register_alias(rows[k].function, rows[k].text);
}

void ci_fail_handle(CtData *result) { CvDataSetGenericPtr(result, nullptr); }

void ci_fail_status(CtData *result) { CvDataSetStatus(result, CV_STATUS_ERROR_ARGUMENT); }

void ci_report_derived_count(CtNat32 argument) {
  ci_report_location();
  ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, CI_MSG_DERIVED_COUNT, CV_MODULE_INTERP);
  ss_diag_arg_nat(argument);
  ss_diag_post();
}

bool ci_check_count(CtNat32 actual, uint64_t expected, CtNat32 argument) {
  // Compared in 64 bits: an expected 4294967296 does not match a count of 0.
  if (actual == expected) return true;
  ci_report_position();
  ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, CI_MSG_ARRAY_COUNT, CV_MODULE_INTERP);
  ss_diag_arg_nat(argument);
  ss_diag_post();
  return false;
}

bool ci_check_derived(CtNat32 actual, uint64_t expected, CtNat32 argument) {
  if (actual == expected) return true;
  ci_report_derived_count(argument);
  return false;
}

bool ci_check_lengths(const CiLengths &rules, const CtData *args) {
  const CiCallArgs call{args, true};
  for (CtNat32 k = 0; k < rules.count; k++) {
    // Rules number arguments from 1, so rule 1 reads args[0]. The first mismatch ends the check,
    // and so one call posts at most one diagnostic.
    const CiLength &rule = rules.rules[k];
    if (!ci_check_derived(args[rule.arg - 1].value.array.count, rule.length(call), rule.arg))
      return false;
  }
  return true;
}

const CiLength *ci_find_length(const CiLengths &rules, CtNat32 k) {
  for (CtNat32 j = 0; j < rules.count; j++)
    if (rules.rules[j].arg == k) return &rules.rules[j];
  return nullptr;
}

void ci_set_lengths(CtString function, const CiLengths *rules) {
  // Keeps the pointer, not a copy, so the rules must outlive the function record. An unknown name
  // is ignored silently.
  if (CiFunction *f = ci_state ? ci_find_function(function) : nullptr) f->lengths = rules;
}

void ci_print(CtString text) { CvDriverTextOutput(nullptr, text); }

void ci_print_format(const char *format, ...) {
  char local[128];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(local, sizeof local, format, args);
  va_end(args);
  if (n < 0) return;
  // n leaves out the terminator, so 127 characters still fit and 128 go to the heap.
  if ((size_t)n < sizeof local) {
    ci_print(local);
    return;
  }
  char *line = (char *)mm_alloc((size_t)n + 1);
  if (!line) return;
  // The first vsnprintf used up the argument list, so it has to be started again.
  va_start(args, format);
  vsnprintf(line, (size_t)n + 1, format, args);
  va_end(args);
  ci_print(line);
  mm_free(line);
}
