/* si_slots.cpp - the scene-wide background and foreground shaders. Each
 * slot is a place of the handle records: it holds its shader, and is
 * emptied when the shader is destroyed (refused while a frame is drawn). */
#include "core/ss_diagn.h"
#include "core/ss_handle.h"
#include "si_internal.h"
#include "si_msgs.h"
#include "interp/ss_journ.h"

/* A slot emptied: the shading pipeline's answer may change. */
static void si_slot_emptied(void) { si_state->survives_material = nullptr; }

void si_slots_init(void) {
  si_state->background = nullptr;
  si_state->foreground = nullptr;
  ss_handle_place((void **)&si_state->background, SS_KIND_SHADER, si_slot_emptied);
  ss_handle_place((void **)&si_state->foreground, SS_KIND_SHADER, si_slot_emptied);
}

void si_slots_term(void) {
  ss_handle_unplace((void **)&si_state->background);
  ss_handle_unplace((void **)&si_state->foreground);
}

static CtStatus si_slot_set(CtShader *slot, CtShader shader, CtShaderClass cls, CtInt32 number,
                            CtString who) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, who)) return s;
  if (ss_frame_running()) return ss_frame_refuse(who);
  if (shader && shader->prototype->cls != cls) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, number);
    ss_diag_arg_pointer(shader);
    ss_diag_arg_nat(shader->prototype->cls);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  ss_handle_place_set((void **)slot, shader);
  si_state->survives_material = nullptr; /* the shading pipeline's answer may change */
  return 0;
}

SS_JOURNALLED(CtStatus, CvBackgroundSet, (CtShader shader), shader) {
  return si_slot_set(si_state ? &si_state->background : nullptr, shader, CV_SHADER_CLASS_BACKGROUND,
                     SI_MSG_BACKGROUND_CLASS, "CvBackgroundSet");
}

CtShader CvBackgroundGet(void) { return si_state ? si_state->background : nullptr; }

SS_JOURNALLED(CtStatus, CvForegroundSet, (CtShader shader), shader) {
  return si_slot_set(si_state ? &si_state->foreground : nullptr, shader, CV_SHADER_CLASS_FOREGROUND,
                     SI_MSG_FOREGROUND_CLASS, "CvForegroundSet");
}

CtShader CvForegroundGet(void) { return si_state ? si_state->foreground : nullptr; }
