/* si_material.cpp - materials: the five shader slots of a surface, the
 * default material, the cached average colour, and the module's change
 * counter that makes every material stale after any argument change.
 *
 * A material takes one reference on the shader in each slot. The
 * reflectance shader also fills the reflectance-use slot, with a second
 * reference, unless a separate reflectance-use shader is set afterwards. */
#include "core/ss_diagn.h"
#include "si_internal.h"
#include "core/ss_handle.h"
#include "si_msgs.h"
#include "interp/ss_journ.h"
#include "core/ss_flist.h"

// Answers the index into a material's slot array, or -1 for a class that has no slot there, such
// as a light. Callers test for a negative answer before they index.
static CtInt32 si_material_slot(CtShaderClass cls) {
  switch (cls) {
    case CV_SHADER_CLASS_COLOUR: return SI_MAT_COLOUR;
    case CV_SHADER_CLASS_TRANSPARENCY: return SI_MAT_TRANSPARENCY;
    case CV_SHADER_CLASS_REFLECTANCE: return SI_MAT_REFLECTANCE;
    case CV_SHADER_CLASS_REFLECTANCE_USE: return SI_MAT_REFLECTANCE_USE;
    case CV_SHADER_CLASS_DISPLACEMENT: return SI_MAT_DISPLACEMENT;
    default: return -1;
  }
}

/* A shader destroyed while a material still names it leaves the material's
 * slots (a caller destroyed what CvMaterialGetShader answered). */
static CtNat32 si_material_drop(void *holder, const void *dying) {
  CtNat32 dropped = 0;
  // Walks all the slots without stopping at the first match: a reflectance shader normally sits in
  // two of them, so the count can be 2, one for each hold taken.
  for (CtShader &s : static_cast<SiMaterial *>(holder)->slot)
    if (s == dying) {
      s = nullptr;
      dropped++;
    }
  return dropped;
}

// Only the pool is made here. The default material waits for the first si_default_material call,
// since building it creates shaders.
CtStatus si_materials_init(void) {
  ss_handle_holder(SS_KIND_MATERIAL, si_material_drop);
  si_state->material_pool = CvFreeListCreate(CV_POOL_MATERIAL, sizeof(SiMaterial));
  si_state->default_material = nullptr;
  return si_state->material_pool ? 0 : CV_STATUS_WARNING_MEMORY;
}

void si_materials_term(void) {
  // The default material goes before the pool, because CvMaterialDestroy gives its record back to
  // that pool.
  if (si_state->default_material) CvMaterialDestroy(si_state->default_material);
  si_state->default_material = nullptr;
  if (si_state->material_pool) CvFreeListDestroy(si_state->material_pool);
  si_state->material_pool = nullptr;
}

// A fresh record has empty slots, and its stamp is left for the caller to set.
static SiMaterial *si_material_new(void) {
  SiMaterial *m = (SiMaterial *)ss_flist_allocate_own(si_state->material_pool);
  if (!m) return nullptr;
  *m = SiMaterial{};
  m->transparency_on = 1;
  m->displacement_on = 1;
  m->average = {1, 1, 1};
  return m;
}

CtMaterial si_default_material(void) {
  if (!si_state) return nullptr;
  if (si_state->default_material) return si_state->default_material;
  SiMaterial *m = si_material_new();
  if (!m) return nullptr;
  // The post-increment leaves the stamp one behind: with the counter at 7 the stamp is 7 and the
  // counter 8, so the first reset evaluates the material.
  m->stamp = si_state->change_counter++;
  si_state->default_material = m;
  // These four calls fill five slots, since the reflectance call fills reflectance-use too. The
  // flags are worked out by the call that fills the last empty slot.
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_COLOUR, "plain");
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "matte");
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_TRANSPARENCY, "none");
  CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_DISPLACEMENT, "none");
  m->average = {1, 1, 1};
  return m;
}

SS_JOURNALLED(CtMaterial, CvMaterialCreate, (void)) { return CvMaterialCopy(nullptr); }

SS_JOURNALLED(CtMaterial, CvMaterialCopy, (CtMaterial source), source) {
  if (ss_handle_check(source, SS_KIND_MATERIAL, "CvMaterialCopy")) return nullptr;
  if (!si_state) return nullptr;
  // A null source means the default material, which is how CvMaterialCreate works. If that cannot
  // be made either, the new material keeps empty slots.
  if (!source) source = si_default_material();
  SiMaterial *m = si_material_new();
  if (!m) return nullptr;
  // One behind the counter, so the copy counts as stale and its first reset computes the average
  // colour, which is not taken from the source.
  m->stamp = si_state->change_counter - 1;
  if (source) {
    m->transparency_on = source->transparency_on;
    m->displacement_on = source->displacement_on;
    m->uses_parameterisation = source->uses_parameterisation;
    m->needs_raytrace = source->needs_raytrace;
    const int copied[] = {SI_MAT_COLOUR, SI_MAT_TRANSPARENCY, SI_MAT_DISPLACEMENT};
    for (int k : copied)
      if (source->slot[k]) {
        m->slot[k] = CvShaderCopy(source->slot[k]);
        ss_handle_hold_by(m, m->slot[k]);
      }
    if (source->slot[SI_MAT_REFLECTANCE]) {
      // One copy serves both reflectance slots. CvShaderCopy's reference covers the first and the
      // added one the second, with a hold for each, so that CvMaterialDestroy can release slot by
      // slot.
      CtShader r = CvShaderCopy(source->slot[SI_MAT_REFLECTANCE]);
      if (r) {
        m->slot[SI_MAT_REFLECTANCE] = r;
        m->slot[SI_MAT_REFLECTANCE_USE] = r;
        si_shader_reference_add(r);
        ss_handle_hold_by(m, r);
        ss_handle_hold_by(m, r);
      }
    }
  }
  m->average = {1, 1, 1};
  return m;
}

CtStatus CvMaterialDestroy(CtMaterial m) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!m) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_MAT_DESTROY_NULL);
    ss_diag_arg_pointer(nullptr);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  if (CtStatus s = ss_handle_may_destroy(m, SS_KIND_MATERIAL, "CvMaterialDestroy")) return s;
  // Cleared before the record returns to the pool, so that the state does not keep a pointer to a
  // dead material.
  if (si_state->survives_material == m) si_state->survives_material = nullptr;
  CtStatus status = 0;
  // Gives up one hold and one reference per filled slot; a shader in both reflectance slots is
  // therefore released twice, matching how it was taken.
  for (CtShader &s : m->slot)
    if (s) {
      ss_handle_release_by(m, s);
      status |= CvShaderDestroy(s);
      s = nullptr;
    }
  if (m == si_state->default_material) si_state->default_material = nullptr;
  ss_flist_deallocate_own(si_state->material_pool, m);
  return status;
}

// Swaps one slot's shader, moving both the reference and the hold. The early return matters:
// releasing a shader that is being put back could destroy it before it is referenced again.
static void si_material_put(SiMaterial *m, int k, CtShader shader) {
  if (m->slot[k] == shader) return;
  if (m->slot[k]) {
    ss_handle_release_by(m, m->slot[k]);
    CvShaderDestroy(m->slot[k]);
  }
  si_shader_reference_add(shader);
  m->slot[k] = shader;
  ss_handle_hold_by(m, shader);
}

/* A material a primitive holds is one a frame may draw with: its shaders
 * are not replaced from inside a frame (485). */
static CtStatus si_material_frame_guard(CtMaterial m, CtString who) {
  // All three conditions must hold for a refusal, so a material that nothing holds can still be
  // changed during a frame.
  return m && ss_frame_running() && ss_handle_held(m) ? ss_frame_refuse(who) : CV_STATUS_OK;
}

SS_JOURNALLED(CtStatus, CvMaterialSetShader, (CtMaterial m, CtShader shader), m, shader) {
  if (ss_handle_check(m, SS_KIND_MATERIAL, "CvMaterialSetShader") ||
      ss_handle_check(shader, SS_KIND_SHADER, "CvMaterialSetShader"))
    return CV_STATUS_WARNING_ARGUMENT;
  if (CtStatus s = si_material_frame_guard(m, "CvMaterialSetShader")) return s;
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!m) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_MAT_SET_NULL);
    ss_diag_arg_pointer(nullptr);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // A null shader takes the same refusal as a class without a slot.
  CtInt32 k = shader ? si_material_slot(shader->cls) : -1;
  if (k < 0) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_MAT_SET_SHADER);
    ss_diag_arg_pointer(shader);
    ss_diag_arg_pointer(m);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // Setting the same shader again leaves the counter alone, so no material goes stale. For a
  // reflectance shader it also leaves a separately set reflectance-use shader in place.
  if (m->slot[k] == shader) return 0;
  si_material_put(m, k, shader);
  if (k == SI_MAT_REFLECTANCE) si_material_put(m, SI_MAT_REFLECTANCE_USE, shader);
  si_state->change_counter++;
  // The flags are the union over all five prototypes and are recomputed only when no slot is
  // empty; until then they keep their earlier values.
  bool full = true;
  for (CtShader s : m->slot) full = full && s;
  if (full) {
    m->uses_parameterisation = 0;
    m->needs_raytrace = 0;
    for (CtShader s : m->slot) {
      m->uses_parameterisation |= s->prototype->uses_parameterisation;
      m->needs_raytrace |= s->prototype->needs_raytrace;
    }
  }
  return 0;
}

SS_JOURNALLED(CtStatus, CvMaterialSetShaderByPrototype,
              (CtMaterial m, CtShaderClass cls, CtString user_name), m, cls, user_name) {
  if (CtStatus s = ss_handle_check(m, SS_KIND_MATERIAL, "CvMaterialSetShaderByPrototype")) return s;
  // Checked before the shader is created, so a refused call has nothing to undo.
  if (CtStatus s = si_material_frame_guard(m, "CvMaterialSetShaderByPrototype")) return s;
  CtShader shader = CvShaderCreate(cls, user_name);
  if (!shader) return CV_STATUS_WARNING_ARGUMENT;
  CtStatus status = CvMaterialSetShader(m, shader);
  /* The material holds the only reference; on failure this destroys it. */
  CvShaderDestroy(shader);
  return status;
}

CtShader CvMaterialGetShader(CtMaterial m, CtShaderClass cls) {
  /* Unchecked: the renderers ask for every span. */
  if (!si_state) return nullptr;
  if (!m) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_MAT_GET_NULL);
    ss_diag_arg_pointer(nullptr);
    ss_diag_post();
    return nullptr;
  }
  CtInt32 k = si_material_slot(cls);
  if (k < 0) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_MAT_GET_CLASS);
    ss_diag_arg_nat(cls);
    ss_diag_post();
    return nullptr;
  }
  // The answer is borrowed: no reference is added for the caller, and an unfilled slot gives null.
  return m->slot[k];
}

CtStatus CvMaterialReset(CtMaterial m) {
  if (CtStatus s = ss_handle_check(m, SS_KIND_MATERIAL, "CvMaterialReset")) return s;
  return si_material_reset(m);
}

CtStatus si_material_reset(CtMaterial m) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!m) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_MAT_RESET_NULL);
    ss_diag_arg_pointer(nullptr);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  CtStatus status = 0;
  // The stamp records the counter value of the last evaluation. A copy made at counter 12 has
  // stamp 11, is evaluated once and gets 12; further resets skip this block until a change makes
  // the counter 13.
  if (m->stamp != si_state->change_counter) {
    const int order[] = {SI_MAT_COLOUR, SI_MAT_REFLECTANCE, SI_MAT_REFLECTANCE_USE,
                         SI_MAT_TRANSPARENCY, SI_MAT_DISPLACEMENT};
    for (int k : order)
      if (m->slot[k]) status |= CvShaderReset(m->slot[k]);
    // The colour shader runs on a pushed globals record, so that the point being shaded is not
    // disturbed.
    CtStatus pushed = si_globals_push();
    status |= pushed;
    CtShaderGlobals g = si_state->globals;
    // The pointers are turned to the record's own storage before it is filled, so the made-up
    // point (origin, normal along +z, black) does not overwrite data they referred to.
    g->P = &g->P_storage;
    g->Pw = &g->P_storage;
    g->N = &g->N_storage;
    g->Ci = &g->Ci_storage;
    g->P_storage = {0, 0, 0};
    g->N_storage = {0, 0, 1};
    g->Ci_storage = {0, 0, 0};
    status |= si_shader_evaluate(m->slot[SI_MAT_COLOUR]);
    // The average is the colour shader's result at that single point, not a mean over a surface.
    // It must be read before the pop brings back the earlier globals.
    m->average = g->Co;
    if (pushed == 0) status |= si_globals_pop();
    m->stamp = si_state->change_counter;
  }
  // Outside the stamp test, because a material that is up to date may still be the first in a
  // frame to need the ray tracer. Clearing the pending flag keeps later materials from starting it
  // again; si_lights_begin_frame sets it anew.
  if (m->needs_raytrace && si_state->raytrace_pending && si_state->rt_initialise) {
    status |= ((CtStatus(*)(void))si_state->rt_initialise)();
    si_state->raytrace_pending = CV_FALSE;
  }
  return status;
}

CtStatus CvMaterialGetAverageColour(CtMaterial m, CtColour *out) {
  if (CtStatus s = ss_handle_check(m, SS_KIND_MATERIAL, "CvMaterialGetAverageColour")) {
    if (out) *out = {0, 0, 0};
    return s;
  }
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!m) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_MAT_AVERAGE_NULL);
    ss_diag_arg_pointer(nullptr);
    ss_diag_post();
    if (out) *out = {0, 0, 0};
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // The reset brings a stale average up to date first. The colour is handed out even when the
  // reset reports a failure, so the status must be looked at too.
  CtStatus status = CvMaterialReset(m);
  if (out) *out = m->average;
  return status;
}

SS_JOURNALLED(CtStatus, CvMaterialSetColour, (CtMaterial m, CtColour colour), m, colour) {
  if (CtStatus s = ss_handle_check(m, SS_KIND_MATERIAL, "CvMaterialSetColour")) return s;
  if (!si_state || !m) return CV_STATUS_WARNING_ARGUMENT;
  // The slot keeps its shader; the colour goes to that instance, which another material may also
  // hold if CvMaterialSetShader gave it to both.
  return CvShaderSetColour(m->slot[SI_MAT_COLOUR], colour);
}
