/* cv_file.h - opening files with diagnostics. */
#ifndef CV_FILE_H
#define CV_FILE_H

#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

typedef CtNat32 CtFileType;
#define CV_FILE_READ 1u   /* "rb" */
#define CV_FILE_WRITE 2u  /* "wb" */
#define CV_FILE_APPEND 3u /* "ab" */
#define CV_FILE_QUIET 0x10u /* no diagnostic when the open fails */

/* A buffered stream, or null after warning 362/363/364 (failed open) or
 * 365 (bad type) while the system module is initialised. */
CV_API FILE *CvFileOpen(CtString name, CtFileType type);
CV_API CtStatus CvFileClose(FILE *file);
CV_API CtStatus CvFileFlush(FILE *file);
/* 0, or 0x20000012 when the directory cannot be made. */
CV_API CtStatus CvFileMakeDirectory(CtString path);

#endif
