/* ss_module.h - the module manager's private operations. */
#ifndef SS_MODULE_H
#define SS_MODULE_H

#include "ss_vars.h"

/* Grows the slot array so that it holds id (0x20000006 on failure). */
CtStatus ss_module_grow(CtNat32 id);
/* The registered and initialised module that owns a control, execute or
 * callback id, or null. */
SsModule *ss_module_owner(CtNat32 id);
/* Posts the module-information diagnostic (392) of one module. */
void ss_module_info(const SsModule *module);

#endif
