/* ci_handles.h - handles a call is given: alive and of the kind its
 * argument wants, before any call of a command file or binary command
 * file; and what a call made or destroyed, after it.
 *
 * Every handle the interpreter learns (a call's result, a handle output,
 * a registered variable's value) is known with its kind: the type the
 * function's result or the variable is declared with. A handle argument
 * takes only a live handle of its own type (a CtGenericPtr argument takes
 * any, except those that free or flush, which take raw memory or a FILE).
 * The calls that destroy an object are listed: after one, the handle (and
 * those made from it, and a destroyed reference ring's nodes) is dead, and
 * a later use posts 650 and the call is not made. */
#ifndef CI_HANDLES_H
#define CI_HANDLES_H

#include "ci_interp.h"

enum { CI_MSG_HANDLE_KIND = 623 };

/* True when every handle among the given arguments (the first `given`)
 * is alive and of its kind; otherwise posts 650 or 623 (naming texts[k]
 * when the caller has the argument's text), stores the failure result
 * and refuses the call (ci_refuse_call). */
bool ci_handles_fit(const CiFunction *function, const CtData *arguments, int given,
                    const char *const *texts, CtData *result);

/* Before the call of a destroying function: the handles it will destroy
 * (a reference ring's nodes, and their items when it destroys those). */
typedef struct CiDoomed {
  void **handles;
  size_t count;
} CiDoomed;
/* The argument a destroying call destroys, or -1 for any other call. */
int ci_destroyed_argument(const CiFunction *function);
void ci_handles_doomed(const CiFunction *function, const CtData *arguments, CiDoomed *doomed);

/* After the call: the result and handle outputs are known with their
 * kinds, and the doomed handles are dead. Frees the doomed list. */
void ci_handles_after(const CiFunction *function, const CtData *arguments, const CtData *result,
                      CiDoomed *doomed);

#endif
