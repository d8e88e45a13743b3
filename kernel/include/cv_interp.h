/* cv_interp.h - the command interpreter: kernel API calls by name.
 *
 * Statements of the command language call registered kernel functions,
 * keep their results in typed variables and print them. Scripts are
 * trusted code: they reach any memory through a pointer and open or
 * truncate any file the process may. */
#ifndef CV_INTERP_H
#define CV_INTERP_H

#include "cv_export.h"
#include "cv_types.h"

/* Runs one statement; the text is modified while it is read (separators
 * become NUL characters), so it must be writable. Answers the statement's
 * status: 0 when it ran, 2 when it failed. */
CV_API CtStatus CvInterpreterProcessCommand(char *text);
/* Runs a command file already open for reading, to its end, reporting
 * locations under name; the caller keeps and closes the file. A null file
 * reads the current driver's console with the prompt "> ". Answers 0, 2
 * for a file the interpreter cannot read, 6 without memory. */
CV_API CtStatus CvInterpreterProcessFile(CtString name, FILE *file);

/* The interpreter module "cvinterp" (id 4). */
CV_API CtStatus ci_interp_module_query(CtNat32 code, CtData *answer);

#endif
