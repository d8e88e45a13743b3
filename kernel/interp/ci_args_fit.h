/* ci_args_fit.h - the check every call passes before its wrapper runs,
 * from a command file and a binary command file alike: an array argument
 * of a fixed size (a matrix, four sub-image bounds, six cube faces) holds
 * at least that many elements, and an array with elements has storage.
 * A refused call posts 509 with the argument's number and answers the
 * failure result of its return type (a null handle, or the failed-argument
 * status); the function is not called. */
#ifndef CI_ARGS_FIT_H
#define CI_ARGS_FIT_H

#include "ci_interp.h"

bool ci_arguments_fit(const CiFunction *function, const CtData *arguments, CtData *result);
/* The bytes a pointer argument of this type must reach (a CtMatrix*
 * reaches 16 doubles), at least the value size of its code. */
size_t ci_pointed_bytes(const CiType *type);

#endif
