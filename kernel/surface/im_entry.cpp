/* im_entry.cpp - the implicit-surface module "cvimp" (id 19): entry
 * query, its seven classes' start and stop, instances (shared by a
 * reference count) and the callbacks every class has in common. */
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_query.h"
#include "facet/fa_frame.h"
#include "im_msgs.h"
#include "im_vars.h"
#include "core/ss_flist.h"

// Runs the life of seven surface classes and the instances they share. Starting the module
// allocates im_state, then gives each class a free list and a registered callback table; stopping
// undoes both and clears the pointer, so a null im_state means the module is not running.
// im_instance_create takes a record from its class's pool with a count of one, im_copy raises the
// count and im_destroy lowers it, handing the record back at zero. The formulas come from the
// ImClassSpec table, while release, copy, properties and debug printing are common to all classes.
ImState *im_state = nullptr;

namespace {

/* The class an instance was made for: its kind byte may name another
 * (an equal-radius cone is a cylinder of kind Cone). */
ImClass class_of(const ImInstance *in) { return (ImClass)in->class_index; }

// The order of slots must match the CtSurfCallBack numbering, because the array index itself is
// cast to the callback code.
CtStatus class_register(ImClass c) {
  const ImClassSpec *spec = im_class_spec(c);
  CtSurfClass cls = CvSurfaceClassCreate();
  if (!cls) return CV_STATUS_ERROR_ARGUMENT;
  const CtPointer slots[CV_SURF_CLASS_SLOTS] = {(CtPointer)im_destroy,   (CtPointer)spec->point,
                                                (CtPointer)spec->normal, (CtPointer)spec->derivs1,
                                                (CtPointer)spec->bounds, (CtPointer)im_prop,
                                                (CtPointer)im_copy,      (CtPointer)im_debug};
  for (int k = 0; k < CV_SURF_CLASS_SLOTS; k++) {
    // Helix has no normal or bounds and Paraboloid no bounds; those slots are left unset instead
    // of being registered as null.
    if (!slots[k]) continue;
    CtStatus status = CvSurfaceClassSetCallBack(cls, (CtSurfCallBack)k, slots[k]);
    if (status & CV_STATUS_FAILED) return status | CvSurfaceClassDestroy(cls);
  }
  // Stored only once every callback is set, so a class that failed halfway, already destroyed
  // above, cannot be destroyed again by class_terminate.
  im_state->cls[c] = cls;
  return 0;
}

// A non-null pool marks a class as started. If registration then fails the pool stays behind, and
// im_terminate releases it.
CtStatus class_initialise(ImClass c) {
  if (im_state->pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  im_state->pool[c] = CvFreeListCreate(im_class_spec(c)->pool_id, sizeof(ImInstance));
  if (!im_state->pool[c]) return CV_STATUS_ERROR_MEMORY;
  return class_register(c);
}

CtStatus class_terminate(ImClass c) {
  if (!im_state->pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  CvFreeListDestroy(im_state->pool[c]);
  im_state->pool[c] = nullptr;
  // The handle is null when the pool was made but registration failed.
  if (im_state->cls[c]) CvSurfaceClassDestroy(im_state->cls[c]);
  im_state->cls[c] = nullptr;
  return 0;
}

CtStatus class_purge(ImClass c) {
  if (!im_state->pool[c]) return CV_STATUS_ERROR_ARGUMENT;
  return CvFreeListPurge(im_state->pool[c]);
}

// Stops at the first failure, leaving the later classes untouched.
template <typename Step>
CtStatus each_class(Step step) {
  for (int c = 0; c < IM_CLASSES; c++) {
    CtStatus status = step((ImClass)c);
    if (status & CV_STATUS_FAILED) return status;
  }
  return 0;
}

CtStatus im_terminate(void);

CtStatus im_initialise(void) {
  CtStatus status = CvModuleIsInitialised(CV_MODULE_SURFACE, CV_FALSE);
  if (status & CV_STATUS_FAILED) return status;
  if (im_state) return CV_STATUS_ERROR_ARGUMENT;
  im_state = static_cast<ImState *>(mm_alloc(sizeof(ImState)));
  if (!im_state) return CV_STATUS_ERROR_MEMORY;
  *im_state = ImState{};
  status = each_class(class_initialise);
  // Releases whatever classes did start and resets im_state to null, so a later start is not
  // refused as a second one. The caller still gets the status of the failed start.
  if (status & CV_STATUS_FAILED) im_terminate();
  return status;
}

// Loops by itself rather than through each_class: after a partial start some pools are null and
// must be skipped, and one failing class must not keep the others from being released.
CtStatus im_terminate(void) {
  if (!im_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  CtStatus status = 0;
  for (int c = 0; c < IM_CLASSES; c++)
    if (im_state->pool[c]) status |= class_terminate((ImClass)c);
  mm_free(im_state);
  im_state = nullptr;
  return status;
}

CtStatus im_purge(void) { return im_state ? each_class(class_purge) : 0; }

CtStatus im_control(CtControl, CtData *) { return 0; }

const SsModuleEntry im_entry = {
    CV_MODULE_IMPLICIT,
    "cvimp",
    im_initialise,
    im_terminate,
    nullptr,
    im_purge, /* no update */
    im_control,
    im_control,
    nullptr,
    nullptr, /* no execute, no callbacks */
    nullptr,
};

void print_axis(const char *label, const CtDouble a[3]) {
  ss_diag_begin(CV_SEVERITY_DEBUG, IM_MSG_AXIS, CV_MODULE_IMPLICIT);
  ss_diag_arg_string(label);
  for (int k = 0; k < 3; k++) ss_diag_arg_double(a[k]);
  ss_diag_post();
}

} // namespace

CtStatus im_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&im_entry, 0x31ed5cc2u, code, answer);
}

CtSurfClass im_class(ImClass c) { return im_state ? im_state->cls[c] : nullptr; }

ImInstance *im_instance_create(ImClass c, const CtDouble o[3], const CtDouble w[3],
                               const CtDouble param[]) {
  if (!im_state || !im_state->pool[c]) return nullptr;
  auto *in = static_cast<ImInstance *>(ss_flist_allocate_own(im_state->pool[c]));
  if (!in) return nullptr;
  *in = ImInstance{};
  in->kind = im_class_spec(c)->kind;
  in->class_index = (CtNat8)c;
  in->references = 1;
  FaFrame frame;
  memcpy(frame.origin, o, sizeof frame.origin);
  memcpy(frame.w, w, sizeof frame.w);
  fa_frame_set_default_u_axis(&frame);
  memcpy(in->o, frame.origin, sizeof in->o);
  memcpy(in->u, frame.u, sizeof in->u);
  memcpy(in->v, frame.v, sizeof in->v);
  memcpy(in->w, frame.w, sizeof in->w);
  // Indexed by ImClass, so the entries follow the enum: Helix, at index 4, takes three values.
  static const int kParams[IM_CLASSES] = {1, 1, 2, 2, 3, 2, 1};
  if (c == IM_CONE) {
    // The angle is kept as its cosine and sine, from which the formulas take the tangent: a half
    // angle of pi/6 stores 0.866 and 0.5, giving 0.577.
    in->param[0] = std::cos(param[0]);
    in->param[1] = std::sin(param[0]);
  } else {
    for (int k = 0; k < kParams[c]; k++) in->param[k] = param[k];
  }
  return in;
}

// The pool is chosen by class_index, since kind may name another class. After the module has
// stopped the pools are gone, so only the count changes.
CtStatus im_destroy(CtPointer data) {
  auto *in = static_cast<ImInstance *>(data);
  if (--in->references <= 0 && im_state) ss_flist_deallocate_own(im_state->pool[class_of(in)], in);
  return 0;
}

// Shares the same record instead of duplicating it, so each copy needs its own im_destroy.
CtPointer im_copy(CtPointer data) {
  static_cast<ImInstance *>(data)->references++;
  return data;
}

CtStatus im_prop(CtPointer, const CtDouble[2], CtPointer, CtPointer) {
  return CV_STATUS_ERROR_ARGUMENT;
}

CtStatus im_debug(CtPointer data) {
  const auto *in = static_cast<const ImInstance *>(data);
  ImClass c = class_of(in);
  ss_diag_begin(CV_SEVERITY_DEBUG, IM_MSG_INSTANCE, CV_MODULE_IMPLICIT);
  ss_diag_arg_string(im_class_spec(c)->name);
  ss_diag_arg_pointer(in);
  ss_diag_arg_int(in->kind);
  ss_diag_arg_int(in->reversed);
  ss_diag_arg_int(in->references);
  ss_diag_post();
  print_axis("Ref", in->o);
  print_axis("U-Axis", in->u);
  print_axis("V-Axis", in->v);
  print_axis("W-Axis", in->w);
  static const struct {
    CtInt32 message;
    int count;
  } kParams[IM_CLASSES] = {{IM_MSG_RADIUS, 1},    {IM_MSG_RADIUS, 1}, {IM_MSG_CONE, 2},
                           {IM_MSG_TUBE, 2},      {IM_MSG_TUBE, 2},   {IM_MSG_DISK, 2},
                           {IM_MSG_PARABOLOID, 1}};
  ss_diag_begin(CV_SEVERITY_DEBUG, kParams[c].message, CV_MODULE_IMPLICIT);
  for (int k = 0; k < kParams[c].count; k++) ss_diag_arg_double(in->param[k]);
  ss_diag_post();
  return 0;
}
