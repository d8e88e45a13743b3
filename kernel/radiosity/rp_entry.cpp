/* rp_entry.cpp - the radiosity module "cvradios" (id 6): entry query,
 * start and stop, controls and their quality presets, executes and the
 * reset protocol every unit of the solver follows. */
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_modules.h"
#include "core/ss_diagn.h"
#include "core/ss_query.h"
#include "rp_internal.h"
#include "rp_msgs.h"

// Runs the solver around one heap block, rp_state, which initialise creates, terminate frees and
// the functions here reach through the global. Controls store settings in it; the work starts in
// rp_execute, which builds scene, elements and initial mesh while stage is RP_STAGE_NONE and
// reuses them on later calls. rp_reset passes a keyword to the units and sets the stage that
// decides what the next execute rebuilds. A preset takes effect in two parts: its settings at
// once, its patch, source and element counts only when there are elements to multiply.
RpState *rp_state = nullptr;

namespace {

/* One row of the quality presets. */
struct RpLevel {
  CtBoolean shadows;
  CtNat32 ff_accuracy, min_samples, max_samples;
  CtFloat mesh_accuracy, mesh_cutoff, min_area, converge;
  CtFloat patch_factor, source_factor, element_factor;
};

// The index is the quality level, so the array must keep ten rows for the tests against 9 in
// rp_apply_quality and control_set. Level 0 is the one without shadows, and element_factor is 0 up
// to level 4, which asks for no initial elements beyond the patches.
const RpLevel kLevels[10] = {
    {CV_FALSE, 0, 1, 1, 0, 0, 0.05f, 0, 2.0f, 1.0f, 0},
    {CV_TRUE, 0, 1, 1, 20, 0, 0.025f, 10, 2.5f, 1.0f, 0},
    {CV_TRUE, 1, 1, 1, 30, 0, 0.01f, 20, 3.0f, 1.0f, 0},
    {CV_TRUE, 1, 1, 3, 40, 0, 0.005f, 30, 3.5f, 1.5f, 0},
    {CV_TRUE, 1, 1, 3, 40, 0, 0.0025f, 40, 4.0f, 2.0f, 0},
    {CV_TRUE, 1, 3, 6, 60, 0, 0.001f, 50, 5.0f, 2.5f, 1.2f},
    {CV_TRUE, 2, 3, 6, 60, 0, 0.0005f, 60, 6.0f, 3.0f, 1.4f},
    {CV_TRUE, 2, 3, 9, 80, 0, 0.0001f, 70, 7.0f, 3.5f, 1.6f},
    {CV_TRUE, 2, 3, 15, 80, 0, 0.00005f, 80, 8.0f, 4.0f, 1.8f},
    {CV_TRUE, 2, 3, 15, 90, 0, 0.00001f, 90, 9.0f, 5.0f, 2.0f},
};

void fetch_services(void) {
  rp_state->status_word = ss_status_word(&rp_state->status_stand_in);
  rp_state->interrupt_check = (RpInterruptCheck)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
}

/* The alias names reach the settings of their first names. */
CtControl canonical(CtControl id) {
  switch (id) {
  case CV_CONTROL_RADIOS_ITERATIONS: return CV_CONTROL_RAD_ITERATIONS;
  case CV_CONTROL_RADIOS_SHADOWS: return CV_CONTROL_RAD_SHADOWS;
  case CV_CONTROL_RADIOS_QUALITY: return CV_CONTROL_RAD_QUALITY;
  case CV_CONTROL_RADIOS_VIEW_DEPEND: return CV_CONTROL_RAD_VIEW_DEPENDENCE;
  case CV_CONTROL_RADIOS_AMBIENT: return CV_CONTROL_RAD_AMBIENT;
  case CV_CONTROL_RADIOS_STEPS_DONE: return CV_CONTROL_RAD_STEP_COMPLETED;
  default: return id;
  }
}

// Repeats build_solution's formula for a cutoff changed after the mesh was built, from the unshot
// power and areas kept then. The factor is a three-hundredth: 600 unshot, a mesh_cutoff of 5 and a
// total area of 20 give 600 x 5 / 300 / 20 = 0.5. While receiver_area is 0, as before the first
// build, nothing is done.
void recompute_cutoff(void) {
  RpState *s = rp_state;
  if (s->receiver_area > 0)
    s->radiance_cutoff =
        s->initial_unshot * s->mesh_cutoff * 0.003333333333f / (s->light_area + s->receiver_area);
}

CtStatus control_set(CtControl id, CtData *value) {
  RpState *s = rp_state;
  if (!s || !value) return CV_STATUS_FAILED;
  const CtNat32 n = value->value.n32;
  const CtFloat f = value->value.f32;
  switch (canonical(id)) {
  case CV_CONTROL_RAD_ITERATIONS: s->iterations = n; return 0;
  case CV_CONTROL_RAD_SHADOWS: s->shadows = (CtBoolean)n; return 0;
  case CV_CONTROL_RAD_QUALITY:
    /* A level out of range keeps the current one. */
    if (n > 9) {
      // Called only for its diagnostic: with n above 9 rp_apply_quality posts the range message
      // and returns before it touches any setting.
      rp_apply_quality(n, CV_FALSE);
      return CV_STATUS_WARNING_ARGUMENT;
    }
    s->quality = n;
    // Replaces sample, mesh and convergence settings made one by one earlier; once elements exist
    // it also overwrites the counts. A caller who wants values of their own sets them after the
    // quality.
    rp_apply_quality(n, CV_FALSE);
    return 0;
  case CV_CONTROL_RAD_PATCH_DEPTH: s->patch_depth = (CtInt32)n; return 0;
  case CV_CONTROL_RAD_START_DEPTH: s->start_depth = (CtInt32)n; return 0;
  case CV_CONTROL_RAD_SOURCE_DEPTH: s->source_depth = (CtInt32)n; return 0;
  case CV_CONTROL_RAD_ELEMENT_DEPTH: s->element_depth = (CtInt32)n; return 0;
  case CV_CONTROL_RAD_VIEW_DEPENDENCE: s->view_dependence = (CtBoolean)n; return 0;
  case CV_CONTROL_RAD_AMBIENT: s->ambient_on = (CtBoolean)n; return 0;
  case CV_CONTROL_RADIOS_NUM_SOURCES:
    // An explicit count beats a depth: -1 makes rp_depth_counts skip its derivation, and the flag
    // makes the preset applied in rp_mesh_initial keep the number. The next two cases work alike.
    s->num_sources = n, s->source_depth = -1, s->level_flags |= RP_LEVEL_SOURCES;
    return 0;
  case CV_CONTROL_RADIOS_NUM_PATCHES:
    s->num_patches = n, s->patch_depth = -1, s->level_flags |= RP_LEVEL_PATCHES;
    return 0;
  case CV_CONTROL_RADIOS_INIT_ELEMENTS:
    s->init_elements = n, s->start_depth = -1, s->level_flags |= RP_LEVEL_ELEMENTS;
    return 0;
  case CV_CONTROL_RADIOS_MESH_CUTOFF:
    s->mesh_cutoff = f;
    recompute_cutoff();
    return 0;
  case CV_CONTROL_RADIOS_MESH_ACCURACY: s->mesh_accuracy = f; return 0;
  case CV_CONTROL_RADIOS_FF_ACCURACY: s->ff_accuracy = n; return 0;
  case CV_CONTROL_RADIOS_MIN_SAMPLES: s->min_samples = (CtNat8)n; return 0;
  case CV_CONTROL_RADIOS_MAX_SAMPLES: s->max_samples = (CtNat8)n; return 0;
  case CV_CONTROL_RADIOS_MIN_AREA: s->min_area = f; return 0;
  // No level flag here, as the presets hold no maximum; clearing the depth is enough to keep
  // rp_depth_counts from replacing n.
  case CV_CONTROL_RADIOS_MAX_ELEMENTS: s->max_elements = n, s->element_depth = -1; return 0;
  case CV_CONTROL_RADIOS_CONVERGE: s->converge = f; return 0;
  case CV_CONTROL_RADIOS_REFINE_EVERY: s->refine_every = n; return 0;
  case CV_CONTROL_RAD_DEBUG: s->debug = (CtBoolean)n; return 0;
  case CV_CONTROL_RADIOS_ELEMENT_BUDGET:
    if (!n) return CV_STATUS_ERROR_ARGUMENT; /* no mesh could be built */
    s->element_budget = n;
    return 0;
  default: return CV_STATUS_FAILED;
  }
}

CtStatus control_get(CtControl id, CtData *out) {
  const RpState *s = rp_state;
  if (!s || !out) return CV_STATUS_FAILED;
  switch (canonical(id)) {
  case CV_CONTROL_RAD_ITERATIONS: CvDataSetNat32(out, s->iterations); return 0;
  case CV_CONTROL_RAD_SHADOWS: CvDataSetBoolean(out, s->shadows); return 0;
  case CV_CONTROL_RAD_QUALITY: CvDataSetNat32(out, s->quality); return 0;
  // An unset depth of -1 comes out as 4294967295, which control_set casts back to -1.
  case CV_CONTROL_RAD_PATCH_DEPTH: CvDataSetNat32(out, (CtNat32)s->patch_depth); return 0;
  case CV_CONTROL_RAD_START_DEPTH: CvDataSetNat32(out, (CtNat32)s->start_depth); return 0;
  case CV_CONTROL_RAD_SOURCE_DEPTH: CvDataSetNat32(out, (CtNat32)s->source_depth); return 0;
  case CV_CONTROL_RAD_ELEMENT_DEPTH: CvDataSetNat32(out, (CtNat32)s->element_depth); return 0;
  case CV_CONTROL_RAD_VIEW_DEPENDENCE: CvDataSetBoolean(out, s->view_dependence); return 0;
  case CV_CONTROL_RAD_AMBIENT: CvDataSetBoolean(out, s->ambient_on); return 0;
  case CV_CONTROL_RAD_STEP_COMPLETED: CvDataSetNat32(out, s->steps_completed); return 0;
  case CV_CONTROL_RADIOS_NUM_SOURCES: CvDataSetNat32(out, s->num_sources); return 0;
  case CV_CONTROL_RADIOS_NUM_PATCHES: CvDataSetNat32(out, s->num_patches); return 0;
  case CV_CONTROL_RADIOS_INIT_ELEMENTS: CvDataSetNat32(out, s->init_elements); return 0;
  case CV_CONTROL_RADIOS_MESH_CUTOFF: CvDataSetFloat(out, s->mesh_cutoff); return 0;
  case CV_CONTROL_RADIOS_MESH_ACCURACY: CvDataSetFloat(out, s->mesh_accuracy); return 0;
  case CV_CONTROL_RADIOS_FF_ACCURACY: CvDataSetEnum(out, s->ff_accuracy); return 0;
  case CV_CONTROL_RADIOS_MIN_SAMPLES: CvDataSetNat32(out, s->min_samples); return 0;
  case CV_CONTROL_RADIOS_MAX_SAMPLES: CvDataSetNat32(out, s->max_samples); return 0;
  case CV_CONTROL_RADIOS_MIN_AREA: CvDataSetFloat(out, s->min_area); return 0;
  case CV_CONTROL_RADIOS_MAX_ELEMENTS: CvDataSetNat32(out, s->max_elements); return 0;
  case CV_CONTROL_RADIOS_CONVERGE: CvDataSetFloat(out, s->converge); return 0;
  case CV_CONTROL_RADIOS_REFINE_EVERY: CvDataSetNat32(out, s->refine_every); return 0;
  case CV_CONTROL_RAD_DEBUG: CvDataSetBoolean(out, s->debug); return 0;
  case CV_CONTROL_RADIOS_ELEMENT_BUDGET: CvDataSetNat32(out, s->element_budget); return 0;
  default: return CV_STATUS_FAILED;
  }
}

void post_double(CtStatus status, CtInt32 number, CtDouble value) {
  ss_diag_begin(status, number, CV_MODULE_RADIOSITY);
  ss_diag_arg_double(value);
  ss_diag_post();
}

/* Stage 0 of an execute: scene, elements, counts and the initial mesh. */
CtStatus build_solution(void) {
  RpState *s = rp_state;
  CtStatus status = rp_build_scene();
  if (status) return status;
  s->stage = RP_STAGE_BUILT;
  rp_scene_bounds();
  status = rp_build_elements();
  if (status) return status;
  // Must follow the elements, whose summed areas it divides, and precede rp_mesh_initial, which
  // splits toward its counts.
  rp_depth_counts();
  if (s->min_area < 0.0f) { /* minus zero passes */
    post_double(CV_SEVERITY_ERROR, RP_MSG_MIN_AREA_RANGE, s->min_area);
    s->min_area = 0;
  } else if (s->min_area > 100.0f) {
    post_double(CV_SEVERITY_ERROR, RP_MSG_MIN_AREA_RANGE, s->min_area);
    s->min_area = 100.0f;
  }
  const CtFloat total = s->light_area + s->receiver_area;
  // min_area is a percentage of the whole area: a total of 200 and a min_area of 0.01 give 0.02.
  s->min_element_area = total * s->min_area * 0.01f;
  const CtNat32 most = s->count.elements > s->num_patches ? s->count.elements : s->num_patches;
  // The floor is held to the average area at the larger of the two counts. With a total of 200,
  // min_area 5 and 100 elements, the floor of 10 drops to 2.
  if (most > 0 && s->min_element_area > total / (CtFloat)most) {
    s->min_element_area = total / (CtFloat)most;
    ss_diag_begin(CV_SEVERITY_ERROR, RP_MSG_MIN_AREA_REDUCED, CV_MODULE_RADIOSITY);
    ss_diag_post();
  }
  status = rp_mesh_initial();
  if (status) return status;
  if (s->mesh_cutoff < 0) {
    post_double(CV_SEVERITY_ERROR, RP_MSG_MESH_CUTOFF, s->mesh_cutoff);
    s->mesh_cutoff = 0;
  }
  // Taken after the mesh, since the patches that hold unshot power are made there. It is kept as
  // the starting value from which recompute_cutoff works.
  s->initial_unshot = rp_total_unshot();
  s->primary_unshot = 0;
  s->radiance_cutoff = total > 0 ? s->initial_unshot * s->mesh_cutoff * 0.003333333333f / total : 0;
  if (s->primaries) rp_rewind_sources();
  return 0;
}

CtStatus rp_execute(CtExecute code) {
  RpState *s = rp_state;
  CtStatus status = rp_check_scene();
  if (status) return status;
  s->interrupted = CV_FALSE;
  s->over_budget = CV_FALSE;
  s->work_since_poll = 0;
  CtNat32 count = 0;
  // The wanted minimum is matched to a pattern: its row goes to sample_row and min_samples becomes
  // its point count, which control_get then reports. Both calls must come before min_samples is
  // overwritten, so that they choose from the same wish.
  rp_pattern_choose((CtFloat)s->min_samples, &count);
  s->sample_row = (CtNat8)rp_pattern_choose((CtFloat)s->min_samples, nullptr);
  s->min_samples = (CtNat8)count;
  if (s->view_dependence) rp_view_setup();
  if (s->stage == RP_STAGE_NONE) {
    status = build_solution();
    /* Rays from the eye started the ray tracer on the caller's scene. */
    if (s->view_dependence) CvRayTraceTerminate();
    // Tested after the ray tracer was stopped, so that a failed build does not leave it running.
    if (status) return status;
    if (s->interrupted) return CV_STATUS_INTERRUPTED; /* the mesh stays as far as it came */
  } else if (s->stage == RP_STAGE_ZEROED) {
    s->stage = RP_STAGE_BUILT;
    s->primary_unshot = 0; /* the lights are shot again */
    if (s->primaries) rp_rewind_sources();
  }
  if (code != CV_EXECUTE_RAD_TRIANGULATE) {
    rp_visibility_setup();
    status = rp_iterate(code);
    rp_visibility_teardown();
  }
  return status ? status : s->over_budget ? CV_STATUS_WARNING_FAILED : 0;
}

CtStatus execute(CtExecute id) {
  RpState *s = rp_state;
  if (!s) return CV_STATUS_ERROR_NOT_INITIALISED;
  *s->status_word = 0;
  switch (id) {
  case CV_EXECUTE_RAD_SIMULATE_ITERATE:
  case CV_EXECUTE_RAD_SIMULATE_PRIMARY:
  case CV_EXECUTE_RAD_TRIANGULATE:
  case CV_EXECUTE_RADIOS_CONVERGE: return rp_execute(id);
  case CV_EXECUTE_RAD_RESET_ALL: return rp_reset("all");
  case CV_EXECUTE_RAD_RESET_RADIANCE: return rp_reset("radiosity");
  case CV_EXECUTE_RAD_RESET_MODULE: return rp_reset("module");
  default: return CV_STATUS_WARNING_ARGUMENT;
  }
}

CtStatus terminate(void);

// A second call fails without touching the running state. The block is zeroed and published before
// the units start, because fetch_services and the units reach it through rp_state.
CtStatus initialise(void) {
  if (rp_state) return CV_STATUS_FAILED;
  auto *s = static_cast<RpState *>(mm_alloc(sizeof(RpState)));
  if (!s) return CV_STATUS_FAILED_MEMORY;
  std::memset(s, 0, sizeof *s);
  rp_state = s;
  fetch_services();
  CtStatus status = rp_scene_initialise();
  if (!status) status = rp_sources_initialise();
  if (!status) status = rp_props_register();
  if (status) {
    terminate();
    return status;
  }
  s->iterations = 10;
  s->refine_every = 1;
  s->element_budget = CV_RADIOS_ELEMENT_BUDGET_DEFAULT;
  s->poll_every = RP_POLL_WORK;
  s->shadows = CV_TRUE;
  // Zero is a real depth, so unset ones need -1 rather than the zeroed memory.
  s->patch_depth = s->source_depth = s->start_depth = s->element_depth = -1;
  s->quality = 2;
  s->level_flags = 0;
  // No elements exist yet, so this sets the accuracy values and leaves the counts to
  // rp_mesh_initial.
  rp_apply_quality(2, CV_FALSE);
  return 0;
}

// Undoes initialise, also after a failed start. The block is freed last, since the units' resets
// still read rp_state; setting that to null lets initialise run again.
CtStatus terminate(void) {
  RpState *s = rp_state;
  if (!s) return CV_STATUS_FAILED;
  if (s->entity_pool) {
    rp_scene_reset("all");
    rp_mesh_reset("all");
    rp_sources_reset("all");
  }
  rp_solution_destroy();
  rp_props_unregister();
  rp_sources_terminate();
  rp_scene_terminate();
  mm_free(s->selected);
  mm_free(s->selected_weight);
  mm_free(s);
  rp_state = nullptr;
  return 0;
}

CtStatus update(void) {
  if (rp_state) fetch_services();
  return 0;
}

const SsModuleEntry rp_entry = {
    CV_MODULE_RADIOSITY, "cvradios",  initialise, terminate, update,  nullptr,
    control_set,         control_get, execute,    nullptr,   nullptr,
};

/* Whether a list node belongs to the solution or an earlier one. */
bool rp_is_solution_node(CtPref node) {
  // Both lists are walked as closed rings: the loop ends only on a match or on coming back to its
  // start.
  for (CtPref list : {rp_state->solution, rp_state->retired}) {
    if (!list) continue;
    CtPref r = list;
    do {
      if (r == node) return true;
      r = r->next;
    } while (r != list);
  }
  return false;
}

} // namespace

void rp_memory_failed(void) {
  if (rp_state) rp_state->out_of_memory = CV_TRUE;
}

// Applies level q. With elements present it first derives the counts: for 100 elements, 20 of them
// lights, level 5 gives 80 x 5 = 400 patches, 20 x 2.5 = 50 sources and 80 x 1.2 x 5 = 480 initial
// elements. In that case keep_counts fills in only the counts not yet flagged as set and leaves
// the other settings alone; without it counts and settings are both replaced.
void rp_apply_quality(CtNat32 q, CtBoolean keep_counts) {
  RpState *s = rp_state;
  if (q > 9) {
    ss_diag_begin(CV_SEVERITY_ERROR, RP_MSG_QUALITY_RANGE, CV_MODULE_RADIOSITY);
    ss_diag_arg_int((CtInt32)q);
    ss_diag_arg_int(0);
    ss_diag_arg_int(9);
    ss_diag_post();
    return;
  }
  const RpLevel &l = kLevels[q];
  const CtNat32 e = s->count.elements;
  if (e) {
    const CtNat32 light = s->count.light_elements, receivers = e - light;
    const CtNat32 patches = (CtNat32)((CtFloat)receivers * l.patch_factor);
    const CtNat32 sources = (CtNat32)(l.source_factor * (CtFloat)light);
    const CtNat32 elements = (CtNat32)((CtFloat)receivers * l.element_factor * l.patch_factor);
    if (keep_counts) {
      if (!(s->level_flags & RP_LEVEL_PATCHES)) s->num_patches = patches;
      if (!(s->level_flags & RP_LEVEL_SOURCES)) s->num_sources = sources;
      if (!(s->level_flags & RP_LEVEL_ELEMENTS)) s->init_elements = elements;
      s->level_flags = RP_LEVEL_ALL;
      return;
    }
    s->num_patches = patches, s->num_sources = sources, s->init_elements = elements;
    s->level_flags = RP_LEVEL_ALL;
  }
  s->shadows = l.shadows;
  s->ff_accuracy = l.ff_accuracy;
  s->min_samples = (CtNat8)l.min_samples;
  s->max_samples = (CtNat8)l.max_samples;
  s->mesh_accuracy = l.mesh_accuracy;
  s->mesh_cutoff = l.mesh_cutoff;
  s->min_area = l.min_area;
  s->converge = l.converge;
}

// Passes the keyword to the units, then sets the stage. "radiosity" keeps the mesh and marks it
// for shooting again, "mesh" stops after the units, while "module" and "all" go back to no
// solution and quality 2; "all" also destroys the solution. An unknown keyword does nothing and
// answers 0.
CtStatus rp_reset(const char *keyword) {
  RpState *s = rp_state;
  if (!s || !keyword) return 0;
  const bool radiosity = !std::strcmp(keyword, "radiosity"), all = !std::strcmp(keyword, "all"),
             module = !std::strcmp(keyword, "module"), mesh = !std::strcmp(keyword, "mesh");
  if (!radiosity && !all && !module && !mesh) return 0;
  if (radiosity || all) {
    CtStatus status = rp_check_scene();
    if (status) return status;
  }
  rp_shoot_reset(keyword);
  rp_sources_reset(keyword);
  rp_mesh_reset(keyword);
  rp_props_reset(keyword);
  rp_scene_reset(keyword);
  if (radiosity) {
    s->stage = RP_STAGE_ZEROED;
    return 0;
  }
  if (mesh) return 0;
  CtStatus status = 0;
  if (all && CvPrimitiveListGet() && rp_is_solution_node(CvPrimitiveListGet())) {
    ss_diag_begin(CV_SEVERITY_WARNING, RP_MSG_SOLUTION_CURRENT, CV_MODULE_RADIOSITY);
    ss_diag_post();
    // The current list is let go before rp_solution_destroy frees the nodes it points to.
    CvPrimitiveListSet(nullptr);
  }
  s->stage = RP_STAGE_NONE;
  s->iterations = 0;
  s->steps_completed = 0;
  s->out_of_memory = CV_FALSE;
  s->quality = 2;
  s->level_flags = 0;
  rp_apply_quality(2, CV_FALSE);
  if (all) status = rp_solution_destroy();
  return status;
}

CtStatus rp_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&rp_entry, 0x31ed5d2au, code, answer);
}
