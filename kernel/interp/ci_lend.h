/* ci_lend.h - the interpreter's memory lent to data objects.
 *
 * A data setter keeps the pointer it is given, not a copy: after
 * CvDataSetFloatArray D v the data D points into the storage of the array
 * variable v (or at a variable's value, after CvDataSetFloatPtr D &x).
 * That memory must not go while a data object still points into it: not
 * when v is declared again, given an array of another length or a list
 * literal, nor when the variable is destroyed.
 *
 * Every data object a call was given (a CtData* argument) that holds a
 * pointer afterwards is remembered as a holder, and so is every CtData
 * variable that comes to hold one by assignment. Memory a variable lets go
 * is freed only when no live holder points into it; otherwise it is kept
 * aside and freed once none does, or when the interpreter stops.
 *
 * A variable's own pointer (CtData* D after D = &arr, a generic pointer
 * given &x, an array of generic pointers) keeps what it points into aside
 * too, so that its address is never another object's while the variable
 * names it: memory kept aside is dead to such a pointer, and every use of
 * the variable as an argument, and every pointer written as a number into
 * it, is refused with 650 (ci_lend_dangles, ci_lend_let_go). */
#ifndef CI_LEND_H
#define CI_LEND_H

#include <stddef.h>

#include "ci_vars.h"

/* True for a tag whose value is a pointer to memory elsewhere. */
bool ci_lend_tag_points(CtNat32 tag);
/* After a call: every CtData* input among the first `given` arguments
 * that is no block of the call's own (`temporary`, may be null) and now
 * holds a pointer is a holder. */
void ci_lend_after_call(const CiFunction *function, const CtData *arguments, int given,
                        void *const *temporary);
/* A CtData that holds a pointer (a variable's value after an assignment,
 * an element of a CtData array): a holder. */
void ci_lend_note(const CtData *holder);
/* Lets go of array storage of `bytes` bytes that a variable owned: freed
 * now, or kept aside while a holder points into it. */
void ci_lend_release_storage(void *storage, size_t bytes);
/* Lets go of a variable's record: back to its free list now, or kept out
 * of reuse while a holder points at its value. */
void ci_lend_release_record(CiVariable *variable);
/* True when a live holder points into the block. */
bool ci_lend_pointed(const void *block, size_t bytes);
/* A call that destroys an argument (ci_destroyed_argument) may be given
 * only an object some call made, never memory the interpreter owns: a
 * variable's value or storage (CvDataDestroy &x) or a block of the call's
 * own (`temporary`, a binary file's inline data). Otherwise posts 650
 * naming texts[k] (or the argument), stores the failure result and
 * refuses the call. */
bool ci_lend_destroy_fits(const CiFunction *function, const CtData *arguments, int given,
                          void *const *temporary, const char *const *texts, CtData *result);
/* A variable whose memory (its value, its array storage) a call or a
 * pointer variable is given the address of: only such memory can reach a
 * call as a data object or a handle. */
void ci_lend_expose(const CiVariable *variable);
/* After a variable's value or elements changed: a variable whose own
 * pointers name memory of the interpreter's keeps that memory aside when
 * it is let go. */
void ci_lend_note_variable(const CiVariable *variable);
/* True when one of the variable's own pointers names memory the
 * interpreter let go (a re-declared or destroyed variable's storage or
 * record): using it as an argument is refused with 650. */
bool ci_lend_dangles(const CiVariable *variable);
/* True when p points into memory the interpreter let go and keeps aside. */
bool ci_lend_let_go(const void *p);
/* Gives back what was kept aside and nothing points into any more. */
void ci_lend_sweep(void);
/* True when p points into memory an exposed variable owns, or into a
 * block kept aside. */
bool ci_lend_owned(const void *p);
/* At the interpreter's stop: frees what was kept aside and forgets the
 * holders. */
void ci_lend_stop(void);

#endif
