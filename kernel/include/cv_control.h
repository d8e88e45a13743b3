/* cv_control.h - controls, executes and callbacks.
 *
 * Each identifier is (owning module id << 16) | item; the system routes it
 * to the owning module's handler. The system module keeps two callbacks
 * itself (diagnostics and journal text) and answers the system controls. */
#ifndef CV_CONTROL_H
#define CV_CONTROL_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"

#define CV_ID_MODULE(id) ((CtNat32)(id) >> 16)
#define CV_ID_ITEM(id) ((CtNat32)(id) & 0xFFFFu)

/* System controls (module 1). */
#define CV_CONTROL_MESSAGES_FILE 0x10001u        /* CV_TYPE_POINTER, FILE* */
#define CV_CONTROL_DIAGNOSTIC_FILE 0x10002u      /* CV_TYPE_POINTER, FILE* */
#define CV_CONTROL_DIAGNOSTIC_FILTER 0x10003u    /* CV_TYPE_NAT32 */
#define CV_CONTROL_DEBUG 0x10004u                /* CV_TYPE_NAT32, reads 0 */
#define CV_CONTROL_JOURNAL_FILE 0x10005u         /* CV_TYPE_POINTER, FILE* */
#define CV_CONTROL_JOURNALING 0x10006u           /* CV_TYPE_BITFIELD */
#define CV_CONTROL_STATUS 0x10007u               /* CV_TYPE_POINTER to the status word, get only */
#define CV_CONTROL_FREE_LIST_DEALLOCATE 0x10008u /* CV_TYPE_BOOLEAN */

/* Journal modes of CV_CONTROL_JOURNALING. */
#define CV_JOURNAL_OFF 0u
#define CV_JOURNAL_TEXT 1u
#define CV_JOURNAL_BINARY 3u

/* System executes. */
#define CV_EXECUTE_MODULE_INFO 0x10001u

/* System callbacks. */
#define CV_CALL_DIAGNOSTIC 0x10000u   /* CtDiagnosticFunc */
#define CV_CALL_JOURNAL_TEXT 0x10001u /* CtTextFunc */

/* Receives every posted diagnostic. */
typedef CtStatus (*CtDiagnosticFunc)(CtStatus status, CtInt32 number, CtInt32 module,
                                     CtInt32 count, CtData *arguments);
/* Receives a piece of text (diagnostic text output, journal lines). */
typedef CtStatus (*CtTextFunc)(CtString text);

CV_API CtStatus CvControlSet(CtControl id, CtData *value);
CV_API CtStatus CvControlGet(CtControl id, CtData *out);
CV_API CtStatus CvExecute(CtExecute id);
CV_API CtStatus CvCallBackSet(CtCallBack id, CtFunction fn);
CV_API CtFunction CvCallBackGet(CtCallBack id);

#endif
