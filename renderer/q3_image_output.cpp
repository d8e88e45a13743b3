/* q3_image_output.cpp - the kernel renderers' output, routed into the draw
 * regions of the view's draw context.
 *
 * At the start of a frame the memory image driver "cvdrvimg" is made
 * current and five of its slots are replaced: rows are buffered (up to 20,
 * or a second's worth) and then written straight into every active draw
 * region, with a marker row in a contrasting colour below the rows done;
 * lines are drawn into the regions; the interrupt check reports progress to
 * the view at most every 333 ms and turns a user cancel into the
 * interrupted status. The background is the context's clear colour or, for
 * a pixmap that is not cleared, the pixmap's own pixels. At the end of the
 * frame the driver gets its own functions back. */
#include <cstdlib>
#include <cstring>

#include "core/ss_clock.h"
#include "image/id_driver.h"
#include "q3_front.h"

/* The frame being rendered; one at a time. */
static Q3ImageOutput *q3_current;
/* The driver whose slots the frame replaced. */
static CtDriver q3_bound_driver;

Q3ImageOutput *q3_image_current(void) { return q3_current; }

// The order of this table is shared with q3_saved_slot and q3_callback_for: index k must mean the
// same driver slot in all three, or a function is saved to or restored into the wrong slot.
static const CtNat32 q3_replaced_codes[5] = {ID_FUNC_DRAW_LINE, ID_FUNC_WRITE_ROW_FLOAT,
                                             ID_FUNC_WRITE_ROW_FLOAT_RGBA, ID_FUNC_CHECK_INTERRUPT,
                                             ID_FUNC_IMAGE_BEGIN};

// Returns the address of the field, so that the frame start can store the driver's function
// through it and the frame end can read it back.
static CtFunction *q3_saved_slot(Q3ImageOutput *out, int k) {
  CtFunction *slots[5] = {&out->saved_draw_line, &out->saved_write_row, &out->saved_write_row_rgba,
                          &out->saved_check_interrupt, &out->saved_image_begin};
  return slots[k];
}

/* Calls fn for every active draw region of the context; false when the
 * context has no region. */
template <typename F>
static bool q3_for_each_region(TQ3DrawContextObject context, F fn) {
  TQ3XDrawRegion region = nullptr;
  if (!context || Q3XDrawContext_GetDrawRegion(context, &region) != kQ3Success || !region)
    return false;
  while (region) {
    // Preset to false, so a region whose state cannot be read is passed over as inactive.
    TQ3Boolean active = kQ3False;
    Q3XDrawRegion_IsActive(region, &active);
    if (active && !fn(region)) break;
    TQ3XDrawRegion next = nullptr;
    if (Q3XDrawRegion_GetNextRegion(region, &next) != kQ3Success) break;
    region = next;
  }
  // True only says that a first region was found; it is also the result when no region was active
  // or fn ended the walk early.
  return true;
}

/* ---- Callbacks ---- */

static CtStatus q3_flush(Q3ImageOutput *out, CtInt32 last_row, const CtFloat *pixels) {
  // The pixel width is recovered from the row size: with 4-byte floats, a 640 pixel RGBA row has
  // 10240 bytes, and 10240 / (4 * 4) gives 640 again.
  const CtNat32 width = out->row_bytes / (out->channels * sizeof(CtFloat));
  bool any = q3_for_each_region(out->draw_context, [&](TQ3XDrawRegion region) {
    if (out->row_buffer) {
      // The buffer holds consecutive rows ending at last_row: with 20 buffered and last_row 39,
      // the first is 39 - 20 + 1 = 20. The count is cast so that the subtraction stays signed.
      CtInt32 first = last_row - (CtInt32)out->rows_buffered + 1;
      for (CtNat32 k = 0; k < out->rows_buffered; k++)
        q3_region_write_row(out, region, first + (CtInt32)k,
                            out->row_buffer + (size_t)k * width * out->channels, width);
    } else {
      // Without a row buffer each row is written as it arrives, straight from the caller's pixels.
      q3_region_write_row(out, region, last_row, pixels, width);
    }
    // The marker goes on the row below and is overwritten when that row arrives. It never takes
    // the image's last row: of 100 rows, last_row 97 still puts it on row 98, while last_row 98
    // draws none.
    if (out->marker_row && last_row + 2 < (CtInt32)out->rows_total)
      q3_region_write_row(out, region, last_row + 1, out->marker_row, width);
    return true;
  });
  if (!any) return CV_STATUS_FAILED;
  // Reset only after the walk, because every active region reads the same buffered rows.
  out->rows_buffered = 0;
  return CV_STATUS_OK;
}

// Serves both the RGB and the RGBA slot, since row_bytes already accounts for the channel count.
// The pixels are copied into the buffer, or flushed at once when there is none.
static CtStatus q3_write_row(CtInt32 y, const CtFloat *pixels) {
  Q3ImageOutput *out = q3_current;
  if (!out) return CV_STATUS_FAILED;
  CtNat32 window[4] = {0, 0, 0, 0};
  CvViewGetSubImage(nullptr, window);
  // The kernel counts rows in the full image, the regions from the top of the sub-image: with
  // window[2] at 100, y 105 becomes row 5.
  const CtInt32 row = y - (CtInt32)window[2];
  out->rows_done++;
  // From here on q3_check_interrupt reports progress; before the first row or line it does
  // nothing.
  out->started = CV_TRUE;
  if (out->row_buffer) {
    memcpy((CtNat8 *)out->row_buffer + (size_t)out->rows_buffered * out->row_bytes, pixels,
           out->row_bytes);
    out->rows_buffered++;
  }
  const CtNat32 now = ss_clock_ms();
  // Returns early only while the buffer has room, more rows are to come and the interval has not
  // run out. The final row therefore always flushes, so no rows are left in the buffer. The
  // unsigned subtraction stays right when the millisecond clock wraps round.
  if (out->row_buffer && out->rows_buffered < Q3_ROWS_PER_FLUSH &&
      row + 1 != (CtInt32)out->rows_total && now - out->last_flush <= Q3_FLUSH_INTERVAL_MS)
    return CV_STATUS_OK;
  CtStatus status = q3_flush(out, row, pixels);
  out->last_flush = now;
  return status;
}

static CtStatus q3_draw_line(const CtInt32 *start, const CtInt32 *end) {
  Q3ImageOutput *out = q3_current;
  if (!out) return CV_STATUS_FAILED;
  CtNat32 window[4] = {0, 0, 0, 0};
  CvViewGetSubImage(nullptr, window);
  // Both ends move from full-image to sub-image coordinates, x by window[0] and y by window[2], as
  // the rows do in q3_write_row.
  const CtInt32 a[2] = {start[0] - (CtInt32)window[0], start[1] - (CtInt32)window[2]};
  const CtInt32 b[2] = {end[0] - (CtInt32)window[0], end[1] - (CtInt32)window[2]};
  out->started = CV_TRUE;
  bool any = q3_for_each_region(out->draw_context, [&](TQ3XDrawRegion region) {
    q3_region_draw_line(out, region, a, b);
    return true;
  });
  return any ? CV_STATUS_OK : CV_STATUS_FAILED;
}

// Runs in the driver's interrupt slot: the view is asked first, at a limited rate, and the
// driver's own check after it.
static CtStatus q3_check_interrupt(void) {
  Q3ImageOutput *out = q3_current;
  if (!out || !out->started) return CV_STATUS_OK;
  CtStatus status = CV_STATUS_OK;
  const CtNat32 now = ss_clock_ms();
  if (now - out->last_progress > Q3_PROGRESS_INTERVAL_MS) {
    out->last_progress = now;
    // A null progress_view means the view has already cancelled, so the answer is interrupted
    // again without calling the view.
    if (!out->progress_view ||
        Q3XView_IdleProgress(out->progress_view, out->rows_done, out->rows_total) != kQ3Success)
      status = CV_STATUS_INTERRUPTED;
  }
  // The driver's own check still has its say on every call, even between two progress reports,
  // unless the view has just cancelled.
  if (status == CV_STATUS_OK && out->saved_check_interrupt)
    status = ((CtDriverVoidFunc)out->saved_check_interrupt)();
  // Forgetting the view after an interruption from either source stops further reports, including
  // the final one in q3_image_end_frame.
  if (status == CV_STATUS_INTERRUPTED) out->progress_view = nullptr;
  return status;
}

// Takes the place of the driver's own image begin for the frame and accepts any window without
// doing anything.
static CtStatus q3_image_begin(CtInt32, CtInt32, CtInt32, CtInt32) { return CV_STATUS_OK; }

// Same order as q3_replaced_codes; q3_write_row appears twice because one function fills both row
// slots.
static CtFunction q3_callback_for(int k) {
  CtFunction callbacks[5] = {(CtFunction)q3_draw_line, (CtFunction)q3_write_row,
                             (CtFunction)q3_write_row, (CtFunction)q3_check_interrupt,
                             (CtFunction)q3_image_begin};
  return callbacks[k];
}

/* ---- Frame start ---- */

/* The draw context's size in pixels: the pane, else the window scale of
 * the last active region; 0 x 0 when it cannot be read. */
static void q3_image_size(TQ3DrawContextObject context, CtNat32 *width, CtNat32 *height) {
  *width = *height = 0;
  TQ3DrawContextData data;
  if (Q3DrawContext_GetData(context, &data) != kQ3Success) return;
  if (data.paneState) {
    // Each edge is truncated before the subtraction: a pane from 10.7 to 20.2 is 20 - 10 = 10
    // pixels wide. An inverted pane gives 0.
    CtInt32 w = (CtInt32)data.pane.max.x - (CtInt32)data.pane.min.x;
    CtInt32 h = (CtInt32)data.pane.max.y - (CtInt32)data.pane.min.y;
    *width = w > 0 ? (CtNat32)w : 0;
    *height = h > 0 ? (CtNat32)h : 0;
    return;
  }
  q3_for_each_region(context, [&](TQ3XDrawRegion region) {
    TQ3XDrawRegionDescriptor *descriptor = nullptr;
    float sx = 0, sy = 0;
    // A region that cannot be started is skipped and the walk goes on, so the size found in
    // another region stands. Each successful start is paired with an end.
    if (Q3XDrawRegion_Start(region, kQ3XDrawRegionServicesNoneFlag, &descriptor) != kQ3Success)
      return true;
    Q3XDrawRegion_GetWindowScaleX(region, &sx);
    Q3XDrawRegion_GetWindowScaleY(region, &sy);
    Q3XDrawRegion_End(region);
    *width = sx > 0 ? (CtNat32)sx : 0;
    *height = sy > 0 ? (CtNat32)sy : 0;
    return true;
  });
}

// One active region with an alpha pixel type is enough to render the whole frame as RGBA; the walk
// stops at the first one found.
static CtBoolean q3_wants_alpha(TQ3DrawContextObject context) {
  CtBoolean alpha = CV_FALSE;
  q3_for_each_region(context, [&](TQ3XDrawRegion region) {
    TQ3XDrawRegionDescriptor *descriptor = nullptr;
    if (Q3XDrawRegion_Start(region, kQ3XDrawRegionServicesNoneFlag, &descriptor) != kQ3Success)
      return true;
    alpha = descriptor->pixelType == kQ3XDevicePixelTypeARGB32 ||
            descriptor->pixelType == kQ3XDevicePixelTypeARGB16;
    Q3XDrawRegion_End(region);
    return !alpha;
  });
  return alpha;
}

/* The "image" background over the pixmap's own pixels; false when it
 * cannot be made. */
static bool q3_pixmap_background(Q3ImageOutput *out, TQ3DrawContextObject context) {
  TQ3Pixmap pixmap;
  if (Q3PixmapDrawContext_GetPixmap(context, &pixmap) != kQ3Success) return false;
  CtShader shader = CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "image");
  CtImage image = CvImageCreate();
  // Both objects are needed, so whichever one was made is destroyed again.
  if (!shader || !image) {
    if (shader) CvShaderDestroy(shader);
    if (image) CvImageDestroy(image);
    return false;
  }
  image->width = pixmap.width;
  image->height = pixmap.height;
  image->bits_per_pixel = (CtInt32)pixmap.pixelSize;
  // The image borrows the pixmap's memory. That memory must stay valid for the frame, and the
  // pointer must be cleared before the image is destroyed.
  image->pixels = (CtNat8 *)pixmap.image;
  image->stride = (CtInt32)pixmap.rowBytes;
  image->x0 = 0, image->x1 = (CtInt32)pixmap.width, image->y0 = 0,
  image->y1 = (CtInt32)pixmap.height;
  CtData type, handle;
  CvDataSetInt32(&type, (CtInt32)pixmap.pixelType);
  CvDataSetGenericPtr(&handle, image);
  // A nonzero status from either call means failure; the second argument is not tried once the
  // first has failed.
  if (CvShaderSetArg(shader, "pixel type", &type) || CvShaderSetArg(shader, "image", &handle)) {
    CvShaderDestroy(shader);
    image->pixels = nullptr;
    CvImageDestroy(image);
    return false;
  }
  // From here the output record owns both objects, and q3_image_end_frame destroys them.
  out->background_shader = shader;
  out->pixmap_image = image;
  return true;
}

static void q3_plain_background(Q3ImageOutput *out, const CtFloat colour[4]) {
  // Stored before the shader is made, so q3_background can still choose a marker colour when the
  // shader cannot be created. The shader gets only three components; the alpha is kept here.
  memcpy(out->clear_colour, colour, sizeof out->clear_colour);
  CtShader shader = CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "plain");
  if (!shader) return;
  CtColour c = {colour[0], colour[1], colour[2]};
  CtData value;
  CvDataSetColour(&value, &c);
  CvShaderSetArg(shader, "colour", &value);
  out->background_shader = shader;
}

/* Sets the kernel background from the context; true when the context is a
 * pixmap that keeps its pixels. */
static bool q3_background(Q3ImageOutput *out, TQ3DrawContextObject context) {
  TQ3DrawContextData data;
  if (Q3DrawContext_GetData(context, &data) != kQ3Success) return false;
  bool keeps_pixels = false;
  if (data.clearImageMethod != kQ3ClearMethodNone) {
    // The regions are cleared by opening their image buffers with the clear flag and closing them
    // again; nothing is written through the pointer. A region that fails to open does not stop the
    // others.
    q3_for_each_region(context, [&](TQ3XDrawRegion region) {
      TQ3XDrawRegionDescriptor *descriptor = nullptr;
      void *image = nullptr;
      if (Q3XDrawRegion_StartAccessToImageBuffer(region, kQ3XDrawRegionServicesClearFlag,
                                                 &descriptor, &image) == kQ3Success)
        Q3XDrawRegion_End(region);
      return true;
    });
    const TQ3ColorARGB &c = data.clearImageColor;
    const CtFloat colour[4] = {c.r, c.g, c.b, c.a};
    q3_plain_background(out, colour);
  } else if (Q3DrawContext_GetType(context) == kQ3DrawContextTypePixmap) {
    // When the pixmap's pixels cannot serve as a background, a plain white one with zero alpha
    // takes their place and the result is false, so the frame then gets a marker row.
    keeps_pixels = q3_pixmap_background(out, context);
    const CtFloat white[4] = {1, 1, 1, 0};
    if (keeps_pixels)
      memcpy(out->clear_colour, white, sizeof white);
    else
      q3_plain_background(out, white);
  }
  if (out->background_shader) CvBackgroundSet(out->background_shader);
  const CtFloat *cc = out->clear_colour;
  // Black on a light background, white on a dark one, by the mean of the three components: (0.5,
  // 0.5, 0.5) gives 0.5 and a black marker, (0, 0, 0.6) gives 0.2 and a white one.
  const CtFloat marker = (cc[0] + cc[1] + cc[2]) / 3 > 0.3f ? 0.0f : 1.0f;
  out->marker_colour[0] = out->marker_colour[1] = out->marker_colour[2] = marker;
  out->marker_colour[3] = 1.0f;
  return keeps_pixels;
}

TQ3Status q3_image_start_frame(Q3RendererPrivate *record, TQ3DrawContextObject context) {
  Q3ImageOutput *out = record->image_output;
  // Wipes the record without freeing anything, so the frame before must already have gone through
  // q3_image_end_frame, or its buffers, images and saved slots are lost.
  memset(out, 0, sizeof *out);
  out->draw_context = context;
  q3_current = out;
  Q3CameraState *camera = record->camera_state;
  q3_image_size(context, &camera->image_width, &camera->image_height);
  const CtNat32 width = camera->image_width, height = camera->image_height;

  CtDriver driver = CvDriverFindFromName("cvdrvimg");
  if (driver && CvDriverSet(driver) == CV_STATUS_OK) {
    // Each slot is saved before it is replaced; the frame end needs the driver's own functions to
    // put back.
    for (int k = 0; k < 5; k++) {
      *q3_saved_slot(out, k) = id_driver_get_function(driver, q3_replaced_codes[k]);
      id_driver_set_function(driver, q3_replaced_codes[k], q3_callback_for(k));
    }
    // Set only when the slots were really replaced. Without the driver the frame still starts and
    // returns success, and the frame end restores nothing.
    out->bound = CV_TRUE;
    q3_bound_driver = driver;
  }
  out->output_image = CvImageCreate();
  if (out->output_image) {
    CtImage image = out->output_image;
    image->width = width;
    image->height = height;
    image->bits_per_pixel = 24;
    image->x0 = 0, image->x1 = (CtInt32)width, image->y0 = 0, image->y1 = (CtInt32)height;
    // Three bytes a pixel to match the 24 bits above: a width of 640 gives a stride of 1920. No
    // pixel memory is attached here.
    image->stride = (CtInt32)(width * 3);
    CtData value;
    CvDataSetGenericPtr(&value, image);
    if (out->bound) id_driver_module_control_set(driver, CV_CONTROL_DRIVER_IMAGE, &value);
  }
  CtData clear;
  CvDataSetBoolean(&clear, CV_FALSE);
  CvControlSet(CV_CONTROL_DRIVER_CLEAR, &clear);

  // The channel count must be settled before the row size, the buffers and the marker row below,
  // which all depend on it.
  out->wants_alpha = q3_wants_alpha(context);
  out->channels = out->wants_alpha ? 4 : 3;
  CtData output;
  CvDataSetEnum(&output, out->wants_alpha ? CV_OUTPUT_RGBA_FLOAT_CLAMP : CV_OUTPUT_RGB_FLOAT_CLAMP);
  CvControlSet(CV_CONTROL_SCAN_OUTPUT, &output);

  // Must come before the marker row is filled, since it sets marker_colour and tells whether a
  // marker is wanted at all.
  const bool keeps_pixels = q3_background(out, context);
  out->row_bytes = out->channels * width * (CtNat32)sizeof(CtFloat);
  out->rows_buffered = 0;
  if (out->row_bytes > 0) {
    // A failed allocation is tolerated: with a null row_buffer, q3_write_row flushes every row at
    // once.
    out->row_buffer = (CtFloat *)malloc((size_t)Q3_ROWS_PER_FLUSH * out->row_bytes);
    // A pixmap that keeps its pixels gets no marker row; q3_flush skips the marker when the
    // pointer is null.
    if (!keeps_pixels) {
      out->marker_row = (CtFloat *)malloc(out->row_bytes);
      if (out->marker_row)
        for (CtNat32 i = 0; i < width; i++)
          for (CtNat32 c = 0; c < out->channels; c++)
            out->marker_row[i * out->channels + c] = c < 3 ? out->marker_colour[c] : 0.0f;
    }
  }
  q3_pixel_cache_reset();
  return kQ3Success;
}

// Call after q3_image_start_frame, whose output image supplies the row total. A cancel comes back
// through the flag while the status stays success, so callers must test both.
TQ3Status q3_image_start_pass(Q3RendererPrivate *record, TQ3ViewObject view, CtBoolean *cancelled) {
  Q3ImageOutput *out = record->image_output;
  out->progress_view = view;
  out->rows_done = 0;
  const CtNat32 height = out->output_image ? out->output_image->height : 0;
  out->rows_total = height;
  // Both timers start now, so the first interval of each is measured from the start of the pass.
  out->last_progress = out->last_flush = ss_clock_ms();
  *cancelled = CV_FALSE;
  if (Q3XView_IdleProgress(view, 0, out->rows_total) != kQ3Success) {
    /* A cancelled view gets no further reports. */
    out->progress_view = nullptr;
    *cancelled = CV_TRUE;
  }
  return kQ3Success;
}

void q3_image_end_frame(Q3RendererPrivate *record) {
  Q3ImageOutput *out = record->image_output;
  // Only the current frame can be ended; a second call returns here because q3_current is null by
  // then.
  if (q3_current != out) return;
  if (q3_bound_driver) {
    CtData none;
    CvDataSetGenericPtr(&none, nullptr);
    // The driver lets go of the output image before that image is destroyed below.
    id_driver_module_control_set(q3_bound_driver, CV_CONTROL_DRIVER_IMAGE, &none);
  }
  CtImage images[2] = {out->output_image, out->pixmap_image};
  for (CtImage image : images)
    if (image) {
      image->pixels = nullptr; /* the pixels are not the image's own */
      CvImageDestroy(image);
    }
  if (out->background_shader) {
    // The kernel's background is unset first, so it never names a destroyed shader.
    CvBackgroundSet(nullptr);
    CvShaderDestroy(out->background_shader);
  }
  free(out->row_buffer);
  free(out->marker_row);
  if (out->bound && q3_bound_driver)
    for (int k = 0; k < 5; k++)
      id_driver_set_function(q3_bound_driver, q3_replaced_codes[k], *q3_saved_slot(out, k));
  // Closes the progress with all rows done. After a cancel or an interruption the view is null and
  // gets no such report.
  if (out->progress_view)
    Q3XView_IdleProgress(out->progress_view, out->rows_total, out->rows_total);
  // Clears the freed pointers and saved slots along with the rest, leaving no stale state in the
  // record between frames.
  memset(out, 0, sizeof *out);
  q3_current = nullptr;
  q3_bound_driver = nullptr;
}
