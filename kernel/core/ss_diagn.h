/* ss_diagn.h - posting numbered diagnostics.
 *
 * Every module reports in three steps: begin (status word, message number,
 * own module id), up to 20 typed arguments, post. Texts live in the
 * messages file, never in the code. Without an open kernel every step does
 * nothing; posting never fails its caller. */
#ifndef SS_DIAGN_H
#define SS_DIAGN_H

#include "cv.h"

#include <stdio.h>

CtInt32 ss_diag_begin(CtStatus status, CtInt32 number, CtInt32 module);
void ss_diag_arg_int(CtInt32 value);
void ss_diag_arg_nat(CtNat32 value);
void ss_diag_arg_double(CtDouble value);
void ss_diag_arg_string(CtString value); /* null appends nothing */
void ss_diag_arg_pointer(const void *value);
void ss_diag_post(void);

/* The default CV_CALL_DIAGNOSTIC: turns a diagnostic into text. */
CtStatus ss_diag_format(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                        CtData *arguments);
/* The default text writer: the diagnostic file, else the driver's text output. */
CtStatus ss_diag_write_default(CtString text);

/* Opens DIR/messages/english/diagnos and makes it the messages file (none
 * when it cannot be opened); the file, or null, is the caller's to close
 * after the kernel stops. */
FILE *ss_diag_messages_from_dir(const char *dir);

/* Life of the diagnostic buffers, and the choice of the text output. */
CtStatus ss_diag_open(void);
CtStatus ss_diag_close(void);
void ss_diag_select_output(void);

/* System controls 0x10001 (messages file) to 0x10003 (filter); 0x12 otherwise. */
CtStatus ss_diag_control_set(CtControl id, CtData *value);
CtStatus ss_diag_control_get(CtControl id, CtData *out);

#endif
