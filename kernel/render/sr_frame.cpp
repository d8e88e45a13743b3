/* sr_frame.cpp - the raster frame loop that every raster render runs with
 * its own stage: optional oversampling, view evaluation, lights, row
 * bucketing of the scene, the background colour, then per row interrupt
 * poll, activation, the stage's row methods and the row writer; finally
 * the tidy-up, which runs after an interrupt too.
 *
 * Oversampling renders an enlarged copy of the view (n x n samples per
 * pixel) and averages rows on the way to the driver; the caller's view is
 * current again when the frame returns, whatever happened. */
#include <cstring>

#include "core/mm_alloc.h"
#include "core/pg_services.h"
#include "core/ss_interrupt.h"
#include "core/vc_frame_view.h"
#include "core/vc_window.h"
#include "image/id_driver.h"
#include "sr_link.h"
#include "sr_pixel.h"
#include "sr_setup.h"

/* Sets the background colour: black, or the background shader's colour
 * evaluated once at xi = yi = 0. */
static void sr_frame_background(void) {
  SrState *s = sr_state;
  *s->Cb = CtColour{0.0f, 0.0f, 0.0f};
  s->background[0] = s->background[1] = s->background[2] = 0;
  *s->xi = *s->yi = 0.0f;
  *s->xp = *s->yp = 0;
  if (!sr_link_background()) return;
  s->background[0] = sr_float_to_byte(s->Cb->red);
  s->background[1] = sr_float_to_byte(s->Cb->green);
  s->background[2] = sr_float_to_byte(s->Cb->blue);
}

/* The row loop; answers 0, 64, or the failure of a row the driver could
 * not write, which ends the loop. The row writer gets the stage's row
 * buffer, read once per frame after the stage's frame begin (the A-buffer
 * stages bring buffers of their own; the scanline stages point at the
 * loop's). Rows handed to a caller's own row output are its business. */
static CtStatus sr_frame_rows(SrStage *stage) {
  SrState *s = sr_state;
  void *row = stage->row_buffer && *stage->row_buffer ? *stage->row_buffer : s->row_buffer;
  CtInt32 y0 = (CtInt32)s->window[2];
  CtNat32 countdown = stage->interrupt_start;
  *s->yi = s->first_yi;
  for (CtInt32 i = 0; i < s->rows; i++) {
    if (countdown-- == 0) {
      if (sr_poll_interrupt()) return CV_STATUS_INTERRUPTED;
      countdown = stage->interrupt_interval;
    }
    *s->yp = (CtNat32)(y0 + i);
    sr_activate_row(i, &s->prim_buckets[i], s->contents, SR_EXPAND_FLAGS);
    stage->row_update(i, &s->poly_buckets[i]);
    stage->row_render(y0 + i);
    pg_ref_release_own(s->release_buckets[i]);
    s->release_buckets[i] = nullptr;
    if (s->row_writer) {
      const CtStatus written = s->row_writer(y0 + i, row);
      if (s->row_writer != s->row_output && id_row_failed(written)) return written;
    }
    *s->yi += s->inv_height;
  }
  return 0;
}

CtStatus sr_render_frame(SrStage *stage) {
  SrState *s = sr_state;
  if (!s || !stage) return CV_STATUS_WARNING_ARGUMENT;
  CtStatus status = 0;
  /* A frame during which an interrupt was answered answers 64. */
  const CtNat32 outer_mark = s->interrupt_mark;
  s->interrupt_mark = ss_interrupt_count();
  CtNat32 n = s->scale;
  bool oversample = n > 1 && !s->row_output;

  /* 1. The view rendered: the caller's window narrowed to what the driver
   * draws, enlarged when oversampling (a window that holds no pixel is
   * not enlarged: its bounds would change places). */
  CvViewEvaluate(nullptr);
  if (oversample && vc_window_empty(s->window)) {
    s->interrupt_mark = outer_mark;
    return CV_STATUS_WARNING_ARGUMENT;
  }
  VcFrameView view{nullptr, nullptr};
  if (!vc_window_empty(s->window)) {
    if (oversample) {
      CtNat32 w, h;
      CtDouble aspect;
      CvViewGetResolution(CvViewGet(), &w, &h, &aspect);
      s->unscaled_width = (CtInt32)w;
    }
    const CtNat32 win[4] = {s->window[0], s->window[1], s->window[2], s->window[3]};
    status = vc_frame_view_begin(win, oversample ? n : 1, !s->row_output, &view);
    if (status) {
      s->interrupt_mark = outer_mark;
      return status;
    }
  }

  /* 2. */
  s->accumulator = nullptr;
  CvViewEvaluate(nullptr);
  s->stage = stage;
  sr_choose_pixel_functions();

  /* 3. Driver image begin, or the override. An image the driver refuses
   * (a failure status) is not rendered, and the frame answers the
   * refusal. A window that holds no pixel begins no image. */
  bool begun = false;
  const bool empty = vc_window_empty(s->window);
  if (s->row_output) {
    s->row_writer = s->row_output;
  } else if (!empty) {
    if (s->set_mode) s->set_mode(2);
    const CtNat32 *w = s->window;
    if (!oversample) {
      s->row_writer = sr_driver_row_writer(s->output);
      if (s->image_begin) status = s->image_begin(w[0], w[1], w[2], w[3]);
    } else {
      s->row_writer = sr_average_row_writer(s->output);
      size_t bytes = sr_accumulator_size(s->output, s->unscaled_width);
      s->accumulator = mm_alloc(bytes);
      if (!s->accumulator) {
        vc_frame_view_end(&view);
        s->interrupt_mark = outer_mark;
        return CV_STATUS_WARNING_MEMORY;
      }
      std::memset(s->accumulator, 0, bytes);
      if (s->image_begin)
        status = s->image_begin((CtInt32)(w[0] / n), (CtInt32)(w[1] / n), (CtInt32)(w[2] / n),
                                (CtInt32)(w[3] / n));
    }
    begun = !id_image_refused(status);
    if (begun) status = 0;
  }

  /* 4. Per-frame geometry. */
  CtFloat width = (CtFloat)s->resolution[0], height = (CtFloat)s->resolution[1];
  s->inv_width = 1.0f / width;
  s->first_xi = ((CtFloat)s->window[0] + 0.5f) / width;
  s->inv_height = 1.0f / height;
  s->first_yi = ((CtFloat)s->window[2] + 0.5f) / height;
  s->columns = (CtInt32)(s->window[1] - s->window[0] + 1);
  s->rows = (CtInt32)(s->window[3] - s->window[2] + 1);
  s->perspective = *s->projection == CV_PROJ_PERSPECTIVE;
  s->contents = stage->want_normals ? s->contents_normals : s->contents_plain;

  /* 5. Buffers and the stage's frame begin; a sub-image that lies past
   * the picture's last row or column leaves nothing to render. */
  if (!status)
    status = !empty && s->columns > 0 && s->rows > 0 ? sr_frame_buffers_allocate()
                                                     : CV_STATUS_WARNING_ARGUMENT;
  if (!status) {
    status |= stage->frame_begin();
    if (status) sr_frame_buffers_free();
  }

  /* 6. The rows. */
  if (!status) {
    status |= sr_link_lights_begin_frame(stage->render_mode);
    sr_bucket_primitives(CvPrimitiveListGet(), 0, false);
    sr_frame_background();
    status |= sr_frame_rows(stage);
    status |= stage->frame_end();
    sr_frame_buffers_free();
    status |= sr_link_lights_end_frame();
  }

  /* 7-8. */
  if (begun && s->image_end) status = id_image_end_status(status, s->image_end());
  vc_frame_view_end(&view);
  if (oversample) {
    mm_free(s->accumulator);
    s->accumulator = nullptr;
  }
  s->stage = nullptr;
  status |= CvSystemPurge();
  status = ss_interrupt_status(s->interrupt_mark, status);
  s->interrupt_mark = outer_mark;
  return status;
}
