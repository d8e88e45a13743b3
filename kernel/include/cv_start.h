/* cv_start.h - the kernel's full start and stop, for an application that
 * uses all of it, and the application hooks behind the old-interface
 * compatibility layer's display driver. */
#ifndef CV_START_H
#define CV_START_H

#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

/* Opens the kernel, reads CV_DIR (messages file) and CV_DEBUG, registers
 * every module built, initialises them and registers their programming
 * interfaces with the interpreter. Answers the OR of the initialise and
 * registration statuses. */
CV_API CtStatus in_kernel_start(void);
/* Closes the kernel, then the messages file the start opened (if any). */
CV_API CtStatus in_kernel_stop(void);

/* Application hooks. The ones supplied do nothing, and the interrupt query
 * answers 0 (carry on). */
typedef void (*CtApplWriteBlockHook)(CtInt32 display, CtInt32 x0, CtInt32 y0, CtInt32 width,
                                     CtInt32 height, CtInt32 scale, CtInt32 clear);
typedef void (*CtApplDrawLineHook)(CtInt32 x1, CtInt32 y1, CtInt32 x2, CtInt32 y2,
                                   CtInt32 edge_kind);
typedef void (*CtApplPairHook)(CtInt32 first, CtInt32 second);
typedef void (*CtApplFlushHook)(CtInt32 display);
typedef CtInt32 (*CtApplQueryHook)(void); /* non-zero: stop */
typedef void (*CtApplHook)(void);

#define CV_APPL_SPARE_HOOKS 5

typedef struct CtApplicationHooks {
  CtApplWriteBlockHook write_block; /* an image window begins */
  CtApplDrawLineHook draw_line;
  CtApplPairHook pair;
  CtApplFlushHook flush; /* an image ends */
  CtApplQueryHook query; /* the interrupt check */
  CtApplHook spare[CV_APPL_SPARE_HOOKS];
} CtApplicationHooks;

/* Installs the application's hooks; a null member (or a null record, for
 * all of them) puts back the supplied one. */
CV_API CtStatus CvApplicationHooksSet(const CtApplicationHooks *hooks);
/* The hooks in force. */
CV_API CtStatus CvApplicationHooksGet(CtApplicationHooks *out);

#endif
