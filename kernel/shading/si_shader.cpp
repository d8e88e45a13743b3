/* si_shader.cpp - shader instances: create, destroy, copy, reset, enquire,
 * and arguments by name.
 *
 * An instance is a prototype plus the instance data its create_instance
 * made. Argument values cross as CtData; a value is accepted only when its
 * tag equals the tag get_arg reports for that argument, so every argument
 * has exactly one accepted type. */
#include <cmath>
#include <cstring>

#include "core/ss_data.h"
#include "core/ss_diagn.h"
#include "core/ss_flist.h"
#include "core/ss_handle.h"
#include "core/ss_live.h"
#include "si_internal.h"
#include "core/ss_handle.h"
#include "si_msgs.h"
#include "interp/ss_journ.h"

// Makes reference-counted shader instances from prototypes and moves argument values in and out of
// them by name. An instance joins a prototype's callback slots to the data block its create
// callback returned, and creating, copying, resetting, evaluating and freeing all go through those
// slots. It stays on the live list in si_state from the end of its making until it is freed. The
// first CtInt32 of the data block is a flag: 0 means that CvShaderReset still has to run the
// parameters_changed callback. Arguments are numbered by their place in the prototype's name list,
// and the get and set callbacks take that number.
typedef void (*SiArgFn)(void *, CtNat32, CtData *);

// An empty slot is simply skipped, so a prototype may leave out a callback that is called through
// here.
static void si_call_data(const SiPrototype *p, int slot, void *data) {
  if (p->slot[slot]) ((CtShaderDataFunc)p->slot[slot])(data);
}

/* Lets an instance's prototype free its data and returns the record. */
static void si_instance_free(SiShader *shader) {
  // Null data marks a freed record. An instance under use has data, since si_instance_make refuses
  // to build one without it.
  if (!shader->data) return; /* freed already */
  SiPrototype *p = shader->prototype;
  ss_live_unlink(si_state->live_shaders, shader);
  // Release comes before free_instance, so it still finds the data block whole.
  si_call_data(p, CV_SHADER_SLOT_RELEASE, shader->data);
  /* A light's shadow maps belong to its instance data and are freed by its
   * release and free_instance callbacks. */
  si_call_data(p, CV_SHADER_SLOT_FREE_INSTANCE, shader->data);
  shader->data = nullptr;
  shader->references = 0;
  ss_flist_deallocate_own(si_state->shader_pool, shader);
}

/* Create steps 2-5; 0 or the failure status in *status. */
static CtShader si_instance_make(SiPrototype *p, CtShaderClass cls, CtStatus *status) {
  SiShader *shader = (SiShader *)ss_flist_allocate_own(si_state->shader_pool);
  if (!shader) {
    *status = CV_STATUS_WARNING_MEMORY;
    return nullptr;
  }
  shader->next = nullptr;
  shader->prototype = p;
  shader->cls = cls;
  shader->references = 0;
  // A prototype without a create callback ends up like one whose callback failed: no data, no
  // instance, and the memory status.
  shader->data = p->slot[CV_SHADER_SLOT_CREATE_INSTANCE]
                     ? ((CtShaderCreateFunc)p->slot[CV_SHADER_SLOT_CREATE_INSTANCE])()
                     : nullptr;
  if (!shader->data) {
    ss_flist_deallocate_own(si_state->shader_pool, shader);
    *status = CV_STATUS_WARNING_MEMORY;
    return nullptr;
  }
  // The flag is cleared after the init callback, so whatever that wrote there is replaced and the
  // first CvShaderReset does its work. The data block must therefore begin with a CtInt32.
  si_call_data(p, CV_SHADER_SLOT_INIT_INSTANCE, shader->data);
  *(CtInt32 *)shader->data = 0;
  // This one reference belongs to the caller and is given up through CvShaderDestroy.
  shader->references = 1;
  // Linked once fully built, so si_shaders_free_live does not meet a half-made instance.
  ss_live_link(si_state->live_shaders, shader);
  *status = 0;
  return shader;
}

SS_JOURNALLED(CtShader, CvShaderCreate, (CtShaderClass cls, CtString user_name), cls, user_name) {
  if (!si_state) return nullptr;
  SiPrototype *p = si_prototype_find(cls, user_name);
  // Preset to the argument warning: si_instance_make overwrites it with 0 or the memory status, so
  // finding it unchanged below means that no prototype matched.
  CtStatus status = CV_STATUS_WARNING_ARGUMENT;
  // The instance records the class asked for, which for the reflectance use class differs from its
  // prototype's.
  CtShader shader = p ? si_instance_make(p, cls, &status) : nullptr;
  if (status == CV_STATUS_WARNING_ARGUMENT) {
    si_diag_begin(status, SI_MSG_NO_PROTOTYPE);
    ss_diag_arg_string(user_name);
    ss_diag_arg_nat(cls);
    ss_diag_post();
  } else if (status) {
    si_diag(status, SI_MSG_NO_MEMORY_SHADER);
  }
  return shader;
}

static void si_diag_null(CtInt32 number) {
  si_diag_begin(CV_STATUS_WARNING_ARGUMENT, number);
  ss_diag_arg_pointer(nullptr);
  ss_diag_post();
}

// Gives up one reference and frees the instance when none is left. Created (1) and referenced once
// more (2), it survives the first call at 1 and is freed by the second.
CtStatus CvShaderDestroy(CtShader shader) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!shader) {
    si_diag_null(SI_MSG_DESTROY_NULL);
    return CV_STATUS_WARNING_ARGUMENT;
  }
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, "CvShaderDestroy")) return s;
  if (ss_handle_owned(shader)) return ss_handle_refuse_owned(shader, "CvShaderDestroy");
  // Just the last reference matters here: with 2 or more the call merely counts down, which cannot
  // pull the instance away from a running frame.
  if (shader->references == 1 && ss_frame_running() && ss_handle_held(shader))
    return ss_frame_refuse("CvShaderDestroy");
  // The count may already be 0, because si_shader_reference_drop lowers it without freeing; the
  // instance is then freed here.
  if (shader->references > 0) shader->references--;
  if (shader->references != 0) return 0;
  si_instance_free(shader);
  return 0;
}

/* Instances a program left alive, whatever their counts: their data goes
 * back with them. Materials and lists that still name them must be gone
 * or never read again. */
void si_shaders_free_live(void) {
  while (si_state->live_shaders) si_instance_free(si_state->live_shaders);
}

// The copy is a fresh instance holding one reference, whatever the source's count. Its state comes
// from its own create and init callbacks plus the argument values, so data that is not an argument
// is not carried over.
SS_JOURNALLED(CtShader, CvShaderCopy, (CtShader shader), shader) {
  if (ss_handle_check(shader, SS_KIND_SHADER, "CvShaderCopy")) return nullptr;
  if (!si_state) return nullptr;
  if (!shader) {
    si_diag_null(SI_MSG_COPY_NULL);
    return nullptr;
  }
  SiPrototype *p = shader->prototype;
  CtStatus status = 0;
  CtShader copy = si_instance_make(p, shader->cls, &status);
  if (!copy) {
    si_diag(CV_STATUS_WARNING_MEMORY, SI_MSG_NO_MEMORY_COPY);
    return nullptr;
  }
  SiArgFn get = (SiArgFn)p->slot[CV_SHADER_SLOT_GET_ARG];
  SiArgFn set = (SiArgFn)p->slot[CV_SHADER_SLOT_SET_ARG];
  // Without both callbacks the loop does not run and the copy keeps its initial values.
  for (CtNat32 i = 0; i < p->argument_count && get && set; i++) {
    CtData value;
    CvDataSetNull(&value);
    get(shader->data, i, &value);
    set(copy->data, i, &value);
  }
  return copy;
}

CtStatus CvShaderReset(CtShader shader) {
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, "CvShaderReset")) return s;
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!shader) {
    si_diag_null(SI_MSG_RESET_NULL);
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // A flag other than 0 means the callback has run for the present values, so repeated resets cost
  // nothing.
  if (!shader->data || *(CtInt32 *)shader->data != 0) return 0;
  /* The flag is set first, so that a parameters_changed that sets its own
   * arguments leaves it cleared again. */
  *(CtInt32 *)shader->data = 1;
  si_call_data(shader->prototype, CV_SHADER_SLOT_PARAMETERS_CHANGED, shader->data);
  return 0;
}

// The names handed out belong to the prototype and must not be freed or changed. Each output may
// be null; a null shader clears those given.
CtStatus CvShaderEnquire(CtShader shader, CtShaderClass *cls, CtString *user_name, CtNat32 *count,
                         CtString **names) {
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, "CvShaderEnquire")) return s;
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!shader) {
    si_diag_null(SI_MSG_ENQUIRE_NULL);
    if (cls) *cls = 0;
    if (user_name) *user_name = nullptr;
    if (count) *count = 0;
    if (names) *names = nullptr;
    return CV_STATUS_WARNING_ARGUMENT;
  }
  SiPrototype *p = shader->prototype;
  // The prototype's class, so an instance created under the reflectance use class reports plain
  // reflectance.
  if (cls) *cls = p->cls;
  if (user_name) *user_name = p->user_name;
  if (count) *count = p->argument_count;
  if (names) *names = p->argument_names;
  return 0;
}

// The match is exact, and the first of equal names wins. -1 stands for a null or unknown name.
static CtInt32 si_argument_index(const SiPrototype *p, CtString name) {
  if (!name) return -1;
  for (CtNat32 i = 0; i < p->argument_count; i++)
    if (strcmp(p->argument_names[i], name) == 0) return (CtInt32)i;
  return -1;
}

SS_JOURNALLED(CtStatus, CvShaderSetArg, (CtShader shader, CtString name, CtData *value), shader,
              name, value) {
  /* A listed light, a material's shader or a slot's: a frame shades with
   * it. */
  if (shader && ss_frame_running() && ss_handle_held(shader))
    return ss_frame_refuse("CvShaderSetArg");
  // The frame test sits in this outer call; code that calls si_shader_set_arg directly is not
  // stopped by it.
  return si_shader_set_arg(shader, name, value);
}

CtStatus si_shader_set_arg(CtShader shader, CtString name, CtData *value) {
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!shader) {
    si_diag_null(SI_MSG_SET_ARG_NULL);
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // A missing value counts as success and changes nothing.
  if (!value) return 0;
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, "CvShaderSetArg")) return s;
  if (CtStatus s = ss_handle_check_foreign(value, SS_KIND_DATA, "CvShaderSetArg")) return s;
  SiPrototype *p = shader->prototype;
  CtInt32 index = si_argument_index(p, name);
  SiArgFn get = (SiArgFn)p->slot[CV_SHADER_SLOT_GET_ARG];
  SiArgFn set = (SiArgFn)p->slot[CV_SHADER_SLOT_SET_ARG];
  // A prototype lacking either callback gets the same warning as an unknown name.
  if (index < 0 || !get || !set) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_SET_ARG_NAME);
    ss_diag_arg_string(name);
    ss_diag_arg_string(p->user_name);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // Fetched for its type tag alone, which the new value must match exactly; nothing is converted,
  // so an integer offered to a float argument is refused.
  CtData current;
  CvDataSetNull(&current);
  get(shader->data, (CtNat32)index, &current);
  if (current.type != value->type) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_SET_ARG_TYPE);
    ss_diag_arg_string(name);
    ss_diag_arg_string(p->user_name);
    ss_diag_arg_int((CtInt32)value->type);
    ss_diag_arg_int((CtInt32)current.type);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // Tested before the setter runs, so a refused value leaves the argument as it was.
  if (!ss_data_finite(value)) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_SET_ARG_NAN);
    ss_diag_arg_string(name);
    ss_diag_arg_string(p->user_name);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  set(shader->data, (CtNat32)index, value);
  // Counts every value handed to a setter, including a pointer found below to have been refused.
  si_state->change_counter++;
  /* A handle argument takes only a live object of its kind: one refused
   * (and posted) by the setter leaves the argument as it was. */
  if (value->type == CV_TYPE_POINTER) {
    get(shader->data, (CtNat32)index, &current);
    // The setter returns nothing, so reading the argument back is how a refusal is noticed.
    if (current.value.ptr != value->value.ptr) return CV_STATUS_WARNING_ARGUMENT;
  }
  return 0;
}

CtStatus CvShaderGetArg(CtShader shader, CtString name, CtData *out) {
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, "CvShaderGetArg")) return s;
  if (!si_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!shader) {
    si_diag_null(SI_MSG_GET_ARG_NULL);
    return CV_STATUS_WARNING_ARGUMENT;
  }
  // Tested before the name is looked up, so an unknown name with no output goes unreported.
  if (!out) return 0;
  SiPrototype *p = shader->prototype;
  CtInt32 index = si_argument_index(p, name);
  SiArgFn get = (SiArgFn)p->slot[CV_SHADER_SLOT_GET_ARG];
  if (index < 0 || !get) {
    si_diag_begin(CV_STATUS_WARNING_ARGUMENT, SI_MSG_GET_ARG_NAME);
    ss_diag_arg_string(name);
    ss_diag_arg_string(p->user_name);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  get(shader->data, (CtNat32)index, out);
  return 0;
}

// Shorthand for the argument named "colour". A shader without one gets the unknown-name warning,
// and the frame test of CvShaderSetArg applies here too.
SS_JOURNALLED(CtStatus, CvShaderSetColour, (CtShader shader, CtColour colour), shader, colour) {
  if (CtStatus s = ss_handle_check(shader, SS_KIND_SHADER, "CvShaderSetColour")) return s;
  CtData value;
  CvDataSetColour(&value, &colour);
  return CvShaderSetArg(shader, "colour", &value);
}

void si_shader_reference_add(CtShader shader) {
  if (shader) shader->references++;
}

// Lowers the count without freeing, even at 0: the instance stays on the live list until
// CvShaderDestroy or si_shaders_free_live takes it.
void si_shader_reference_drop(CtShader shader) {
  if (shader && shader->references > 0) shader->references--;
}

// A null shader or an empty evaluate slot does nothing. The callback reports no status, so the
// answer is 0 in every case.
CtStatus si_shader_evaluate(CtShader shader) {
  if (shader) si_call_data(shader->prototype, CV_SHADER_SLOT_EVALUATE, shader->data);
  return 0;
}
