/* q3_style_updates.cpp - the four update tables through which the 3D system
 * announces matrices, shaders, styles and default attribute values during
 * a pass. Every method copies what it is told into the style state: the
 * 3D system's pointers live only until its next announcement. */
#include <cstring>

#include "q3_front.h"

// Receives the 3D system's announcements and stores them in the style state found through the
// renderer's instance data. Four lookup functions map a key to an update method, or to null for a
// key that is not handled. The methods share a few helpers that copy the value, or take a
// reference for shaders and highlight sets, and several mark what changed. q3_style_current_values
// later combines these values for each geometry. Without a style state an update method fails and
// stores nothing.
static Q3StyleState *q3_style_of(void *instance_data) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  return record ? record->style_state : nullptr;
}

/* A shader handle announced as a pointer to it (null for none), held by
 * reference when it is a texture shader. */
static TQ3ShaderObject q3_texture_shader_of(const void *value) {
  TQ3ShaderObject shader = value ? *(const TQ3ShaderObject *)value : nullptr;
  // The test comes before the reference is taken, so a shader of another kind is never held and
  // needs no disposal.
  if (!shader || !Q3Object_IsType(shader, kQ3SurfaceShaderTypeTexture)) return nullptr;
  return Q3Shared_GetReference(shader);
}

// The slot takes over the caller's reference. Callers obtain it while the arguments are evaluated,
// before the old one is disposed of, so announcing the same shader again is harmless: its count
// goes from 1 to 2 and back to 1.
static void q3_replace_shader(TQ3ShaderObject *slot, TQ3ShaderObject shader) {
  if (*slot) Q3Object_Dispose(*slot);
  *slot = shader;
}

/* ---- Matrices ---- */

static TQ3Status q3_matrix_update(void *instance_data, const void *value, int which) {
  Q3StyleState *style = q3_style_of(instance_data);
  if (!style) return kQ3Failure;
  if (value) {
    // which is both the index into matrices and the bit number in matrices_known, so the
    // Q3_MATRIX_ constants must stay small, distinct indices.
    memcpy(&style->matrices[which], value, sizeof(TQ3Matrix4x4));
    style->matrices_known |= 1u << which;
  } else {
    // Null withdraws the matrix: the old numbers remain in place, but readers must test the bit
    // before they use them.
    style->matrices_known &= ~(1u << which);
  }
  // Set on withdrawal too, so that the next geometry drops a transform built from the old matrix.
  style->changed |= Q3_CHANGED_MATRIX;
  return kQ3Success;
}

static TQ3Status q3_update_local_to_world(TQ3ViewObject, void *instance_data, const void *value) {
  return q3_matrix_update(instance_data, value, Q3_MATRIX_LOCAL_TO_WORLD);
}
static TQ3Status q3_update_local_to_frustum(TQ3ViewObject, void *instance_data, const void *value) {
  return q3_matrix_update(instance_data, value, Q3_MATRIX_LOCAL_TO_FRUSTUM);
}
static TQ3Status q3_update_world_to_frustum(TQ3ViewObject, void *instance_data, const void *value) {
  return q3_matrix_update(instance_data, value, Q3_MATRIX_WORLD_TO_FRUSTUM);
}
static TQ3Status q3_update_inverse_transpose(TQ3ViewObject, void *instance_data,
                                             const void *value) {
  return q3_matrix_update(instance_data, value, Q3_MATRIX_LOCAL_TO_WORLD_INVERSE_TRANSPOSE);
}

// The methods are returned as a generic function pointer, so the compiler no longer checks their
// signature. Each must keep the parameters view, instance data and value, in that order.
TQ3XFunctionPointer q3_matrix_updates(TQ3Int32 key) {
  switch (key) {
  case kQ3XMethodTypeRendererUpdateMatrixLocalToWorld:
    return (TQ3XFunctionPointer)q3_update_local_to_world;
  case kQ3XMethodTypeRendererUpdateMatrixLocalToFrustum:
    return (TQ3XFunctionPointer)q3_update_local_to_frustum;
  case kQ3XMethodTypeRendererUpdateMatrixWorldToFrustum:
    return (TQ3XFunctionPointer)q3_update_world_to_frustum;
  case kQ3XMethodTypeRendererUpdateMatrixLocalToWorldInverseTranspose:
    return (TQ3XFunctionPointer)q3_update_inverse_transpose;
  default: return nullptr;
  }
}

/* ---- Shaders ---- */

static TQ3Status q3_update_surface_shader(TQ3ViewObject, void *instance_data, const void *value) {
  Q3StyleState *style = q3_style_of(instance_data);
  if (!style) return kQ3Failure;
  // Null or a shader that is not a texture shader empties the slot, and geometries without a
  // texture of their own then fall back to the default attribute's texture.
  q3_replace_shader(&style->view_texture_shader, q3_texture_shader_of(value));
  style->changed |= Q3_CHANGED_SURFACE_SHADER;
  return kQ3Success;
}

static TQ3Status q3_update_illumination(TQ3ViewObject, void *instance_data, const void *value) {
  Q3StyleState *style = q3_style_of(instance_data);
  if (!style) return kQ3Failure;
  TQ3ShaderObject shader = value ? *(const TQ3ShaderObject *)value : nullptr;
  // Type 0 stands for no shader, and like a type other than Phong or Lambert it ends as
  // Q3_ILLUMINATION_NONE.
  TQ3ObjectType type = shader ? Q3IlluminationShader_GetType(shader) : 0;
  style->illumination = type == kQ3IlluminationTypePhong     ? Q3_ILLUMINATION_PHONG
                        : type == kQ3IlluminationTypeLambert ? Q3_ILLUMINATION_LAMBERT
                                                             : Q3_ILLUMINATION_NONE;
  // q3_style_current_values clears this bit for each geometry, so it tells of a change since the
  // last one.
  style->changed |= Q3_CHANGED_ILLUMINATION;
  return kQ3Success;
}

TQ3XFunctionPointer q3_shader_updates(TQ3Int32 key) {
  switch (key) {
  case kQ3XMethodTypeRendererUpdateShaderSurface:
    return (TQ3XFunctionPointer)q3_update_surface_shader;
  case kQ3XMethodTypeRendererUpdateShaderIllumination:
    return (TQ3XFunctionPointer)q3_update_illumination;
  default: return nullptr;
  }
}

/* ---- Styles ---- */

static TQ3Status q3_style_word(void *instance_data, const void *value,
                               TQ3Uns32 Q3StyleState::*field) {
  Q3StyleState *style = q3_style_of(instance_data);
  // Unlike matrices and antialiasing, these styles have no "not known" mark, so null is refused
  // and the earlier value stays.
  if (!style || !value) return kQ3Failure;
  // The value is read as one 32-bit word, which suits only fields announced as a plain enumeration
  // or switch.
  style->*field = *(const TQ3Uns32 *)value;
  return kQ3Success;
}

// This and the next four methods differ only in the field they name. The style is stored without a
// change bit.
static TQ3Status q3_update_backfacing(TQ3ViewObject, void *instance_data, const void *value) {
  return q3_style_word(instance_data, value, &Q3StyleState::backfacing);
}
static TQ3Status q3_update_orientation(TQ3ViewObject, void *instance_data, const void *value) {
  return q3_style_word(instance_data, value, &Q3StyleState::orientation);
}
static TQ3Status q3_update_interpolation(TQ3ViewObject, void *instance_data, const void *value) {
  return q3_style_word(instance_data, value, &Q3StyleState::interpolation);
}
static TQ3Status q3_update_fill(TQ3ViewObject, void *instance_data, const void *value) {
  return q3_style_word(instance_data, value, &Q3StyleState::fill);
}
static TQ3Status q3_update_receive_shadows(TQ3ViewObject, void *instance_data, const void *value) {
  return q3_style_word(instance_data, value, &Q3StyleState::receive_shadows);
}

static TQ3Status q3_update_highlight(TQ3ViewObject, void *instance_data, const void *value) {
  Q3StyleState *style = q3_style_of(instance_data);
  if (!style) return kQ3Failure;
  TQ3AttributeSet set = value ? *(const TQ3AttributeSet *)value : nullptr;
  if (style->highlight_set) Q3Object_Dispose(style->highlight_set);
  // The reference keeps the set alive beyond this call, since q3_style_current_values reads it for
  // later geometries while highlighting is on.
  style->highlight_set = set ? Q3Shared_GetReference(set) : nullptr;
  return kQ3Success;
}

static TQ3Status q3_update_antialias(TQ3ViewObject, void *instance_data, const void *value) {
  Q3StyleState *style = q3_style_of(instance_data);
  if (!style) return kQ3Failure;
  // Null marks the style as unknown and leaves the old bytes in antialias, so antialias_known has
  // to be checked before they are read.
  style->antialias_known = value != nullptr;
  if (value) memcpy(&style->antialias, value, sizeof style->antialias);
  return kQ3Success;
}

TQ3XFunctionPointer q3_style_updates(TQ3Int32 key) {
  switch (key) {
  case kQ3StyleTypeBackfacing: return (TQ3XFunctionPointer)q3_update_backfacing;
  case kQ3StyleTypeOrientation: return (TQ3XFunctionPointer)q3_update_orientation;
  case kQ3StyleTypeInterpolation: return (TQ3XFunctionPointer)q3_update_interpolation;
  case kQ3StyleTypeFill: return (TQ3XFunctionPointer)q3_update_fill;
  case kQ3StyleTypeReceiveShadows: return (TQ3XFunctionPointer)q3_update_receive_shadows;
  case kQ3StyleTypeHighlight: return (TQ3XFunctionPointer)q3_update_highlight;
  case kQ3StyleTypeAntiAlias: return (TQ3XFunctionPointer)q3_update_antialias;
  default: return nullptr;
  }
}

/* ---- Default attribute values ---- */

static TQ3Status q3_attribute_update(void *instance_data, const void *value,
                                     TQ3AttributeType type) {
  Q3StyleState *style = q3_style_of(instance_data);
  if (!style) return kQ3Failure;
  // Only the defaults change here; current follows when q3_style_current_values runs for the next
  // geometry.
  Q3SurfaceValues &d = style->defaults;
  switch (type) {
  case kQ3AttributeTypeAmbientCoefficient:
    // Null brings back the built-in value. The constants in this switch repeat those of
    // q3_builtin_values and must be changed together with them: 1 for ambient, 4 for specular
    // control, 0.5 grey for diffuse and specular, 1 for transparency.
    d.ambient_coefficient = value ? *(const float *)value : 1.0f;
    break;
  case kQ3AttributeTypeDiffuseColor:
    d.diffuse_colour = value ? *(const TQ3ColorRGB *)value : TQ3ColorRGB{0.5f, 0.5f, 0.5f};
    break;
  case kQ3AttributeTypeSpecularColor:
    d.specular_colour = value ? *(const TQ3ColorRGB *)value : TQ3ColorRGB{0.5f, 0.5f, 0.5f};
    break;
  case kQ3AttributeTypeSpecularControl:
    d.specular_control = value ? *(const float *)value : 4.0f;
    break;
  case kQ3AttributeTypeTransparencyColor:
    d.transparency_colour = value ? *(const TQ3ColorRGB *)value : TQ3ColorRGB{1, 1, 1};
    break;
  case kQ3AttributeTypeHighlightState:
    if (value) d.highlight_state = *(const TQ3Switch *)value;
    break;
  case kQ3AttributeTypeSurfaceShader:
    // The default shader lives in its own slot rather than in the surface values, so this case
    // returns before the attribute change bit is set.
    q3_replace_shader(&style->default_texture_shader, q3_texture_shader_of(value));
    return kQ3Success;
  // An attribute the style state does not keep is accepted without effect, not reported as a
  // failure.
  default: return kQ3Success;
  }
  style->changed |= Q3_CHANGED_ATTRIBUTES;
  return kQ3Success;
}

// An update method is not told which attribute it is called for, so each type needs a function of
// its own with the type built in.
#define Q3_ATTRIBUTE_METHOD(name, type)                                          \
  static TQ3Status name(TQ3ViewObject, void *instance_data, const void *value) { \
    return q3_attribute_update(instance_data, value, type);                      \
  }
Q3_ATTRIBUTE_METHOD(q3_update_ambient, kQ3AttributeTypeAmbientCoefficient)
Q3_ATTRIBUTE_METHOD(q3_update_diffuse, kQ3AttributeTypeDiffuseColor)
Q3_ATTRIBUTE_METHOD(q3_update_specular, kQ3AttributeTypeSpecularColor)
Q3_ATTRIBUTE_METHOD(q3_update_specular_control, kQ3AttributeTypeSpecularControl)
Q3_ATTRIBUTE_METHOD(q3_update_transparency, kQ3AttributeTypeTransparencyColor)
Q3_ATTRIBUTE_METHOD(q3_update_highlight_state, kQ3AttributeTypeHighlightState)
Q3_ATTRIBUTE_METHOD(q3_update_surface_shader_attribute, kQ3AttributeTypeSurfaceShader)

TQ3XFunctionPointer q3_attribute_updates(TQ3Int32 key) {
  // A type added here also needs a method made by the macro above and a case in
  // q3_attribute_update; without that case its value would be dropped while the method still
  // reports success.
  switch (key) {
  case kQ3AttributeTypeAmbientCoefficient: return (TQ3XFunctionPointer)q3_update_ambient;
  case kQ3AttributeTypeDiffuseColor: return (TQ3XFunctionPointer)q3_update_diffuse;
  case kQ3AttributeTypeSpecularColor: return (TQ3XFunctionPointer)q3_update_specular;
  case kQ3AttributeTypeSpecularControl: return (TQ3XFunctionPointer)q3_update_specular_control;
  case kQ3AttributeTypeTransparencyColor: return (TQ3XFunctionPointer)q3_update_transparency;
  case kQ3AttributeTypeHighlightState: return (TQ3XFunctionPointer)q3_update_highlight_state;
  case kQ3AttributeTypeSurfaceShader:
    return (TQ3XFunctionPointer)q3_update_surface_shader_attribute;
  default: return nullptr;
  }
}
