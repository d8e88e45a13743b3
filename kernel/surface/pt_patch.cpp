/* pt_patch.cpp - the patch head: set-up, release, the homogeneous view of
 * the control points and the common debug print.
 *
 * The homogeneous view is one module-wide buffer holding the last patch
 * converted; its storage is kept (and only grown) across patches, so a
 * mesh whose sub-patches take turns allocates nothing once it is warm. */
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "pt_msgs.h"
#include "pt_patch.h"

// Sets up the part that each patch starts with, and lets evaluators read a patch as points of four
// doubles. The storage flags given to pt_patch_init must stay as they are, since the later
// functions choose from them which pointer to free and what stride to step by. Evaluators come in
// through pt_patch_points4, which falls back on pt_patch_homogeneous and its cache in pt_state,
// keyed by the patch's address. Points changed in place after a conversion are therefore not seen
// while that patch is still the one converted.
void pt_patch_init(PtPatch *patch, CtNat8 kind, CtNat8 flags, CtNat16 nu, CtNat16 nv, void *array) {
  patch->references = 1;
  patch->kind = kind;
  patch->flags = flags;
  patch->nu = nu;
  patch->nv = nv;
  if (flags & PT_SHARED_MESH) {
    patch->shared = static_cast<CtDouble **>(array);
    patch->points = (flags & PT_SHARED_FIRST) && array ? patch->shared[0] : nullptr;
  } else {
    patch->shared = nullptr;
    patch->points = static_cast<CtDouble *>(array);
  }
}

void pt_patch_free_points(PtPatch *patch) {
  // The cache compares addresses only: were the mark left, a new patch placed at this address
  // would be given the old points. The buffer itself stays for reuse.
  if (pt_state && pt_state->converted == patch) pt_state->converted = nullptr;
  // A shared mesh owns just the table of pointers. Its points member may be a copy of the first
  // entry, which lies in another instance's array, so it must not be freed here.
  if (patch->flags & PT_SHARED_MESH) {
    mm_free(patch->shared);
  } else {
    mm_free(patch->points);
  }
  patch->points = nullptr;
  patch->shared = nullptr;
}

const CtDouble *pt_patch_homogeneous(const PtPatch *patch) {
  if (!pt_state) return nullptr;
  if (pt_state->converted == patch) return pt_state->buffer;
  // Cleared before the buffer is touched, so a failed allocation below cannot leave a patch marked
  // as converted with no data behind it.
  pt_state->converted = nullptr;
  const CtNat32 count = (CtNat32)patch->nu * patch->nv;
  // The old contents are not needed, so the buffer is freed and allocated anew. A 4 x 4 patch
  // needs 16 * 4 = 64 doubles, and a later 2 x 2 patch fits in the same storage.
  if (count * 4 > pt_state->capacity) {
    mm_free(pt_state->buffer);
    // Zero until the new buffer exists, so after a failure the next call tries to allocate again.
    pt_state->capacity = 0;
    pt_state->buffer = static_cast<CtDouble *>(mm_alloc(count * 4 * sizeof(CtDouble)));
    if (!pt_state->buffer) return nullptr;
    pt_state->capacity = count * 4;
  }
  const bool rational = patch->flags & PT_RATIONAL;
  const int stride = rational ? 4 : 3;
  CtDouble *out = pt_state->buffer;
  for (CtNat32 i = 0; i < count; i++, out += 4) {
    const CtDouble *p =
        patch->flags & PT_SHARED_MESH ? patch->shared[i] : patch->points + (size_t)i * stride;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = rational ? p[3] : 1.0;
  }
  pt_state->converted = patch;
  return pt_state->buffer;
}

const CtDouble *pt_patch_points4(const PtPatch *patch) {
  if ((patch->flags & PT_RATIONAL) && !(patch->flags & PT_SHARED_MESH)) return patch->points;
  return pt_patch_homogeneous(patch);
}

void pt_patch_debug(const char *name, const PtPatch *patch, void (*printer)(const PtPatch *)) {
  ss_diag_begin(CV_SEVERITY_DEBUG, PT_MSG_PATCH, CV_MODULE_PATCH);
  ss_diag_arg_string(name);
  ss_diag_arg_pointer(patch);
  ss_diag_arg_int(patch->kind);
  ss_diag_arg_int(patch->references);
  ss_diag_arg_int(patch->nu);
  ss_diag_arg_int(patch->nv);
  ss_diag_post();
  static const struct {
    const char *label;
    CtNat8 bit;
  } kFlags[] = {{"Shared-Mesh:", PT_SHARED_MESH}, {"Reversed:", PT_REVERSED},
                {"Planarity:", PT_PLANARITY},     {"Planar:", PT_PLANAR},
                {"Boundable:", PT_BOUNDABLE},     {"Bounded:", PT_BOUNDED},
                {"Rational:", PT_RATIONAL}};
  ss_diag_begin(CV_SEVERITY_DEBUG, PT_MSG_FLAGS, CV_MODULE_PATCH);
  for (const auto &f : kFlags) {
    ss_diag_arg_string(f.label);
    ss_diag_arg_int((patch->flags & f.bit) ? 1 : 0);
  }
  ss_diag_post();
  if (printer) printer(patch);
  // A mesh's nu and nv count sub-patches, not points, so the loops below would not fit it.
  if (patch->kind & PT_KIND_MESH) return;
  ss_diag_begin(CV_SEVERITY_DEBUG, PT_MSG_POINTS, CV_MODULE_PATCH);
  ss_diag_post();
  const bool rational = patch->flags & PT_RATIONAL;
  const int stride = rational ? 4 : 3;
  for (int j = 0; j < patch->nv; j++) {
    for (int i = 0; i < patch->nu; i++) {
      // With nu = 4, point (1, 2) is entry 1 + 4 * 2 = 9, which starts at double 36 when rational
      // and at 27 when not.
      const size_t index = (size_t)i + (size_t)patch->nu * j;
      const CtDouble *p =
          patch->flags & PT_SHARED_MESH ? patch->shared[index] : patch->points + index * stride;
      ss_diag_begin(CV_SEVERITY_DEBUG, rational ? PT_MSG_HPOINT : PT_MSG_POINT, CV_MODULE_PATCH);
      ss_diag_arg_int(i);
      ss_diag_arg_int(j);
      for (int c = 0; c < stride; c++) ss_diag_arg_double(p[c]);
      ss_diag_post();
    }
  }
}
