/* ss_modules.h - the module manager's services to the other kernel
 * modules: the update pass a module runs after changing what others
 * fetch from it, and module names for diagnostics. */
#ifndef SS_MODULES_H
#define SS_MODULES_H

#include "cv_module.h"

/* Runs every initialised module's update handler, oldest first; the
 * statuses ORed. */
CtStatus ss_modules_update(void);

/* Name of a registered and initialised module, else "?". */
CtString ss_module_name(CtNat32 id);

#endif
