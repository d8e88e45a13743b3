/* si_entry.cpp - the shader interface module "cvshader" (id 5): its entry
 * query, state record, initialise, terminate and update, its controls, and
 * the fetching of other modules' callbacks.
 *
 * Initialise builds the parts in a fixed order and ORs their statuses;
 * terminate takes them down again. Update refetches everything that
 * belongs to other modules, because they may start after this one, and
 * then creates the built-in eye light once its prototype exists. */
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_query.h"
#include "si_internal.h"
#include "core/ss_handle.h"
#include "si_msgs.h"

SiState *si_state = nullptr;

CtInt32 si_diag_begin(CtStatus status, CtInt32 number) {
  return ss_diag_begin(status, number, CV_MODULE_SHADER);
}

void si_diag(CtStatus status, CtInt32 number) {
  ss_diag_begin(status, number, CV_MODULE_SHADER);
  ss_diag_post();
}

/* ---- other modules' entries --------------------------------------------- */

/* The trace entry's signature (si_fresn.cpp calls it so): the colour of
 * the ray is left black. */
static CtInt32 si_trace_black(CtColour *out, const CtPoint *, const CtVector *, CtDouble) {
  if (out) *out = {0, 0, 0};
  return 0;
}

/* The shadow entry's signature (si_shadow.cpp calls it so): without a ray
 * tracer it answers the far value, 1e20. */
static CtFloat si_shadow_far(const CtPoint *, const CtVector *, CtDouble, CtDouble, CtPoly) {
  return 1e20f;
}

static CtTransformType si_xf_identity(CtTransform) { return SI_TRANSFORM_TYPE_IDENTITY; }

void si_fetch_callbacks(void) {
  SiState *s = si_state;
  s->rt_initialise = CvCallBackGet(0x70001u);
  s->rt_terminate = CvCallBackGet(0x70002u);
  if (s->rt_initialise) {
    s->rt_trace = CvCallBackGet(0x70004u);
    s->rt_shadow = CvCallBackGet(0x70005u);
    s->rt_hit_point = CvCallBackGet(0x70006u);
    s->rt_hit_polygon = CvCallBackGet(0x70007u);
  } else {
    /* Without a ray tracer a secondary ray answers black and a shadow test
     * answers 1e20; lights are then never given ray-traced shadows. */
    s->rt_trace = (CtFunction)si_trace_black;
    s->rt_shadow = (CtFunction)si_shadow_far;
    s->rt_hit_point = nullptr;
    s->rt_hit_polygon = nullptr;
  }
  s->xf_type = (SiXfTypeFunc)CvCallBackGet(0xf000au);
  if (s->xf_type) {
    s->xf_vector = (SiXfVectorFunc)CvCallBackGet(0xf0009u);
    s->xf_inverse_point = (SiXfPointFunc)CvCallBackGet(0xf0008u);
  } else {
    s->xf_type = si_xf_identity;
    s->xf_vector = nullptr;
    s->xf_inverse_point = nullptr;
  }
  s->check_interrupt = (SiInterruptFunc)CvCallBackGet(0x1a001au);
  CtData d;
  CvDataSetNull(&d);
  s->status_word = nullptr;
  if (CvControlGet(CV_CONTROL_STATUS, &d) == 0) s->status_word = (CtNat32 *)d.value.ptr;
}

CtStatus si_poll_interrupt(void) {
  if (!si_state || !si_state->check_interrupt) return 0;
  if (si_state->check_interrupt() == 0) return 0;
  if (si_state->status_word) *si_state->status_word |= CV_STATUS_INTERRUPTED;
  return CV_STATUS_INTERRUPTED;
}

/* ---- initialise, terminate, update --------------------------------------- */

static CtStatus si_initialise(void) {
  if (si_state) return 0;
  si_state = (SiState *)mm_alloc(sizeof(SiState));
  if (!si_state) return CV_STATUS_WARNING_MEMORY;
  memset(si_state, 0, sizeof(SiState));
  SiState *s = si_state;
  s->change_counter = 1;
  s->render_mode = 3;
  s->axis_x = {1, 0, 0};
  s->axis_y = {0, 1, 0};
  s->axis_minus_y = {0, -1, 0};
  s->zero = {0, 0, 0};
  s->view.perspective = CV_TRUE;
  s->view.direction = {0, 0, 1};
  s->view.resolution[0] = s->view.resolution[1] = 1;

  CtStatus status = si_prototypes_init();
  s->shader_pool = CvFreeListCreate(CV_POOL_SHADER, sizeof(SiShader));
  if (!s->shader_pool) status |= CV_STATUS_WARNING_MEMORY;
  status |= si_materials_init();
  status |= si_globals_init();
  status |= si_material_props_init();
  si_slots_init();
  status |= si_noise_init();
  s->shadows = CV_TRUE;
  s->transparent_shadow = 0;
  s->shader_raytrace = CV_TRUE;
  status |= si_textures_init();
  s->in_frame = CV_FALSE;
  return status;
}

static CtStatus si_terminate(void) {
  SiState *s = si_state;
  if (!s) return 0;
  CtStatus status = 0;
  si_noise_term();
  si_slots_term();
  ss_handle_unroot(&s->light_list);
  s->light_list = nullptr;
  si_materials_term();
  ss_handle_disown(s->eye_list);
  ss_handle_disown(s->eye_light);
  if (s->eye_list) {
    status |= CvShaderReferenceDestroy(s->eye_list, CV_TRUE);
    s->eye_list = nullptr;
    s->eye_light = nullptr;
  } else if (s->eye_light) {
    status |= CvShaderDestroy(s->eye_light);
    s->eye_light = nullptr;
  }
  if (s->default_texture_space) CvShaderDestroy(s->default_texture_space);
  s->default_texture_space = nullptr;
  /* Instances a program did not destroy, whatever still names them (the
   * materials are gone, and the slots and light list are not read again):
   * their data may release textures, so they go first. Textures still
   * referenced by shaders are released with them; whatever is left in the
   * caches is freed here, so that a kernel opened and closed on every run
   * does not lose them. */
  si_shaders_free_live();
  si_environments_term();
  si_textures_term();
  if (s->shader_pool) CvFreeListDestroy(s->shader_pool);
  si_globals_term();
  si_prototypes_term();
  si_shader_strings_free_all();
  mm_free(s);
  si_state = nullptr;
  return status;
}

static CtStatus si_update(void) {
  if (!si_state) return 0;
  si_view_fetch();
  si_fetch_callbacks();
  /* The eye light: only once its prototype is registered, so that a kernel
   * without the light library does not post a failed creation at every
   * update. */
  if (!si_state->eye_light && si_prototype_find(CV_SHADER_CLASS_LIGHT, "eye")) {
    CtShader eye = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "eye");
    if (eye) {
      si_state->eye_light = eye;
      si_state->eye_list = CvShaderReferenceCreate(eye);
      /* Handed out by CvLightListGet while it is the active list, but
       * never the caller's to destroy. */
      ss_handle_own(eye);
      ss_handle_own(si_state->eye_list);
      if (!si_state->light_list) CvLightListSet(si_state->eye_list);
    }
  }
  return 0;
}

/* ---- controls ------------------------------------------------------------ */

static CtShaderClass si_default_control_class(CtControl id) {
  switch (id) {
    case CV_CONTROL_DEFAULT_COLOUR: return CV_SHADER_CLASS_COLOUR;
    case CV_CONTROL_DEFAULT_REFLECTANCE: return CV_SHADER_CLASS_REFLECTANCE;
    case CV_CONTROL_DEFAULT_DISPLACEMENT: return CV_SHADER_CLASS_DISPLACEMENT;
    case CV_CONTROL_DEFAULT_TRANSPARENCY: return CV_SHADER_CLASS_TRANSPARENCY;
    default: return 0;
  }
}

static CtStatus si_control_set(CtControl id, CtData *value) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!value) return CV_STATUS_WARNING_ARGUMENT;
  CtShaderClass cls = si_default_control_class(id);
  if (cls) {
    /* An unknown name posts the material's diagnostics and keeps the old
     * shader; the control itself succeeds. */
    CvMaterialSetShaderByPrototype(si_default_material(), cls, value->value.str);
    return 0;
  }
  switch (id) {
    case CV_CONTROL_SHADOWS: si_state->shadows = value->value.i32; return 0;
    case CV_CONTROL_SHADER_RAYTRACE: si_state->shader_raytrace = value->value.i32; return 0;
    case CV_CONTROL_TRANSPARENT_SHADOW: si_state->transparent_shadow = value->value.n32; return 0;
    default: return CV_STATUS_WARNING_ARGUMENT;
  }
}

static CtStatus si_control_get(CtControl id, CtData *out) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!out) return CV_STATUS_WARNING_ARGUMENT;
  CtShaderClass cls = si_default_control_class(id);
  if (cls) {
    CtShader shader = CvMaterialGetShader(si_default_material(), cls);
    CvDataSetString(out, shader ? shader->prototype->user_name : nullptr);
    return 0;
  }
  switch (id) {
    case CV_CONTROL_SHADOWS: CvDataSetBoolean(out, si_state->shadows); return 0;
    case CV_CONTROL_SHADER_RAYTRACE: CvDataSetBoolean(out, si_state->shader_raytrace); return 0;
    case CV_CONTROL_TRANSPARENT_SHADOW: CvDataSetBitfield(out, si_state->transparent_shadow); return 0;
    default: return CV_STATUS_WARNING_ARGUMENT;
  }
}

static const SsModuleEntry si_entry = {
    CV_MODULE_SHADER, "cvshader",
    si_initialise,    si_terminate,
    si_update,        nullptr, /* no purge */
    si_control_set,   si_control_get,
    nullptr,          nullptr, /* no execute, no callbacks */
    nullptr,
};

CtStatus si_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&si_entry, code, answer);
}
