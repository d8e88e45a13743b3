/* ci_lengths.h - the lengths of array arguments that follow from several
 * other arguments (orders, counts, rational flags, the entries of count
 * arrays), written once per function and read two ways: a wrapper checks
 * a script's arrays against them, and the journal writes that many
 * elements of a C caller's arrays.
 *
 * A rule reads the call through CiCallArgs, which hides whether the
 * arguments are a script's values (arrays with their element counts) or
 * the values of a journalled call (arrays as the caller's pointers). A
 * function's rules are listed in the order a wrapper checks them; a rule
 * may read the entries of a count array only when an earlier rule of the
 * same function fixed that array's length.
 *
 * The journal trusts the lengths only for a call that read every element
 * they name (one that succeeded): for any other it writes what the
 * function's `failed` hook says the call left, or nothing. */
#ifndef CI_LENGTHS_H
#define CI_LENGTHS_H

#include <stdint.h>

#include "cv.h"

/* A call's arguments, numbered from 1. */
struct CiCallArgs {
  /* Holder rule: the kernel's own (one call). */
  const CtData *a;
  bool script; /* arrays with their counts, else the caller's pointers */

  CtNat32 value(CtNat32 k) const { return a[k - 1].value.n32; }
  CtPointer handle(CtNat32 k) const { return a[k - 1].value.ptr; }
  const void *elements(CtNat32 k) const {
    return script ? a[k - 1].value.array.elements : a[k - 1].value.ptr;
  }
  /* The sum of the first n entries of count array k. */
  uint64_t sum(CtNat32 k, uint64_t n) const {
    const CtNat32 *v = (const CtNat32 *)elements(k);
    uint64_t total = 0;
    for (uint64_t j = 0; v && j < n; j++) total += v[j];
    return total;
  }
};

struct CiLength {
  CtNat32 arg; /* the array argument, from 1 */
  uint64_t (*length)(const CiCallArgs &call);
  /* Writes the array into a journal statement when the function does not
   * read every element (null: the first `length` elements as a list). */
  void (*write)(const CiCallArgs &call);
};

enum { CI_MAX_LENGTHS = 8 };

struct CiLengths {
  CtNat32 count;
  CiLength rules[CI_MAX_LENGTHS];
  /* True when the call, answering `result`, read every element the rules
   * name. */
  bool (*read_all)(const CiCallArgs &call, const CtData *result);
  /* Writes the statements that give a replay what a call that did not
   * read its arrays left behind; null: it left nothing. */
  void (*failed)(const CiCallArgs &call);
};

/* Checks a script's arrays, in the rules' order; reports the first
 * mismatch (490 with its argument number) and answers false. */
bool ci_check_lengths(const CiLengths &rules, const CtData *args);
/* The rule of argument k, or null. */
const CiLength *ci_find_length(const CiLengths &rules, CtNat32 k);
/* Gives a registered function its rules, which the journal reads. */
void ci_set_lengths(CtString function, const CiLengths *rules);

#endif
