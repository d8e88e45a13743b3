/* ci_handles.cpp - handles alive and of their kind before a call, made
 * and destroyed after it (ci_handles.h). */
#include "ci_handles.h"

#include <string.h>

#include "ci_known.h"
#include "ci_rows.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_handle.h"

namespace {

/* A call that destroys the object given as argument `handle`; a reference
 * ring's nodes go with it, and their items too when argument `items` (a
 * boolean) says so. */
struct Destroyer {
  CtString name;
  int handle;
  bool ring;
  int items;
};

const Destroyer destroyers[] = {
    {"CvDeallocate", 0, false, -1},
    {"CvReallocate", 0, false, -1},
    {"CvFileClose", 0, false, -1},
    {"CvFreeListDestroy", 0, false, -1},
    {"CvFreeListDeallocate", 1, false, -1},
    {"CvDataDestroy", 0, false, -1},
    {"CvViewDestroy", 0, false, -1},
    {"CvViewConfigDestroy", 0, false, -1},
    {"CvPrimitiveDestroy", 0, false, -1},
    {"CvPolygonDestroy", 1, false, -1},
    {"CvEdgeDestroy", 1, false, -1},
    {"CvVertexDestroy", 1, false, -1},
    {"CvVertexReferenceDestroy", 1, true, 2},
    {"CvPrimitiveReferenceDestroy", 0, true, 1},
    {"CvShaderReferenceDestroy", 0, true, 1},
    {"CvImageDestroy", 0, false, -1},
    {"CvTransformDestroy", 0, false, -1},
    {"CvShaderDestroy", 0, false, -1},
    {"CvMaterialDestroy", 0, false, -1},
    {"CvEnvironmentDestroy", 0, false, -1},
    {"CvTextureDestroy", 0, false, -1},
    {"CvSegmentLoopDestroy", 0, false, -1},
    {"CvSegmentDestroy", 0, false, -1},
    {"CvSurfaceClassDestroy", 0, false, -1},
    {"CvSurfaceCurveClassDestroy", 0, false, -1},
    {"CvFaceLoopDestroy", 0, false, -1},
    {"CvFacetRefinementDestroy", 0, false, -1},
};

/* Raw memory: what the allocators hand out, and all that the calls that
 * free or resize memory take. */
CiType raw_memory = {(char *)"raw memory", nullptr, nullptr, CV_TYPE_POINTER};
/* An element of a free list: given back only to its list, never freed. */
CiType list_element = {(char *)"free-list element", nullptr, nullptr, CV_TYPE_POINTER};

const CtString allocators[] = {"CvAllocate", "CvReallocate"};

/* A generic pointer argument that is followed as one kind of object. */
struct Wanted {
  CtString name;
  int argument;
  CtString kind; /* a type name; null: raw memory; "": a free-list element */
};
const Wanted wanted_kinds[] = {
    {"CvFileFlush", 0, "FILE"},
    {"CvDeallocate", 0, nullptr},
    {"CvReallocate", 0, nullptr},
    {"CvFreeListDeallocate", 1, ""},
};

const Destroyer *destroyer_of(CtString name) {
  for (const Destroyer &d : destroyers)
    if (!strcmp(d.name, name)) return &d;
  return nullptr;
}

bool is_generic(const CiType *type) { return !strcmp(type->name, "CtGenericPtr"); }

/* The kind argument k of the function takes, or null for any. */
const CiType *wanted_kind(const CiFunction *f, const CiArg *arg, int k) {
  for (const Wanted &w : wanted_kinds)
    if (w.argument == k && !strcmp(w.name, f->name))
      return !w.kind ? &raw_memory : !*w.kind ? &list_element : ci_find_type(w.kind);
  return is_generic(arg->type) ? nullptr : arg->type;
}

/* A handle argument: an input whose value is the handle (a plain handle
 * type, a FILE*, a CtData*). */
bool holds_handle(const CiArg *arg) {
  if (arg->is_output) return false;
  const CiTypeDesc *shape = ci_effective_desc(arg->type, arg->desc);
  if (arg->type->code == CV_TYPE_DATA) return shape->kind == CI_POINTER;
  return arg->type->code == CV_TYPE_POINTER &&
         (shape->kind == CI_PLAIN || shape->kind == CI_POINTER);
}

bool holds_handles(const CiArg *arg) {
  const CiTypeDesc *shape = ci_effective_desc(arg->type, arg->desc);
  return !arg->is_output && arg->type->code == CV_TYPE_POINTER &&
         (shape->kind == CI_SIZED || shape->kind == CI_UNSIZED);
}

void post_dead(const CiFunction *f, int k, const void *p, const char *text) {
  char named[64];
  if (!text) {
    snprintf(named, sizeof named, "%s argument %d (%p)", f->name, k + 1, p);
    text = named;
  }
  ci_post_unknown_pointer(text);
}

void post_kind_named(const CiFunction *f, int k, CtString have, const CiType *want) {
  ci_report_location();
  ss_diag_begin(CV_STATUS_FAILED, CI_MSG_HANDLE_KIND, CV_MODULE_INTERP);
  ss_diag_arg_string(f->name);
  ss_diag_arg_int(k + 1);
  ss_diag_arg_string(have);
  ss_diag_arg_string(want->name);
  ss_diag_post();
}

void post_kind(const CiFunction *f, int k, const CiType *have, const CiType *want) {
  post_kind_named(f, k, have ? have->name : "pointer of no kind the interpreter knows", want);
}

/* The kernel's record of each handle type the kernel keeps one for. */
struct KernelKind {
  CtString type;
  SsKind kind;
};
const KernelKind kernel_kinds[] = {
    {"CtPrim", SS_KIND_PRIM},
    {"CtPref", SS_KIND_REF},
    {"CtVref", SS_KIND_REF},
    {"CtSref", SS_KIND_REF},
    {"CtGref", SS_KIND_REF},
    {"CtShader", SS_KIND_SHADER},
    {"CtMaterial", SS_KIND_MATERIAL},
    {"CtTexture", SS_KIND_TEXTURE},
    {"CtTransform", SS_KIND_TRANSFORM},
    {"CtView", SS_KIND_VIEW},
    {"CtFreeList", SS_KIND_FREE_LIST},
    {"CtImage", SS_KIND_IMAGE},
    {"FILE", SS_KIND_FILE},
    {"CtFacetRefinement", SS_KIND_REFINEMENT},
    {"CtDriver", SS_KIND_DRIVER},
};

SsKind kernel_kind(const CiType *type) {
  if (type == &raw_memory) return SS_KIND_MEMORY;
  for (const KernelKind &k : kernel_kinds)
    if (!strcmp(k.type, type->name)) return k.kind;
  return SS_KIND_NONE;
}

/* The kernel's word on a handle, which it keeps for the kinds it records:
 * an object of another kind is refused whatever the interpreter was told
 * of it (a generic pointer a call answered, a data object's pointer). */
bool kernel_kind_fits(const CiFunction *f, int k, const void *p, const CiType *want) {
  const SsKind wanted = kernel_kind(want);
  const SsKind have = ss_handle_kind(p);
  if (wanted == SS_KIND_NONE || have == SS_KIND_NONE || have == wanted) return true;
  CtString named = ss_handle_kind_name(have);
  for (const KernelKind &kk : kernel_kinds)
    if (kk.kind == have) {
      named = kk.type;
      break;
    }
  post_kind_named(f, k, named, want);
  return false;
}

/* One handle for argument k: alive, and of the kind wanted (data: any
 * pointer that is no handle of another kind). */
bool handle_fits(const CiFunction *f, const CiArg *arg, int k, const void *p, const char *text) {
  if (!p) return true;
  if (ci_known_dead(p)) {
    post_dead(f, k, p, text);
    return false;
  }
  const CiType *have = ci_known_kind(p);
  if (arg->type->code == CV_TYPE_DATA) {
    if (!have || have == arg->type) return true;
    post_kind(f, k, have, arg->type);
    return false;
  }
  const CiType *want = wanted_kind(f, arg, k);
  if (want && !kernel_kind_fits(f, k, p, want)) return false;
  if (!want || have == want) return true;
  /* A live object of the kind by the kernel's record fits, whatever type
   * the call that answered it was declared with. */
  if (kernel_kind(want) != SS_KIND_NONE && ss_handle_kind(p) == kernel_kind(want)) return true;
  post_kind(f, k, have, want);
  return false;
}

void fail(const CiFunction *f, CtData *result) {
  if (result) {
    if (f->return_type->code == CV_TYPE_STATUS)
      ci_fail_status(result);
    else if (f->return_type->code == CV_TYPE_POINTER || f->return_desc->kind == CI_POINTER)
      ci_fail_handle(result);
  }
  ci_refuse_call();
}

void doom(CiDoomed *doomed, void *p, size_t room) {
  if (p && doomed->count < room) doomed->handles[doomed->count++] = p;
}

} // namespace

bool ci_handles_fit(const CiFunction *function, const CtData *arguments, int given,
                    const char *const *texts, CtData *result) {
  int k = 0;
  for (const CiArg *a = function->args; a && k < given; a = a->next, k++) {
    const char *text = texts ? texts[k] : nullptr;
    bool fits = true;
    if (holds_handle(a)) {
      fits = handle_fits(function, a, k, arguments[k].value.ptr, text);
    } else if (holds_handles(a) && arguments[k].value.array.elements) {
      void *const *handles = (void *const *)arguments[k].value.array.elements;
      for (CtNat32 e = 0; fits && e < arguments[k].value.array.count; e++)
        fits = handle_fits(function, a, k, handles[e], nullptr);
    }
    if (!fits) {
      fail(function, result);
      return false;
    }
  }
  return true;
}

int ci_destroyed_argument(const CiFunction *function) {
  const Destroyer *d = destroyer_of(function->name);
  return d ? d->handle : -1;
}

void ci_handles_doomed(const CiFunction *function, const CtData *arguments, CiDoomed *doomed) {
  *doomed = {};
  const Destroyer *d = destroyer_of(function->name);
  if (!d) return;
  void *handle = arguments[d->handle].value.ptr;
  if (!handle) return;
  /* A ring's nodes, each with its item when the items go too; a ring is
   * walked no further than it may be long. */
  enum { MOST = 1 << 16 };
  const size_t room = d->ring ? MOST : 1;
  doomed->handles = (void **)mm_alloc(room * sizeof(void *));
  if (!doomed->handles) return;
  const bool items = d->items >= 0 && arguments[d->items].value.i32;
  if (!d->ring) {
    doom(doomed, handle, room);
    return;
  }
  CtGref node = (CtGref)handle;
  do {
    doom(doomed, node, room);
    if (items) doom(doomed, node->item, room);
    node = node->next;
  } while (node && node != (CtGref)handle && doomed->count + 2 <= room);
}

void ci_handles_after(const CiFunction *function, const CtData *arguments, const CtData *result,
                      CiDoomed *doomed) {
  for (size_t k = 0; k < doomed->count; k++) ci_known_destroyed(doomed->handles[k]);
  mm_free(doomed->handles);
  *doomed = {};
  /* The handle outputs the function wrote. */
  int k = 0;
  for (const CiArg *a = function->args; a; a = a->next, k++) {
    const CiTypeDesc *shape = ci_effective_desc(a->type, a->desc);
    if (a->is_output && a->type->code == CV_TYPE_POINTER && shape->kind == CI_POINTER &&
        arguments[k].value.ptr)
      ci_known_handle(*(void *const *)arguments[k].value.ptr, a->type, nullptr);
  }
  if (!result || !result->value.ptr) return;
  if (result->type != CV_TYPE_POINTER && result->type != CV_TYPE_DATA_PTR) return;
  const CiType *kind = function->return_type;
  for (CtString name : allocators)
    if (!strcmp(name, function->name)) kind = &raw_memory;
  if (!strcmp(function->name, "CvFreeListAllocate")) kind = &list_element;
  /* What a call makes from an object of another kind goes with it: the
   * polygons of a primitive, the nodes of a free list. */
  const void *owner = nullptr;
  k = 0;
  for (const CiArg *a = function->args; a && !owner; a = a->next, k++)
    if (holds_handle(a) && a->type->code == CV_TYPE_POINTER && arguments[k].value.ptr &&
        ci_known_kind(arguments[k].value.ptr) != kind)
      owner = arguments[k].value.ptr;
  ci_known_handle(result->value.ptr, kind, owner);
}
