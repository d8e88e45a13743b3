/* q3_style_state.cpp - the style state's life (frame reset, pass start,
 * release) and the values that apply to one geometry: its attribute set
 * over the announced defaults, the highlight set while highlighting is
 * on, the texture shader in force with its UV transform, and the kernel
 * transform of the local-to-world matrix. */
#include <cstring>

#include "q3_front.h"

// Works out the surface values, texture and transform for one geometry at a time. A frame reset
// drops what the last frame held, the start of a pass reads the view's styles, and the update
// tables then fill in defaults, shaders and matrices. For each geometry q3_style_current_values
// lays its attribute set and any active highlight over those defaults and leaves the result in the
// shared style state. The shader slots, highlight set and transform are owned there, while
// texture_shader only borrows from one of the slots.
static const Q3SurfaceValues q3_builtin_values = {
    1.0f, 4.0f, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, kQ3Off};

static void q3_dispose(TQ3Object *object) {
  if (*object) Q3Object_Dispose(*object);
  *object = nullptr;
}

static void q3_drop_transform(Q3StyleState *style) {
  /* The maker's reference; primitives that hold the transform keep it
   * until they are destroyed. */
  if (style->transform) CvTransformDestroy(style->transform);
  style->transform = nullptr;
}

// Each slot must hold null or a live reference on entry, and is null afterwards, so a second
// release does nothing. texture_shader is only cleared, since its reference belongs to one of the
// slots.
void q3_style_release(Q3StyleState *style) {
  q3_dispose(&style->view_texture_shader);
  q3_dispose(&style->default_texture_shader);
  q3_dispose(&style->attribute_texture_shader);
  q3_dispose(&style->highlight_set);
  style->texture_shader = nullptr;
  q3_drop_transform(style);
}

void q3_style_frame_reset(Q3StyleState *style) {
  q3_style_release(style);
  style->defaults = q3_builtin_values;
  style->current = q3_builtin_values;
  style->illumination = Q3_ILLUMINATION_NONE;
  style->antialias_known = CV_FALSE;
  style->cast_shadows = kQ3True;
  style->changed = 0;
  // The matrices keep their old numbers; with no bit set here they count as not announced.
  style->matrices_known = 0;
  style->uv_transform_active = CV_FALSE;
}

TQ3Status q3_style_start_pass(Q3StyleState *style, TQ3ViewObject view) {
  TQ3BackfacingStyle backfacing;
  TQ3OrientationStyle orientation;
  TQ3InterpolationStyle interpolation;
  TQ3FillStyle fill;
  // All four answers go into locals first, so a failed query leaves the style state as it was.
  if (Q3View_GetBackfacingStyleState(view, &backfacing) != kQ3Success ||
      Q3View_GetOrientationStyleState(view, &orientation) != kQ3Success ||
      Q3View_GetInterpolationStyleState(view, &interpolation) != kQ3Success ||
      Q3View_GetFillStyleState(view, &fill) != kQ3Success)
    return kQ3Failure;
  style->backfacing = backfacing;
  style->orientation = orientation;
  style->interpolation = interpolation;
  style->fill = fill;
  return kQ3Success;
}

/* The set's value of an attribute type, else null. */
static const void *q3_value(TQ3AttributeSet set, TQ3Uns32 mask, TQ3AttributeType type) {
  // Attribute type n is bit n - 1 of the mask: type 3 tests 1 << 2 = 4.
  return set && (mask & (1u << (type - 1))) ? Q3XAttributeSet_GetPointer(set, type) : nullptr;
}

/* Overrides values with those the set holds; answers the set's texture
 * shader (a new reference) or null. */
static TQ3ShaderObject q3_take_values(Q3SurfaceValues *values, TQ3AttributeSet set) {
  TQ3Uns32 mask = set ? Q3XAttributeSet_GetMask(set) : 0;
  if (const void *p = q3_value(set, mask, kQ3AttributeTypeAmbientCoefficient))
    values->ambient_coefficient = *(const float *)p;
  if (const void *p = q3_value(set, mask, kQ3AttributeTypeSpecularControl))
    values->specular_control = *(const float *)p;
  if (const void *p = q3_value(set, mask, kQ3AttributeTypeDiffuseColor))
    values->diffuse_colour = *(const TQ3ColorRGB *)p;
  if (const void *p = q3_value(set, mask, kQ3AttributeTypeSpecularColor))
    values->specular_colour = *(const TQ3ColorRGB *)p;
  if (const void *p = q3_value(set, mask, kQ3AttributeTypeTransparencyColor))
    values->transparency_colour = *(const TQ3ColorRGB *)p;
  const void *shader = q3_value(set, mask, kQ3AttributeTypeSurfaceShader);
  TQ3ShaderObject s = shader ? *(const TQ3ShaderObject *)shader : nullptr;
  // A surface shader that is not a texture shader counts as none, so the caller falls back to
  // another texture.
  return s && Q3Object_IsType(s, kQ3SurfaceShaderTypeTexture) ? Q3Shared_GetReference(s) : nullptr;
}

// Compares exactly, without tolerance: a nearly identical matrix still gets a transform.
static bool q3_is_identity(const TQ3Matrix4x4 &m) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (m.value[r][c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

static void q3_uv_transform(Q3StyleState *style) {
  style->uv_transform_active = CV_FALSE;
  if (!style->texture_shader) return;
  TQ3Matrix3x3 m;
  if (Q3Shader_GetUVTransform(style->texture_shader, &m) != kQ3Success) return;
  bool identity = true;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      // Stored row by row, so the translation in the third row lands in elements 6 and 7, where
      // q3_vertex_fill reads it.
      style->uv_transform[r * 3 + c] = m.value[r][c];
      identity = identity && m.value[r][c] == (r == c ? 1.0f : 0.0f);
    }
  style->uv_transform_active = !identity;
}

static TQ3Status q3_matrix_transform(Q3StyleState *style) {
  q3_drop_transform(style);
  const TQ3Matrix4x4 &m = style->matrices[Q3_MATRIX_LOCAL_TO_WORLD];
  // A null transform together with success means local space is already world space, or no matrix
  // is known.
  if (!(style->matrices_known & (1u << Q3_MATRIX_LOCAL_TO_WORLD)) || q3_is_identity(m))
    return kQ3Success;
  CtMatrix matrix;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) matrix[r * 4 + c] = m.value[r][c];
  style->transform = CvTransformDefine(matrix);
  return style->transform ? kQ3Success : kQ3Failure;
}

TQ3Status q3_style_current_values(Q3StyleState *style, TQ3AttributeSet set) {
  // Starts from the defaults, not from current, so nothing of the previous geometry's set carries
  // over.
  Q3SurfaceValues values = style->defaults;
  TQ3Uns32 mask = set ? Q3XAttributeSet_GetMask(set) : 0;
  if (const void *p = q3_value(set, mask, kQ3AttributeTypeHighlightState))
    values.highlight_state = *(const TQ3Switch *)p;
  q3_dispose(&style->attribute_texture_shader);
  style->attribute_texture_shader = q3_take_values(&values, set);
  if (values.highlight_state == kQ3On && style->highlight_set) {
    TQ3Switch highlight = values.highlight_state;
    // The highlight set goes on last and so wins over the geometry's own values. Its texture
    // replaces the geometry's only if it has one; otherwise the earlier texture stays.
    if (TQ3ShaderObject shader = q3_take_values(&values, style->highlight_set)) {
      q3_dispose(&style->attribute_texture_shader);
      style->attribute_texture_shader = shader;
    }
    values.highlight_state = highlight;
  }
  style->current = values;
  // The geometry's texture comes first, then the view's, then the default attribute's. The pointer
  // is borrowed, so it holds only until its slot is replaced.
  style->texture_shader = style->attribute_texture_shader ? style->attribute_texture_shader
                          : style->view_texture_shader    ? style->view_texture_shader
                                                          : style->default_texture_shader;
  // Has to follow the choice above, because it reads the transform of the chosen shader.
  q3_uv_transform(style);
  // Geometries under an unchanged matrix share one transform. An update of any of the four
  // matrices sets this bit.
  if (style->changed & Q3_CHANGED_MATRIX) {
    style->changed &= ~Q3_CHANGED_MATRIX;
    if (q3_matrix_transform(style) != kQ3Success) return kQ3Failure;
  }
  style->changed &= ~Q3_CHANGED_ILLUMINATION;
  TQ3Boolean casts = kQ3True;
  Q3Corvane_BR_GetCastShadows(set, &casts);
  style->cast_shadows = casts;
  return kQ3Success;
}
