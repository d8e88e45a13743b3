/* q3_private.cpp - the renderer's private record and its five sub-states:
 * made together when a renderer object is made, freed together when it
 * goes. */
#include <cstdlib>

#include "q3_front.h"

// Builds the renderer's record from zero-filled memory, so a sub-state that could not be allocated
// stays null and the half-built record can go straight to q3_private_delete, which copes with
// gaps. The 3D system's instance data does not hold the record itself but a pointer to a small
// cell that does; q3_private_of follows both steps, and q3_private_of_renderer starts from a
// renderer object instead.
Q3RendererPrivate *q3_private_new(void) {
  Q3RendererPrivate *record = (Q3RendererPrivate *)calloc(1, sizeof *record);
  if (!record) return nullptr;
  record->configure_flags = Q3_CONFIGURE_DEFAULT;
  record->light_state = (Q3LightState *)calloc(1, sizeof *record->light_state);
  record->camera_state = (Q3CameraState *)calloc(1, sizeof *record->camera_state);
  if (record->camera_state) {
    record->camera_state->view = CvViewCreate();
    record->camera_state->pixel_aspect = 1.0f;
  }
  record->style_state = (Q3StyleState *)calloc(1, sizeof *record->style_state);
  record->material_state = (Q3MaterialState *)calloc(1, sizeof *record->material_state);
  record->image_output = (Q3ImageOutput *)calloc(1, sizeof *record->image_output);
  if (!record->light_state || !record->camera_state || !record->camera_state->view ||
      !record->style_state || !record->material_state || !record->image_output) {
    q3_private_delete(record);
    return nullptr;
  }
  return record;
}

void q3_private_delete(Q3RendererPrivate *record) {
  if (!record) return;
  // Must come before the frees: the frame cleanup works through the light, style and material
  // states.
  if (record->in_frame) q3_frame_cleanup(record);
  if (record->camera_state && record->camera_state->view && q3_globals.kernel_started)
    CvViewDestroy(record->camera_state->view);
  free(record->light_state);
  free(record->camera_state);
  free(record->style_state);
  // The made array is a separate allocation, reachable only through material_state, so it goes
  // first.
  if (record->material_state) free(record->material_state->made);
  free(record->material_state);
  free(record->image_output);
  free(record);
}

Q3RendererPrivate *q3_private_of(void *instance_data) {
  // Null at either step gives null, as after q3_renderer_delete has cleared the slot.
  Q3RendererPrivate **cell = instance_data ? *(Q3RendererPrivate ***)instance_data : nullptr;
  return cell ? *cell : nullptr;
}

Q3RendererPrivate *q3_private_of_renderer(TQ3RendererObject renderer) {
  if (!q3_globals.renderer_class || !renderer) return nullptr;
  return q3_private_of(Q3XObjectClass_GetPrivate(q3_globals.renderer_class, renderer));
}

void q3_set_configure_flags(Q3RendererPrivate *record, CtNat32 flags) {
  record->configure_flags = flags;
}

CtNat32 q3_get_configure_flags(const Q3RendererPrivate *record) { return record->configure_flags; }
