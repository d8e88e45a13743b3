/* rt_render.cpp - the whole image drawn by ray tracing: the preview (one
 * ray through every pixel centre) and the full render (rays through the
 * pixel corners, each pixel edge refined where colour or alpha change
 * faster than CV_CONTROL_PIXEL_THRESHOLD, the four edges weighted into
 * the pixel).
 *
 * Both write finished rows to the current image driver as the scanline
 * renderer does: the scanline renderer's pixel store and output type, its
 * oversampling factor (averaged per output type by the same code), and
 * both end with the ray-tracing data released. The full render shares
 * corner samples and refined edges between neighbouring pixels and rows,
 * so each edge is refined once. */
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/mm_alloc.h"
#include "core/ss_interrupt.h"
#include "core/vc_frame_view.h"
#include "core/vc_window.h"
#include "image/id_driver.h"
#include "rt_internal.h"
#include "rt_link.h"

#define RT_REFINE_LEVEL 4

/* One sample: colour and alpha. */
typedef struct RtSample {
  CtColour c;
  CtFloat a;
} RtSample;

/* What refining one edge gives. */
typedef struct RtEdge {
  CtNat32 count;    /* deepest segments */
  CtFloat position; /* sum of their mid-positions */
  CtColour colour;  /* trapezoid sums (twice the mean) */
  CtFloat alpha;
} RtEdge;

/* The per-frame values of a render. */
typedef struct RtFrame {
  CtDouble base[3], col[3], row[3]; /* image-plane base and per-pixel steps */
  CtDouble eye[3], dir[3];
  CtDouble near, far;
  bool perspective;
  SrPixelStore store;
  CtInt32 x0, x1, y0, y1;
  CtFloat xstart, xstep, ystart, ystep;
} RtFrame;

/* An 8-bit pixel store for a kernel without the scanline renderer. */
static CtNat8 rt_byte(CtFloat c) {
  if (!(c > 0)) return 0;
  return c >= 1 ? 255 : (CtNat8)(c * 255.0f + 0.5f);
}

static void *rt_store_nat8(const CtColour *c, void *pixel) {
  CtNat8 *p = (CtNat8 *)pixel;
  p[0] = rt_byte(c->red), p[1] = rt_byte(c->green), p[2] = rt_byte(c->blue);
  return p + 3;
}

static CtStatus rt_oversample_row(CtInt32 y, void *row) {
  return sr_average_row(&rt_state->averager, y, row);
}

/* ---- eye rays ------------------------------------------------------------------ */

/* Traces the eye ray through the image-plane point base + px col + py row. */
static RtSample rt_eye_sample(const RtFrame *f, CtDouble px, CtDouble py, bool refining) {
  RtState *s = rt_state;
  CtDouble q[3];
  for (int k = 0; k < 3; k++) q[k] = f->base[k] + py * f->row[k] + px * f->col[k];
  CtPoint origin;
  CtVector dir;
  CtDouble near, far;
  if (f->perspective) {
    CtDouble len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (len > 0) q[0] /= len, q[1] /= len, q[2] /= len;
    origin = CtPoint{(CtFloat)f->eye[0], (CtFloat)f->eye[1], (CtFloat)f->eye[2]};
    dir = CtVector{(CtFloat)q[0], (CtFloat)q[1], (CtFloat)q[2]};
    CtDouble c = q[0] * f->dir[0] + q[1] * f->dir[1] + q[2] * f->dir[2];
    if (c < 0.001) c = 0.001;
    near = f->near / c;
    if (near < 0.001) near = 0.001;
    far = f->far / c;
    if (far < near) far = near;
  } else {
    origin = CtPoint{(CtFloat)q[0], (CtFloat)q[1], (CtFloat)q[2]};
    dir = CtVector{(CtFloat)f->dir[0], (CtFloat)f->dir[1], (CtFloat)f->dir[2]};
    near = f->near;
    if (refining && near < 0.001) near = 0.001;
    far = f->far > near ? f->far : near;
  }
  RtSample out;
  CtShaderGlobals g = s->globals;
  if (g) g->unitI = dir;
  rt_trace_ray_colour(&out.c, &origin, &dir, near, far, nullptr);
  out.a = g ? g->alpha : (out.c.red + out.c.green + out.c.blue > 0 ? 1.0f : 0.0f);
  return out;
}

/* ---- set-up and tidy-up ---------------------------------------------------------- */

static CtNat32 rt_scan_control(CtControl id, CtNat32 fallback) {
  if (CvModuleIsInitialised(CV_MODULE_SCANLINE, CV_FALSE) != 0) return fallback;
  CtData d;
  return CvControlGet(id, &d) == 0 ? d.value.n32 : fallback;
}

/* The frame hands rows on untyped; the driver's slots are called through
 * their own types. */
static CtStatus rt_row_nat8(CtInt32 y, void *row) {
  return rt_state->write_row(y, (const CtNat8 *)row);
}
static CtStatus rt_row_float(CtInt32 y, void *row) {
  return rt_state->write_row_float(y, (const CtFloat *)row);
}
static CtStatus rt_row_rgba(CtInt32 y, void *row) {
  return rt_state->write_row_rgba(y, (const CtFloat *)row);
}

static CtStatus rt_render_begin(CtInt32 mode, RtFrame *f) {
  RtState *s = rt_state;
  CtNat32 k = rt_scan_control(CV_CONTROL_SCAN_IMAGE_SCALE, 1);
  if (k < 1) k = 1;
  s->scale = k;
  s->kept_view = s->temporary_view = nullptr;
  CtNat32 unscaled_width = 0;
  /* A window that holds no pixel is refused before anything is sized by
   * it or the driver begins an image. */
  CvViewEvaluate(nullptr);
  if (vc_window_empty(s->window)) return CV_STATUS_WARNING_ARGUMENT;
  if (k > 1) {
    CtNat32 w, h;
    CtDouble aspect;
    CvViewGetResolution(CvViewGet(), &w, &h, &aspect);
    unscaled_width = w;
  }
  {
    /* The view rendered: the window narrowed to what the driver draws,
     * enlarged when oversampling. */
    const CtNat32 win[4] = {s->window[0], s->window[1], s->window[2], s->window[3]};
    VcFrameView view;
    const CtStatus made = vc_frame_view_begin(win, k, true, &view);
    s->kept_view = view.caller, s->temporary_view = view.made;
    if (made) return made;
  }
  CtStatus status = CvViewEvaluate(nullptr);

  CtOutput output = rt_scan_control(CV_CONTROL_SCAN_OUTPUT, CV_OUTPUT_RGB_NAT8);
  switch (output) {
  case CV_OUTPUT_RGB_FLOAT:
  case CV_OUTPUT_RGB_FLOAT_CLAMP:
    s->row_writer = s->write_row_float ? rt_row_float : nullptr, s->pixel_bytes = 12;
    break;
  case CV_OUTPUT_RGBA_FLOAT_CLAMP:
    s->row_writer = s->write_row_rgba ? rt_row_rgba : nullptr, s->pixel_bytes = 16;
    break;
  default:
    output = CV_OUTPUT_RGB_NAT8, s->row_writer = s->write_row ? rt_row_nat8 : nullptr;
    s->pixel_bytes = 3;
    break;
  }
  f->x0 = (CtInt32)s->window[0], f->x1 = (CtInt32)s->window[1];
  f->y0 = (CtInt32)s->window[2], f->y1 = (CtInt32)s->window[3];
  CtInt32 width = (CtInt32)s->resolution[0], height = (CtInt32)s->resolution[1];
  CtInt32 columns = f->x1 - f->x0 + 1;
  s->row = mm_alloc((size_t)(columns > width ? columns : width) * (size_t)s->pixel_bytes);
  if (!s->row) return CV_STATUS_WARNING_MEMORY;

  status |= rt_update();
  s->render_mode = mode;
  f->xstart = ((CtFloat)f->x0 + 0.5f) / (CtFloat)width, f->xstep = 1.0f / (CtFloat)width;
  f->ystart = ((CtFloat)f->y0 + 0.5f) / (CtFloat)height, f->ystep = 1.0f / (CtFloat)height;
  SrPixelStore store = (SrPixelStore)CvCallBackGet(SR_CALLBACK_PIXEL_STORE);
  f->store =
      store && CvModuleIsInitialised(CV_MODULE_SCANLINE, CV_FALSE) == 0 ? store : rt_store_nat8;
  if (f->store == rt_store_nat8)
    output = CV_OUTPUT_RGB_NAT8, s->row_writer = s->write_row ? rt_row_nat8 : nullptr,
    s->pixel_bytes = 3;

  rt_pick_background();
  status |= rt_link_lights_begin_frame(mode);
  if (s->set_mode) s->set_mode(2);
  /* An image the driver refuses (a failure status) is not rendered, and
   * the render answers the refusal. */
  CtStatus begin = 0;
  if (k < 2) {
    if (s->image_begin) begin = s->image_begin(f->x0, f->x1, f->y0, f->y1);
  } else {
    size_t bytes = sr_accumulator_size(output, (CtInt32)unscaled_width);
    void *acc = mm_alloc(bytes);
    if (!acc) return CV_STATUS_WARNING_MEMORY;
    std::memset(acc, 0, bytes);
    s->averager =
        SrAverager{output, (CtInt32)k, columns, (CtInt32)unscaled_width, acc, s->row_writer};
    s->row_writer = rt_oversample_row;
    if (s->image_begin)
      begin = s->image_begin(f->x0 / (CtInt32)k, f->x1 / (CtInt32)k, f->y0 / (CtInt32)k,
                             f->y1 / (CtInt32)k);
  }
  if (id_image_refused(begin)) return status | begin;
  s->image_begun = CV_TRUE;

  /* The eye rays' geometry. */
  const CtDouble *u = s->screen_axes_d, *v = s->screen_axes_d + 3, *p0 = s->screen_origin_d;
  f->perspective = *s->projection == CV_PROJ_PERSPECTIVE;
  for (int i = 0; i < 3; i++) {
    f->eye[i] = s->from[i];
    f->dir[i] = s->view_direction[i];
    f->col[i] = u[i] / width;
    f->row[i] = v[i] / height;
    f->base[i] = p0[i] - (f->perspective ? f->eye[i] : f->dir[i]);
  }
  f->near = *s->near_view;
  f->far = *s->far_view;
  return status;
}

/* Ends the render whose answer so far is *status, which a failed image end
 * fails; answers the ray tracer's terminate. */
static CtStatus rt_render_end(CtStatus *status) {
  RtState *s = rt_state;
  /* A set-up that failed before the image began leaves the driver alone. */
  if (s->image_begun && s->image_end) *status = id_image_end_status(*status, s->image_end());
  s->image_begun = CV_FALSE;
  rt_link_lights_end_frame();
  mm_free(s->row);
  s->row = nullptr;
  if (s->scale > 1) {
    mm_free(s->averager.accumulator);
    s->averager.accumulator = nullptr;
  }
  VcFrameView view{s->kept_view, s->temporary_view};
  vc_frame_view_end(&view);
  s->kept_view = s->temporary_view = nullptr;
  s->scale = 1;
  s->render_mode = 0;
  return rt_release_data();
}

/* Hands row y to the driver; answers the failure of a row the driver could
 * not write, which ends the render, else 0. */
static CtStatus rt_write_row(CtInt32 y) {
  RtState *s = rt_state;
  const CtStatus written = s->row_writer ? s->row_writer(y, s->row) : 0;
  return id_row_failed(written) ? written : 0;
}

/* Interrupt check before the first row and every second row after. */
static bool rt_row_interrupted(CtInt32 index) {
  RtState *s = rt_state;
  if (index % 2 == 0 && rt_check_interrupt() != 0) *s->status_word |= CV_STATUS_INTERRUPTED;
  /* The set-up started by the first ray polls too (faceting the scene). */
  if (ss_interrupted_since(s->interrupt_mark)) *s->status_word |= CV_STATUS_INTERRUPTED;
  return (*s->status_word & CV_STATUS_INTERRUPTED) != 0;
}

/* Before each row: an interrupt, or a set-up of the rays' data that failed
 * with an error (the scene could not be collected whole), ends the render
 * with that status; 0 goes on. A set-up that found nothing to trace lets
 * the rays answer the background. */
static CtStatus rt_row_stop(CtInt32 index) {
  if (rt_row_interrupted(index)) return CV_STATUS_INTERRUPTED;
  const CtStatus failed = rt_state->setup_failed;
  return (failed & CV_SEVERITY_ERROR) ? failed : 0;
}

static void rt_set_pixel_globals(CtFloat xi, CtFloat yi, CtInt32 x, CtInt32 y) {
  CtShaderGlobals g = rt_state->globals;
  if (!g) return;
  g->xi = xi, g->yi = yi, g->xp = (CtNat32)x, g->yp = (CtNat32)y;
}

/* ---- preview ------------------------------------------------------------------------ */

CtStatus rt_render_preview(void) {
  RtState *s = rt_state;
  *s->status_word = 0;
  const CtNat32 mark = s->interrupt_mark = ss_interrupt_count();
  RtFrame f;
  CtStatus status = rt_render_begin(2, &f);
  if (status) {
    rt_render_end(&status);
    return ss_interrupt_status(mark, status);
  }
  CtFloat yi = f.ystart;
  for (CtInt32 y = f.y0; y <= f.y1; y++) {
    if (const CtStatus stop = rt_row_stop(y - f.y0)) {
      status = stop;
      break;
    }
    CtFloat xi = f.xstart;
    void *pixel = s->row;
    for (CtInt32 x = f.x0; x <= f.x1; x++) {
      rt_set_pixel_globals(xi, yi, x, y);
      RtSample c = rt_eye_sample(&f, x + 0.5, y + 0.5, false);
      pixel = f.store(&c.c, pixel);
      xi += f.xstep;
    }
    if (const CtStatus failed = rt_write_row(y)) {
      status = failed;
      break;
    }
    yi += f.ystep;
  }
  const CtStatus terminated = rt_render_end(&status);
  status |= terminated;
  return ss_interrupt_status(mark, status);
}

/* ---- full ------------------------------------------------------------------------------- */

static void rt_edge_add(RtEdge *e, const RtSample &a, const RtSample &b, CtFloat length) {
  e->colour.red += (a.c.red + b.c.red) * length;
  e->colour.green += (a.c.green + b.c.green) * length;
  e->colour.blue += (a.c.blue + b.c.blue) * length;
  e->alpha += (a.a + b.a) * length;
}

static CtNat32 rt_edge_refine(const RtFrame *f, CtFloat t0, const CtDouble start[2],
                              const RtSample &c0, CtFloat t1, const CtDouble step[2],
                              const RtSample &c1, CtInt32 level, RtEdge *out) {
  /* The largest change (compared, not std::fmax: a call on every edge). */
  CtFloat d = std::fabs(c0.c.red - c1.c.red);
  for (CtFloat e : {std::fabs(c0.c.green - c1.c.green), std::fabs(c0.c.blue - c1.c.blue),
                    std::fabs(c0.a - c1.a)})
    if (e > d) d = e;
  if (d - (t1 - t0) * rt_state->pixel_threshold <= 0 || level < 1) {
    rt_edge_add(out, c0, c1, t1 - t0);
    if (level < 1) {
      out->position += (t0 + t1) * 0.5f;
      return 1;
    }
    return 0;
  }
  CtDouble half[2] = {step[0] * 0.5, step[1] * 0.5};
  CtDouble mid[2] = {start[0] + half[0], start[1] + half[1]};
  RtSample cm = rt_eye_sample(f, mid[0], mid[1], true);
  CtFloat tm = (t0 + t1) * 0.5f;
  return rt_edge_refine(f, t0, start, c0, tm, half, cm, level - 1, out) +
         rt_edge_refine(f, tm, mid, cm, t1, half, c1, level - 1, out);
}

/* Refines the edge from corner `from` (at image position p) by step. */
static RtEdge rt_refine(const RtFrame *f, CtDouble px, CtDouble py, const RtSample &from,
                        CtDouble sx, CtDouble sy, const RtSample &to) {
  RtEdge e = {0, 0, {0, 0, 0}, 0};
  CtDouble start[2] = {px, py}, step[2] = {sx, sy};
  e.count = rt_edge_refine(f, 0.0f, start, from, 1.0f, step, to, RT_REFINE_LEVEL, &e);
  return e;
}

CtStatus rt_render_full(void) {
  RtState *s = rt_state;
  *s->status_word = 0;
  const CtNat32 mark = s->interrupt_mark = ss_interrupt_count();
  RtFrame f;
  CtStatus status = rt_render_begin(3, &f);
  CtInt32 columns = f.x1 - f.x0 + 1;
  RtSample *corner = nullptr;
  RtEdge *top = nullptr;
  if (!status) {
    corner = (RtSample *)mm_alloc((size_t)(columns + 1) * sizeof(RtSample));
    top = (RtEdge *)mm_alloc((size_t)columns * sizeof(RtEdge));
    if (!corner || !top) status = CV_STATUS_WARNING_MEMORY;
  }
  if (status) {
    rt_render_end(&status);
    mm_free(corner);
    mm_free(top);
    return ss_interrupt_status(mark, status);
  }

  /* The first corner row and its top edges. */
  CtDouble y0 = f.y0;
  corner[0] = rt_eye_sample(&f, f.x0, y0, true);
  for (CtInt32 i = 0; i < columns; i++) {
    CtDouble x = f.x0 + i + 1;
    corner[i + 1] = rt_eye_sample(&f, x, y0, true);
    top[i] = rt_refine(&f, x, y0, corner[i + 1], -1, 0, corner[i]);
  }
  CtFloat yi = f.ystart;
  for (CtInt32 y = f.y0; y <= f.y1; y++) {
    if (const CtStatus stop = rt_row_stop(y - f.y0)) {
      status = stop;
      break;
    }
    CtFloat xi = f.xstart;
    void *pixel = s->row;
    CtDouble yb = y + 1;
    RtSample bl = rt_eye_sample(&f, f.x0, yb, true);
    RtEdge left = rt_refine(&f, f.x0, yb, bl, 0, -1, corner[0]);
    for (CtInt32 i = 0; i < columns; i++) {
      CtInt32 x = f.x0 + i;
      rt_set_pixel_globals(xi, yi, x, y);
      CtDouble xr = x + 1;
      RtSample br = rt_eye_sample(&f, xr, yb, true);
      RtEdge bottom = rt_refine(&f, xr, yb, br, -1, 0, bl);
      RtEdge right = rt_refine(&f, xr, yb, br, 0, -1, corner[i + 1]);
      const RtEdge &t = top[i];
      CtNat32 n = left.count + t.count + bottom.count + right.count;
      CtFloat u = 0.5f, v = 0.5f;
      if (n >= 1) {
        u = ((CtFloat)left.count + t.position + bottom.position) / (CtFloat)n;
        v = ((CtFloat)t.count + right.position + left.position) / (CtFloat)n;
      }
      CtFloat alpha =
          ((1 - u) * left.alpha + u * right.alpha + (1 - v) * t.alpha + v * bottom.alpha) * 0.25f;
      CtColour c;
      c.red = (v * bottom.colour.red + (1 - v) * t.colour.red + u * right.colour.red +
               (1 - u) * left.colour.red) *
              0.25f;
      c.green = (v * bottom.colour.green + (1 - v) * t.colour.green + u * right.colour.green +
                 (1 - u) * left.colour.green) *
                0.25f;
      c.blue = (v * bottom.colour.blue + (1 - v) * t.colour.blue + u * right.colour.blue +
                (1 - u) * left.colour.blue) *
               0.25f;
      if (s->globals) s->globals->alpha = alpha;
      pixel = f.store(&c, pixel);
      xi += f.xstep;
      top[i] = bottom;
      corner[i] = bl;
      bl = br;
      left = right;
    }
    corner[columns] = bl;
    if (const CtStatus failed = rt_write_row(y)) {
      status = failed;
      break;
    }
    yi += f.ystep;
  }
  const CtStatus terminated = rt_render_end(&status);
  status |= terminated;
  mm_free(corner);
  mm_free(top);
  return ss_interrupt_status(mark, status);
}
