/* q3_renderer_methods.cpp - the renderer class's metahandler and its frame
 * and pass methods: a frame starts the image output on the draw context, a
 * pass converts the camera, the lights and the view's styles, the geometry
 * of the pass becomes kernel primitives, and the end of every pass renders
 * the kernel scene into the draw context and cleans the pass up, so each
 * pass renders on its own.
 *
 * A pass whose start saw the user cancel has already been cleaned up; its
 * end renders nothing, posts nothing and answers done (the view, cancelled,
 * answers cancelled). A render the kernel reports interrupted (the user's
 * cancel through the progress call, or an interrupt signal) posts nothing
 * and answers cancelled: the frame is not complete, and a caller must not
 * take it for one. */
#include <cstdlib>
#include <cstring>

#include "core/ss_interrupt.h"
#include "q3_front.h"

/* ---- Object life ---- */

static TQ3Status q3_renderer_new(TQ3Object, void *instance_data, const void *) {
  if (q3_kernel_start()) return kQ3Failure;
  Q3RendererPrivate **cell = (Q3RendererPrivate **)malloc(sizeof *cell);
  if (!cell) return kQ3Failure;
  *cell = q3_private_new();
  if (!*cell) {
    free(cell);
    return kQ3Failure;
  }
  *(Q3RendererPrivate ***)instance_data = cell;
  q3_globals.renderer_count++;
  return kQ3Success;
}

static void q3_renderer_delete(TQ3Object, void *instance_data) {
  Q3RendererPrivate **cell = *(Q3RendererPrivate ***)instance_data;
  if (!cell) return;
  q3_private_delete(*cell);
  free(cell);
  *(Q3RendererPrivate ***)instance_data = nullptr;
  q3_globals.renderer_count--;
}

static TQ3Status q3_get_nickname(unsigned char *buffer, TQ3Uns32 size, TQ3Uns32 *length) {
  TQ3Uns32 n = (TQ3Uns32)strnlen(q3_globals.nickname, Q3_TEXT_SIZE) + 1;
  if (buffer) {
    TQ3Uns32 copy = size < n ? size : n;
    if (copy > 0) {
      memcpy(buffer, q3_globals.nickname, copy - 1);
      buffer[copy - 1] = '\0';
    }
    n = copy;
  }
  if (length) *length = n;
  return kQ3Success;
}

/* ---- Pass state ---- */

void q3_frame_cleanup(Q3RendererPrivate *record) {
  q3_material_release(record->material_state);
  q3_release_lights(record->light_state);
  q3_style_release(record->style_state);
  q3_image_end_frame(record);
  record->in_frame = 0;
  q3_diagnostics_show();
}

/* ---- Frame and pass methods ---- */

static TQ3Status q3_start_frame(TQ3ViewObject view, void *instance_data,
                                TQ3DrawContextObject context) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record) return kQ3Failure;
  /* A frame that never reached its end is cleaned up first. */
  if (record->in_frame) q3_frame_cleanup(record);
  q3_globals.stack_limit_indicator = CV_FALSE;
  record->stack_limit_reached = 0;
  record->in_frame = 1;
  record->cancelled = CV_FALSE;
  q3_diagnostics_keep(view);
  q3_style_frame_reset(record->style_state);
  q3_image_start_frame(record, context);
  return kQ3Success;
}

static TQ3Status q3_start_pass(TQ3ViewObject view, void *instance_data, TQ3CameraObject camera,
                               TQ3GroupObject lights) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record) return kQ3Failure;
  q3_diagnostics_keep(view); /* a pass after the frame's first */
  TQ3Status status = q3_convert_camera(record, camera);
  if (status == kQ3Success) status = q3_build_light_list(record, lights);
  if (status == kQ3Success) status = q3_style_start_pass(record->style_state, view);
  if (status != kQ3Success) return status;
  CtBoolean cancelled = CV_FALSE;
  q3_image_start_pass(record, view, &cancelled);
  if (cancelled) {
    q3_frame_cleanup(record);
    record->cancelled = CV_TRUE;
  }
  return kQ3Success;
}

static TQ3ViewStatus q3_end_pass(TQ3ViewObject, void *instance_data) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record) return kQ3ViewStatusError;
  if (record->cancelled || !record->in_frame) return kQ3ViewStatusDone;
  /* An interrupt the shadow maps' renders saw stops the frame as well. */
  const CtNat32 mark = ss_interrupt_count();
  CtStatus status = CvPrimitiveListSet(record->material_state->primitives);
  /* An empty draw context has no pixels to render. */
  const Q3CameraState *camera = record->camera_state;
  if (status == CV_STATUS_OK && camera->image_width > 0 && camera->image_height > 0) {
    const bool shadows = record->light_state->casts_shadows;
    if (shadows) q3_build_shadow_maps(record);
    CtData transparent_shadow;
    CvDataSetBitfield(&transparent_shadow, shadows && record->material_state->transparent);
    CvControlSet(CV_CONTROL_TRANSPARENT_SHADOW, &transparent_shadow);
    record->last_render = record->configure_flags & Q3_CONFIGURE_ANTI_ALIAS
                              ? CV_EXECUTE_REN_FULL
                              : CV_EXECUTE_REN_PREVIEW;
    status = ss_interrupted_since(mark) ? CV_STATUS_INTERRUPTED
                                        : ss_interrupt_status(mark, CvExecute(record->last_render));
  }
  q3_frame_cleanup(record);
  if (status != CV_STATUS_OK && status != CV_STATUS_INTERRUPTED) Q3XError_Post(Q3_ERROR_RENDER);
  if (q3_globals.stack_limit_indicator) record->stack_limit_reached = 1;
  return status == CV_STATUS_INTERRUPTED ? kQ3ViewStatusCancelled : kQ3ViewStatusDone;
}

static TQ3Status q3_flush_frame(TQ3ViewObject, void *, TQ3DrawContextObject) { return kQ3Success; }

static void q3_cancel(TQ3ViewObject, void *) {}

static TQ3Boolean q3_bounding_box_visible(TQ3ViewObject, void *, const TQ3BoundingBox *) {
  return kQ3True;
}

static TQ3Status q3_traverse(TQ3Object, void *, TQ3ViewObject) { return kQ3Success; }

TQ3XFunctionPointer q3_metahandler(TQ3XMethodType method) {
  switch (method) {
  case kQ3XMethodTypeObjectNew: return (TQ3XFunctionPointer)q3_renderer_new;
  case kQ3XMethodTypeObjectDelete: return (TQ3XFunctionPointer)q3_renderer_delete;
  case kQ3XMethodTypeRendererStartFrame: return (TQ3XFunctionPointer)q3_start_frame;
  case kQ3XMethodTypeRendererStartPass: return (TQ3XFunctionPointer)q3_start_pass;
  case kQ3XMethodTypeRendererEndPass: return (TQ3XFunctionPointer)q3_end_pass;
  case kQ3XMethodTypeRendererFlushFrame: return (TQ3XFunctionPointer)q3_flush_frame;
  case kQ3XMethodTypeRendererCancel: return (TQ3XFunctionPointer)q3_cancel;
  case kQ3XMethodTypeRendererIsBoundingBoxVisible:
    return (TQ3XFunctionPointer)q3_bounding_box_visible;
  case kQ3XMethodTypeRendererGetNickNameString: return (TQ3XFunctionPointer)q3_get_nickname;
  case kQ3XMethodTypeRendererGetConfigurationData: return (TQ3XFunctionPointer)q3_config_data_get;
  case kQ3XMethodTypeRendererSetConfigurationData: return (TQ3XFunctionPointer)q3_config_data_set;
  case kQ3XMethodTypeRendererModalConfigure: return (TQ3XFunctionPointer)q3_modal_configure;
  case kQ3XMethodTypeObjectTraverse: return (TQ3XFunctionPointer)q3_traverse;
  case kQ3XMethodTypeObjectClassVersion: return (TQ3XFunctionPointer)(uintptr_t)Q3_CLASS_VERSION;
  case kQ3XMethodTypeRendererSubmitGeometryMetaHandler:
    return (TQ3XFunctionPointer)q3_geometry_methods;
  case kQ3XMethodTypeRendererUpdateMatrixMetaHandler: return (TQ3XFunctionPointer)q3_matrix_updates;
  case kQ3XMethodTypeRendererUpdateShaderMetaHandler: return (TQ3XFunctionPointer)q3_shader_updates;
  case kQ3XMethodTypeRendererUpdateStyleMetaHandler: return (TQ3XFunctionPointer)q3_style_updates;
  case kQ3XMethodTypeRendererUpdateAttributeMetaHandler:
    return (TQ3XFunctionPointer)q3_attribute_updates;
  default: return nullptr;
  }
}
