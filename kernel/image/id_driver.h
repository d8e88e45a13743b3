/* id_driver.h: the driver module's kernel-side interface: registering
 * driver modules, reading and replacing slots, the direct output of the
 * real-time renderer and the interrupt check. Driver modules, renderers
 * and the other kernel modules call these; programs outside the library
 * see only the Cv functions of cv_driver.h. */
#ifndef ID_DRIVER_H
#define ID_DRIVER_H

#include "cv_driver.h"

CtDriver id_driver_register(CtEntryQuery entry);
CtStatus id_driver_unregister(CtDriver driver);
CtStatus id_driver_slot(CtDriver driver, CtInt32 set, CtNat32 code, CtFunction *function);
CtFunction id_driver_get_function(CtDriver driver, CtNat32 code);
CtStatus id_driver_set_function(CtDriver driver, CtNat32 code, CtFunction function);
CtStatus id_current_driver_slot(CtInt32 set, CtNat32 code, CtFunction *function);
CtStatus id_driver_check_interrupt(CtDriver driver);
CtStatus id_driver_set_view_data(CtDriver driver, CtNat32 descriptor, CtInt32 count,
                                 const CtViewData *points);
CtStatus id_driver_rt_begin(CtDriver driver);
CtStatus id_driver_rt_end(CtDriver driver);
CtStatus id_driver_rt_set_palette(CtDriver driver, const CtNat8 *colours, CtInt32 *indices,
                                  CtInt32 count);
void *id_driver_rt_get_buffer(CtDriver driver, void *description);
CtStatus id_driver_rt_extra(CtDriver driver, void *argument);
/* A driver tells here that its direct output has ended, also when it ends
 * it on its own (its window closed); a renderer compares the count with
 * the one it saw at its start to know that the frame it was given is
 * gone. */
void id_driver_rt_ended(CtDriver driver);
CtNat32 id_driver_rt_ends(CtDriver driver);
CtStatus id_driver_module_control_set(CtDriver driver, CtNat32 control, CtData *value);
CtStatus id_driver_module_control_get(CtDriver driver, CtNat32 control, CtData *value);
CtStatus id_driver_dash_pattern(CtDriver driver, CtNat32 pattern, float scale);
const char *id_control_name(CtNat32 control);
const char *id_driver_name(CtDriver driver);
/* A line render's first step: 0 when the current driver draws lines or
 * takes no rows; else posts ID_MSG_DRAWS_NO_LINES under `module` and
 * answers CV_STATUS_ERROR_FAILED, and the render begins no image. */
CtStatus id_lines_refused(CtInt32 module);

/* Narrows a pixel window (x0, x1, y0, y1) to the part the current driver
 * can draw, so that a renderer computes no pixel the driver would drop:
 * for the memory image driver the target image's rows and columns (from
 * the window's own first ones when images are set at the origin). Answers
 * whether the window changed; a window the driver would refuse whole, or
 * any other driver's, is left as it is. */
bool id_drawable_window(CtNat32 window[4]);

/* Whether a driver's answer to an image begin, a row or an image end fails
 * the picture: a failure, but not the answer of a driver that does not
 * provide the function (whose rows go nowhere, as before). */
static inline bool id_image_failed(CtStatus status) {
  return (status & CV_STATUS_FAILED) && !(status & CV_STATUS_NOT_PROVIDED);
}

/* Whether a driver's answer to an image begin refuses the image. A renderer
 * renders nothing for a refused image and answers the refusal. */
static inline bool id_image_refused(CtStatus status) { return id_image_failed(status); }

/* A row the driver failed to write (a file it cannot write, say) stops the
 * frame: the renderer writes no further row, still ends the image (so that
 * the driver can empty its file) and answers the row's failure. */
static inline bool id_row_failed(CtStatus status) { return id_image_failed(status); }

/* The answer of a frame, `frame` so far, once the driver ended its image
 * with `end`: an image end that failed (a picture the driver could not
 * finish: a file it could not write) fails the frame. An interrupted frame
 * keeps its answer, the driver failing the end of a cut-short picture as it
 * should. */
static inline CtStatus id_image_end_status(CtStatus frame, CtStatus end) {
  if ((frame & CV_STATUS_INTERRUPTED) || !id_image_failed(end)) return frame;
  return frame | end;
}

/* The interrupt check of the null driver: 64 once per interrupt signal,
 * else 0. */
CtStatus id_null_check_interrupt(void);

/* Posts the driver interrupt notice (414, status word 0). */
void id_diag_interrupt(void);

#endif /* ID_DRIVER_H */
