/* cv_status.h - the result word of every kernel operation.
 *
 * The low byte holds failure bits, the top bits a severity. Statuses
 * combine by OR; a status with a severity bit is also the status word of
 * the diagnostic that reports it. */
#ifndef CV_STATUS_H
#define CV_STATUS_H

#include "cv_types.h"

#define CV_STATUS_OK 0x00u
#define CV_STATUS_FAILED 0x02u       /* the operation failed; also: no such handler */
#define CV_STATUS_NO_MEMORY 0x04u    /* out of memory, always with CV_STATUS_FAILED */
#define CV_STATUS_BAD_ARGUMENT 0x10u /* bad argument, unknown id or wrong data type */
#define CV_STATUS_INTERRUPTED 0x40u  /* stopped at the user's request */
#define CV_STATUS_NOT_STARTED 0x80u  /* a module or the kernel is not initialised */

#define CV_SEVERITY_ERROR 0x40000000u
#define CV_SEVERITY_WARNING 0x20000000u
#define CV_SEVERITY_DEBUG 0x10000000u
#define CV_SEVERITY_INFORMATION 0x08000000u
#define CV_SEVERITY_MASK 0x78000000u

/* The values that recur. Every status the kernel answers is built from the
 * bits above; the names below are the combinations callers meet. */
#define CV_STATUS_FAILED_MEMORY 0x06u      /* out of memory, no diagnostic */
#define CV_STATUS_UNHANDLED 0x12u          /* an id the module does not handle */
#define CV_STATUS_FAILED_ARGUMENT 0x12u    /* failed on a bad argument (same bits) */
#define CV_STATUS_DRIVER_CANNOT_CALL 0x22u /* a driver could not be put on the call stack */
#define CV_STATUS_KERNEL_NOT_STARTED 0x82u
#define CV_STATUS_NOT_PROVIDED 0x100u        /* a driver does not provide this function */
#define CV_STATUS_FAILED_NOT_PROVIDED 0x102u /* the same, reported as a failure */
#define CV_STATUS_WARNING_FAILED 0x20000002u /* done only in part */
#define CV_STATUS_WARNING_MEMORY 0x20000006u
#define CV_STATUS_ERROR_MEMORY 0x40000006u
#define CV_STATUS_WARNING_ARGUMENT 0x20000012u
#define CV_STATUS_ERROR_ARGUMENT 0x40000012u
#define CV_STATUS_ERROR 0x40000000u /* an error already posted as a diagnostic */
#define CV_STATUS_ERROR_FAILED 0x40000002u
#define CV_STATUS_DEBUG_NOT_INITIALISED 0x10000082u
#define CV_STATUS_WARNING_NOT_INITIALISED 0x20000082u
#define CV_STATUS_ERROR_NOT_INITIALISED 0x40000082u

#endif
