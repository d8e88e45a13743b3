/* si_slots.cpp - the scene-wide background and foreground shaders. The
 * slots do not take references: the caller keeps a shader alive while it
 * is set. */
#include "core/ss_diagn.h"
#include "si_internal.h"
#include "si_msgs.h"
#include "interp/ss_journ.h"

void si_slots_init(void) {
  si_state->background = nullptr;
  si_state->foreground = nullptr;
}

static CtStatus si_slot_set(CtShader *slot, CtShader shader, CtShaderClass cls, CtInt32 number) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (shader && shader->prototype->cls != cls) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, number);
    ss_diag_arg_pointer(shader);
    ss_diag_arg_nat(shader->prototype->cls);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  *slot = shader;
  si_state->survives_material = nullptr; /* the shading pipeline's answer may change */
  return 0;
}

SS_JOURNALLED(CtStatus, CvBackgroundSet, (CtShader shader), shader) {
  return si_slot_set(si_state ? &si_state->background : nullptr, shader,
                     CV_SHADER_CLASS_BACKGROUND, SI_MSG_BACKGROUND_CLASS);
}

CtShader CvBackgroundGet(void) { return si_state ? si_state->background : nullptr; }

SS_JOURNALLED(CtStatus, CvForegroundSet, (CtShader shader), shader) {
  return si_slot_set(si_state ? &si_state->foreground : nullptr, shader,
                     CV_SHADER_CLASS_FOREGROUND, SI_MSG_FOREGROUND_CLASS);
}

CtShader CvForegroundGet(void) { return si_state ? si_state->foreground : nullptr; }
