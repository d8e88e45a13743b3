/* si_light.cpp - the active light list and the frame bracket of the
 * lights.
 *
 * CvLightListSet threads the list's lights into one evaluation chain
 * through the shaders' next links: ambient lights go to the front (so
 * they end up in reverse list order), the others keep list order after
 * them. That lets begin-frame sum the ambient lights by walking the head
 * of the chain and hand the illumination step a chain that starts at the
 * first light it must evaluate. One shader therefore cannot be in two
 * chains at once, nor twice in one: a light that a list holds more than
 * once is chained at its first place only. */
#include "si_internal.h"
#include "si_light.h"
#include "st_light.h"
#include "interp/ss_journ.h"
#include "core/ss_diagn.h"
#include "core/ss_handle.h"
#include "si_msgs.h"

#define SI_CONTROL_RAYTRACE_LEVEL 0x70003u

StLightData *st_light_data(CtShader shader) {
  return shader ? static_cast<StLightData *>(shader->data) : nullptr;
}

/* The light record of a list item, or null for anything else (another
 * class's record is not a light record). */
static StLightData *si_listed_light(CtGref node) {
  CtShader shader = static_cast<CtShader>(node->item);
  return shader && shader->prototype->cls == CV_SHADER_CLASS_LIGHT ? st_light_data(shader)
                                                                   : nullptr;
}

/* Marks the next link of a listed light not yet chained. */
/* Holder rule: the kernel's own. */
static SiShader si_unchained;

/* Threads the lights of list into the evaluation chain; a light listed
 * twice is posted when `quiet` is false. */
static CtStatus si_light_chain(SiState *st, CtSref list, bool quiet) {
  CtShader head = nullptr;
  CtShader last_ambient = nullptr; /* chain: ambient lights, then the others */
  CtShader last = nullptr;
  CtNat32 count = 0;
  CtStatus status = 0;
  if (list) {
    /* The ring is held by its tail; list order starts at the tail's next. */
    for (CtGref node = list->next;; node = node->next) {
      if (si_listed_light(node)) static_cast<CtShader>(node->item)->next = &si_unchained;
      if (node == list) break;
    }
    CtGref node = list->next;
    for (;;) {
      CtShader shader = static_cast<CtShader>(node->item);
      StLightData *light = si_listed_light(node);
      if (light && shader->next != &si_unchained) {
        /* Already chained: a second link would close the chain on itself. */
        status = CV_STATUS_WARNING_ARGUMENT;
        if (!quiet) {
          si_diag_begin(status, SI_MSG_LIGHT_LISTED_TWICE);
          ss_diag_arg_pointer(shader);
          ss_diag_post();
        }
        light = nullptr;
      }
      if (light) {
        if (light->kind == ST_LIGHT_AMBIENT) {
          shader->next = head;
          head = shader;
          if (!last_ambient) last_ambient = shader;
          if (!last) last = shader;
        } else {
          shader->next = nullptr;
          if (last) last->next = shader;
          else head = shader;
          last = shader;
        }
        count++;
      }
      if (node == list) break;
      node = node->next;
    }
  }
  st->light_count = count;
  st->first_light = head;
  st->survives_material = nullptr;
  CtShaderGlobals g = st->globals;
  if (g) g->first_light = (decltype(g->first_light))(void *)st_light_data(head);
  return status;
}

SS_JOURNALLED(CtStatus, CvLightListSet, (CtSref list), list) {
  SiState *st = si_state;
  if (!st) return CV_STATUS_NOT_STARTED;
  if (ss_frame_running()) return ss_frame_refuse("CvLightListSet");
  if (CtStatus s = ss_ring_check(list, SS_KIND_SHADER, "CvLightListSet")) return s;
  ss_handle_root(&st->light_list);
  st->light_list = list;
  return si_light_chain(st, list, false);
}

CtSref CvLightListGet(void) { return si_state ? si_state->light_list : nullptr; }

typedef CtStatus (*SiRtEntryFunc)(void);

static CtStatus si_rt_call(CtFunction fn) {
  return fn ? reinterpret_cast<SiRtEntryFunc>(fn)() : 0;
}

static CtShaderDataFunc si_bound_function(CtShader shader, CtInt32 mode) {
  if (mode == 2) return reinterpret_cast<CtShaderDataFunc>(shader->prototype->slot[2]);
  if (mode == 3) return reinterpret_cast<CtShaderDataFunc>(shader->prototype->slot[3]);
  return nullptr;
}

CtStatus si_lights_begin_frame(CtInt32 mode) {
  SiState *st = si_state;
  if (!st) return CV_STATUS_NOT_STARTED;
  CtShaderGlobals g = st->globals;
  CtStatus status = 0;

  si_shade_set_render_mode(mode);
  /* The chain is threaded afresh from the list: a light destroyed since
   * the list was set is named by no node any more, and a list whose node
   * was destroyed is no longer the active one. A list a caller broke since
   * is refused. */
  if (ss_ring_check(st->light_list, SS_KIND_SHADER, "lights at frame start"))
    return CV_STATUS_WARNING_ARGUMENT;
  si_light_chain(st, st->light_list, true);
  status |= si_rt_call(st->rt_terminate);
  st->raytrace_pending = st->shader_raytrace && st->rt_initialise != nullptr;
  st->transparent_shadow_limit = 16;
  CtData level;
  if (st->rt_initialise && CvControlGet(SI_CONTROL_RAYTRACE_LEVEL, &level) == 0)
    st->transparent_shadow_limit = level.value.n32;

  /* Sum the ambient lights at the head of the chain. */
  CtColour ambient = {0.0f, 0.0f, 0.0f};
  CtShader shader = st->first_light;
  while (shader) {
    CvShaderReset(shader);
    StLightData *light = st_light_data(shader);
    if (light->kind != ST_LIGHT_AMBIENT) break;
    ambient.red += light->Cl.red;
    ambient.green += light->Cl.green;
    ambient.blue += light->Cl.blue;
    shader = shader->next;
  }
  g->ambient = ambient;

  /* The lights evaluated per point, linked through their data. */
  g->first_light = (decltype(g->first_light))(void *)st_light_data(shader);
  StLightData *previous = nullptr;
  for (; shader; shader = shader->next) {
    CvShaderReset(shader); /* a no-op for the one reset above */
    StLightData *light = st_light_data(shader);
    if (st->shader_raytrace && st->rt_initialise && light->shadows &&
        light->shadow_resolution == 0) {
      light->active_shadow =
          (st->transparent_shadow & 0x1) ? si_shadow_ray_transparent : si_shadow_ray_opaque;
      status |= si_rt_call(st->rt_initialise);
    } else {
      light->active_shadow = light->own_shadow;
    }
    if (previous) previous->next = light;
    previous = light;
  }
  if (previous) previous->next = nullptr;

  /* Background and foreground. */
  if (st->background) CvShaderReset(st->background);
  if (st->foreground) {
    CvShaderReset(st->foreground);
    g->foreground = st->foreground;
    g->bound[CV_BOUND_FOREGROUND] = si_bound_function(st->foreground, mode);
    g->bound_data[CV_BOUND_FOREGROUND] = st->foreground->data;
  }

  /* The eye, from the current view when the view module runs (without it
   * the defaults stay: from the origin along +z). */
  if (si_shade_begin_view() == 0 && st->view_refs.to) {
    const SiViewRefs *r = &st->view_refs;
    g->I.x = r->to[0] - r->from[0];
    g->I.y = r->to[1] - r->from[1];
    g->I.z = r->to[2] - r->from[2];
  } else {
    g->I = st->view.direction;
  }
  const SiViewInfo *view = &st->view;
  g->E = view->eye;
  g->unitI = view->direction;
  g->To.red = g->To.green = g->To.blue = 0.0f;
  g->alpha = 1.0f;

  st->in_frame = CV_TRUE;
  return status;
}

CtStatus si_lights_end_frame(void) {
  SiState *st = si_state;
  if (!st) return CV_STATUS_NOT_STARTED;
  st->in_frame = CV_FALSE;
  si_rt_call(st->rt_terminate);
  return 0;
}
