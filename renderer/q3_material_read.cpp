/* q3_material_read.cpp - reads a material attribute from a file: a count of
 * shaders, each with its class name, shader name and typed arguments, built
 * into a new kernel material that is then attached to the set being read.
 * A failure anywhere leaves nothing behind: the shader being built and the
 * material are destroyed. */
#include <cstring>

#include "q3_front.h"

/* Value tags that a material element may carry besides the CtDataType
 * ones: an unsigned byte. */
#define Q3_MATERIAL_TAG_NAT8 45u

static CtShaderClass q3_material_class_of(const char *name) {
  static const struct {
    const char *name;
    CtShaderClass cls;
  } classes[] = {{"colour", CV_SHADER_CLASS_COLOUR},
                 {"reflectance", CV_SHADER_CLASS_REFLECTANCE},
                 {"transparency", CV_SHADER_CLASS_TRANSPARENCY},
                 {"displacement", CV_SHADER_CLASS_DISPLACEMENT}};
  for (const auto &c : classes)
    if (!strcmp(name, c.name)) return c.cls;
  return 0;
}

static bool q3_read_string(char *buffer, TQ3FileObject file) {
  TQ3Uns32 length = Q3_TEXT_SIZE;
  return Q3String_Read(buffer, &length, file) == kQ3Success;
}

static bool q3_read_floats(CtData *value, int n, TQ3FileObject file) {
  for (int k = 0; k < n; k++)
    if (Q3Float32_Read(&value->value.floats[k], file) != kQ3Success) return false;
  return true;
}

/* Reads the value of one tag into value; false at the end of the data or
 * for an unknown tag (which posts its error). */
static bool q3_read_value(CtNat32 tag, CtData *value, TQ3FileObject file) {
  memset(value, 0, sizeof *value);
  value->type = (CtDataType)tag;
  switch (tag) {
  case CV_TYPE_INT32:
  case CV_TYPE_BOOLEAN: return Q3Int32_Read(&value->value.i32, file) == kQ3Success;
  case CV_TYPE_NAT32:
  case CV_TYPE_ENUM:
  case CV_TYPE_BITFIELD: return Q3Uns32_Read(&value->value.n32, file) == kQ3Success;
  case CV_TYPE_FLOAT: return Q3Float32_Read(&value->value.f32, file) == kQ3Success;
  case CV_TYPE_DOUBLE: return Q3Float64_Read(&value->value.f64, file) == kQ3Success;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT: return q3_read_floats(value, 3, file);
  case CV_TYPE_HPOINT: return q3_read_floats(value, 4, file);
  case CV_TYPE_INT16: {
    TQ3Uns16 v = 0;
    if (Q3Uns16_Read(&v, file) != kQ3Success) return false;
    value->value.i32 = (CtInt16)v;
    return true;
  }
  case CV_TYPE_NAT16: {
    TQ3Uns16 v = 0;
    if (Q3Uns16_Read(&v, file) != kQ3Success) return false;
    value->value.n32 = v;
    return true;
  }
  case CV_TYPE_DOUBLE_POINT:
  case CV_TYPE_DOUBLE_VECTOR:
    for (int k = 0; k < 3; k++)
      if (Q3Float64_Read(&value->value.doubles[k], file) != kQ3Success) return false;
    return true;
  case Q3_MATERIAL_TAG_NAT8: {
    TQ3Uns8 v = 0;
    if (Q3Uns8_Read(&v, file) != kQ3Success) return false;
    value->value.n32 = v;
    return true;
  }
  default: Q3XError_Post(Q3_ERROR_MATERIAL_TAG); return false;
  }
}

/* Reads one shader and puts it into the material. */
static bool q3_read_shader(CtMaterial material, TQ3FileObject file) {
  char class_name[Q3_TEXT_SIZE], shader_name[Q3_TEXT_SIZE], arg_name[Q3_TEXT_SIZE];
  TQ3Uns32 args = 0;
  if (!q3_read_string(class_name, file) || !q3_read_string(shader_name, file) ||
      Q3Uns32_Read(&args, file) != kQ3Success)
    return false;
  CtShader shader = CvShaderCreate(q3_material_class_of(class_name), shader_name);
  if (!shader) return false;
  bool ok = true;
  for (TQ3Uns32 k = 0; ok && k < args; k++) {
    TQ3Uns32 tag = 0;
    CtData value;
    ok = q3_read_string(arg_name, file) && Q3Uns32_Read(&tag, file) == kQ3Success &&
         q3_read_value(tag, &value, file) && CvShaderSetArg(shader, arg_name, &value) == 0;
  }
  if (ok) ok = CvMaterialSetShader(material, shader) == 0;
  /* The material holds its own reference. */
  CvShaderDestroy(shader);
  return ok;
}

TQ3Status q3_material_read_data(TQ3Object parent, TQ3FileObject file) {
  if (q3_kernel_start()) return kQ3Failure;
  CtMaterial material = CvMaterialCreate();
  if (!material) return kQ3Failure;
  TQ3Uns32 count = 0;
  bool ok = Q3Uns32_Read(&count, file) == kQ3Success;
  for (TQ3Uns32 k = 0; ok && k < count; k++) ok = q3_read_shader(material, file);
  TQ3Status status = ok ? Q3Corvane_BR_SetMaterial(parent, material) : kQ3Failure;
  if (status != kQ3Success) CvMaterialDestroy(material);
  return status;
}
