/* q3_settings.cpp - the exported settings functions: the kernel start, the
 * version, a renderer object's flags, and the CastShadows and material
 * attributes on shapes and sets. A renderer function given an object that
 * is not a renderer of this class posts an error and answers failure. */
#include "q3_front.h"

// Resolves a renderer object to its record for the flag, stack limit and transparency functions,
// which then read or write plain fields of that record. The CastShadows and material functions
// need no renderer: they look up an attribute type and pass it, with the address of the data, to
// the shared attribute calls. Those types exist only after registration.
static Q3RendererPrivate *q3_renderer_record(TQ3RendererObject renderer) {
  Q3RendererPrivate *record = q3_private_of_renderer(renderer);
  if (!record) Q3XError_Post(Q3_ERROR_NOT_OUR_RENDERER);
  return record;
}

TQ3Status Q3Corvane_BR_Initialise(void) {
  return q3_kernel_start() == CV_STATUS_OK ? kQ3Success : kQ3Failure;
}

TQ3Status Q3Corvane_BR_GetVersion(TQ3Uns32 *major, TQ3Uns32 *minor) {
  if (major) *major = 1;
  if (minor) *minor = 48;
  return kQ3Success;
}

TQ3Status Q3Corvane_BR_SetConfigureFlags(TQ3RendererObject renderer, TQ3Uns32 flags) {
  Q3RendererPrivate *record = q3_renderer_record(renderer);
  if (!record) return kQ3Failure;
  // Stored unchecked. q3_end_pass reads the anti-alias bit when it renders, so a change made
  // during a pass already counts for that pass.
  q3_set_configure_flags(record, flags);
  return kQ3Success;
}

TQ3Status Q3Corvane_BR_GetConfigureFlags(TQ3RendererObject renderer, TQ3Uns32 *flags) {
  Q3RendererPrivate *record = q3_renderer_record(renderer);
  // Null flags fails without a posted error, unlike a foreign renderer.
  if (!record || !flags) return kQ3Failure;
  *flags = q3_get_configure_flags(record);
  return kQ3Success;
}

TQ3Boolean Q3Corvane_BR_StackLimitWasReached(TQ3RendererObject renderer) {
  Q3RendererPrivate *record = q3_renderer_record(renderer);
  // Cleared at frame start and set at the end of a pass, so the answer concerns the latest frame.
  return record && record->stack_limit_reached == 1 ? kQ3True : kQ3False;
}

TQ3Status Q3Corvane_BR_SetTransparencyAffectsAlpha(TQ3RendererObject renderer, TQ3Int32 value) {
  Q3RendererPrivate *record = q3_renderer_record(renderer);
  if (!record) return kQ3Failure;
  // Only exactly 1 turns it on; 2 or -1 stores false.
  record->transparency_affects_alpha = value == 1;
  return kQ3Success;
}

TQ3Boolean Q3Corvane_BR_GetTransparencyAffectsAlpha(TQ3RendererObject renderer) {
  Q3RendererPrivate *record = q3_renderer_record(renderer);
  return record && record->transparency_affects_alpha ? kQ3True : kQ3False;
}

TQ3Status Q3Corvane_BR_SetCastShadows(TQ3Object object, TQ3Int32 value) {
  TQ3Int32 data = value;
  return q3_set_attribute(object, Q3Corvane_BR_GetCastShadowsType(), &data);
}

TQ3Status Q3Corvane_BR_GetCastShadows(TQ3Object object, TQ3Boolean *value) {
  if (!value) return kQ3Failure;
  // Starting at 1 makes the answer kQ3True when the lookup writes nothing; the status still
  // reports the lookup's result.
  TQ3Int32 data = 1;
  TQ3Status status = q3_get_attribute(object, Q3Corvane_BR_GetCastShadowsType(), &data);
  *value = data ? kQ3True : kQ3False;
  return status;
}

TQ3Status Q3Corvane_BR_SetMaterial(TQ3Object object, CtMaterial material) {
  // The data is the handle itself, hence its address. On failure the caller still owns the
  // material, as q3_material_read_data shows by destroying it.
  return q3_set_attribute(object, Q3Corvane_BR_GetMaterialType(), &material);
}

TQ3Status Q3Corvane_BR_GetMaterial(TQ3Object object, CtMaterial *material) {
  if (!material) return kQ3Failure;
  *material = nullptr;
  return q3_get_attribute(object, Q3Corvane_BR_GetMaterialType(), material);
}

TQ3ElementType Q3Corvane_BR_GetCastShadowsType(void) {
  TQ3ObjectType type = 0;
  // Looked up by name on each call, with 0 for an unknown name.
  if (Q3ObjectHierarchy_GetTypeFromString(Q3_CAST_SHADOWS_CLASS_NAME, &type) != kQ3Success)
    return 0;
  return type;
}

TQ3ElementType Q3Corvane_BR_GetMaterialType(void) {
  TQ3ObjectType type = 0;
  if (!q3_globals.material_attribute_class ||
      Q3XObjectClass_GetType(q3_globals.material_attribute_class, &type) != kQ3Success)
    return 0;
  return type;
}

TQ3ObjectType Q3Corvane_BR_GetRendererType(void) {
  TQ3ObjectType type = 0;
  if (!q3_globals.renderer_class ||
      Q3XObjectClass_GetType(q3_globals.renderer_class, &type) != kQ3Success)
    return 0;
  return type;
}
