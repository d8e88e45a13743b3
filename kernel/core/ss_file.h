/* ss_file.h - what the kernel's file functions share with the drivers. */
#ifndef SS_FILE_H
#define SS_FILE_H

#include <stdio.h>

#include "cv.h"

/* CvFileOpen without a journal statement: the kernel's own opens (a
 * messages file, a command file to run), which a replay makes itself. */
FILE *ss_file_open(CtString name, CtFileType type);

/* A driver that posted the failure of its writes to `file` says so, so
 * that closing the file does not tell it again. */
void ss_file_failure_told(FILE *file);
/* A writer whose write to `file` failed notes the system's reason (errno),
 * which closing the file tells. */
void ss_file_note_failure(FILE *file, int reason);

/* Closes every file CvFileOpen opened for writing that is still open, as
 * CvFileClose does (a failed one posts 634); answers CV_STATUS_FAILED when
 * any failed. The system module's stop. */
CtStatus ss_file_close_left_open(void);

#endif
