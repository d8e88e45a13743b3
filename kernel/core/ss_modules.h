/* ss_modules.h - the module manager's services to the other kernel
 * modules: the update pass a module runs after changing what others
 * fetch from it, module names for diagnostics, and the status word the
 * modules report into. */
#ifndef SS_MODULES_H
#define SS_MODULES_H

#include "cv_module.h"

/* Runs every initialised module's update handler, oldest first; the
 * statuses ORed. */
CtStatus ss_modules_update(void);

/* Name of a registered and initialised module, else "?". */
CtString ss_module_name(CtNat32 id);

/* The kernel's status word (the CV_CONTROL_STATUS control) that a module
 * ORs its statuses into, or stand_in when the kernel answers none. */
CtStatus *ss_status_word(CtStatus *stand_in);
/* CvExecute for the kernel's own executes made inside another (the maps a
 * light or an environment renders): not refused while a frame runs. */
CtStatus ss_execute_nested(CtExecute id);

#endif
