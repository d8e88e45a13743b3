/* cv_harness.h - the render test harness, module "cvharn" (module 20).
 *
 * The harness reads short English-like commands ("create sphere [0 0 0] 1",
 * "set render mode full", "render image y") from the console or command
 * files and carries each out through the compatibility layer's old API.
 * Command words may be abbreviated; objects are named by handles (small
 * integers) or by names bound with "name = command". */
#ifndef CV_HARNESS_H
#define CV_HARNESS_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"

CV_API CtStatus ha_module_query(CtNat32 code, CtData *answer);

/* Reads and runs commands from the named file (null or "stdin": the
 * console) until the input ends, "quit" or "exit". 0 then; 2 when the file
 * cannot be opened or the harness met a fatal limit (a line of 600000
 * bytes, an eleventh nested file, the 60001st handle, no memory), after
 * which its files are closed. */
CV_API CtInt32 CvHarnessReadInput(CtString file);

#endif
