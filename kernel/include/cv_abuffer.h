/* cv_abuffer.h - the A-buffer renderer "cvrenadv" (module 32): every final
 * image goes through it, as a preview without anti-aliasing or as an
 * anti-aliased render, and it renders the depth maps of shadows. Its
 * renders run in the scanline renderer's frame loop and write through the
 * scanline renderer's output type (CV_CONTROL_SCAN_OUTPUT) to the current
 * image driver, or for shadow maps to the scanline row output override. */
#ifndef CV_ABUFFER_H
#define CV_ABUFFER_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

/* Executes. */
#define CV_EXECUTE_REN_PREVIEW 0x200001u    /* one shading per visible pixel, no anti-aliasing */
#define CV_EXECUTE_REN_FULL 0x200002u       /* anti-aliased: 8 x 4 samples per pixel */
#define CV_EXECUTE_REN_SHADOW_MAP 0x200003u /* one float per pixel: squared distance to the
                                               eye (perspective) or depth beyond the near
                                               plane (parallel); 1e20 where nothing is seen */

CV_API CtStatus ar_module_query(CtNat32 code, CtData *answer);

#endif
