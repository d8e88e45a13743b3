/* id_core.h: the kernel core services that the driver module uses
 * (diagnostics, heap blocks, module update). */
#ifndef ID_CORE_H
#define ID_CORE_H

#include "cv_control.h"
#include "cv_data.h"
#include "cv_module.h"

/* PROVISIONAL until the core's headers land. */
CtInt32 ss_diag_begin(CtStatus status, CtInt32 number, CtInt32 module);
void ss_diag_arg_int(CtInt32 value);
void ss_diag_arg_string(CtString text);
void ss_diag_post(void);
void *mm_alloc(size_t bytes);
void *mm_realloc(void *block, size_t bytes);
void mm_free(void *block);

#endif
