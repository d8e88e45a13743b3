/* ci_known.h - the objects the interpreter knows, so that a pointer
 * written in a command's text is taken only when it names one of them.
 *
 * Known are: every pointer a call handed out as its result (in a command
 * file or a binary command file), the value of every variable holding a
 * pointer (the streams and drivers modules register among them), the
 * value part of every variable and the storage of every array variable.
 * A typo such as an undeclared name read as the number it ends in names
 * none of them and is refused. */
#ifndef CI_KNOWN_H
#define CI_KNOWN_H

#include <stddef.h>

#include "ci_vars.h"
#include "cv.h"

enum { CI_MSG_UNKNOWN_POINTER = 650 };

/* Remembers a handle with its kind (the type of the result or variable
 * that gave it; a generic pointer keeps the kind an object already has)
 * and the object it was made from, which takes it along when destroyed.
 * A destroyed handle handed out again is alive again. */
void ci_known_handle(const void *pointer, const CiType *kind, const void *owner);
/* Remembers the handle a variable holds, with the variable's type. */
void ci_known_variable(const CiVariable *variable);
/* The kind of a live handle, or null. */
const CiType *ci_known_kind(const void *pointer);
/* True for a handle whose object was destroyed. */
bool ci_known_dead(const void *pointer);
/* Marks a handle destroyed, and every handle made from it: a later use
 * is refused with 650. */
void ci_known_destroyed(const void *pointer);
/* True for null and for a pointer that names a known object. */
bool ci_pointer_known(const void *pointer);
/* The bytes that may be read at a known pointer: an array variable's
 * storage, a variable's value part; 0 for handles and unknown pointers,
 * whose size the interpreter cannot tell. */
size_t ci_known_bytes(const void *pointer);
/* Posts 650 for a pointer text that names no known object. */
void ci_post_unknown_pointer(CtString text);
/* Forgets every handed-out result (at the interpreter's stop, or when a
 * caller starts afresh). */
void ci_known_forget(void);

#endif
