/* id_core.h: the kernel core services that the driver module uses:
 * diagnostics, heap blocks, the module update and the entry answers;
 * and its own kernel-side interface. */
#ifndef ID_CORE_H
#define ID_CORE_H

#include "cv.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_query.h"
#include "image/id_driver.h"
#include "image/id_image.h"
#include "core/ss_modules.h"

#endif
