/* co_vars.h - the compatibility layer's state and its internal calls. */
#ifndef CO_VARS_H
#define CO_VARS_H

#include <stdio.h>

#include "core/mm_alloc.h"
#include "core/pg_services.h"
#include "cv.h"

/* The argument listing of one shader prototype, made the first time a
 * shader of it is listed and kept until the layer stops. */
typedef struct CoArgCache {
  struct CoArgCache *next;
  CtShaderClass cls;
  CtString prototype;
  CtInt32 count;
  CtString *names; /* as CvShaderEnquire answers them */
  CtInt32 *types;
  void **addresses;
  /* Holder rule: the kernel's own. */
  CtData *values;
} CoArgCache;

/* A composite primitive's record. */
typedef struct CoComposite {
  CtDouble bounds[6]; /* xmin, ymin, zmin, xmax, ymax, zmax */
  /* Holder rule: handed back (the caller's own, never read). */
  void *user;
  CoCompositeExpand expand;
  CoCompositeDestroy destroy;
} CoComposite;

typedef struct CoState {
  /* Holder rule: a root. */
  CtSref light_list;
  CtInt32 light_count;
  /* Holder rule: the kernel's own (one call: the answer of CvGetLightList). */
  CtShader *lights;
  CtInt32 lights_capacity;
  /* Holder rule: a root. */
  CtPref prim_list;
  /* Holder rule: a root. */
  CtPref collections; /* the groups and instances this layer made */
  CtInt32 prim_count;
  /* Holder rule: the kernel's own (one call: the answer of CvGetPrimitiveList). */
  CtPrim *prims;
  CtInt32 prims_capacity;
  /* Holder rule: the kernel's own (one call: the answer of a pick). */
  CtPrim *picks;
  CtInt32 pick_count;
  CtDouble uv_bounds[4];
  /* Holder rule: the kernel's own. */
  FILE *image_file; /* the image reader's */
  CtInt32 token_capacity;
  CtProp *token_props;
  /* Holder rule: the kernel's own (one call). */
  CtData *token_values;
  CtInt32 render_mode;
  CtExecute execute;
  CtInt32 clear;
  char *version;
  CtDriver driver;
  /* Holder rule: the current view. */
  CtView view; /* null: the kernel's current view */
  CtDouble output_scale;
  CtInt32 edge_kind;
  CtInt32 display;
  CoArgCache *caches; /* circular, held by its last record */
  /* Holder rule: the kernel's own. */
  CtFreeList composite_pool;
  CtProcClass composite_class;
  /* The values CvGetRefinementCriterion answers, one per criterion. */
  CtFloat criterion_float[5];
  CtInt32 criterion_int[2];
} CoState;

extern CoState *co_state;

/* Diagnostic 103 at debug severity naming an old call without a
 * counterpart. */
#define CO_MSG_UNSUPPORTED 103
#define CO_MSG_NO_CONTROL_VARIABLE 104 /* the control id */
#define CO_MSG_NOT_FINITE 555          /* what was refused */
void co_unsupported(CtString name);

/* The full start of an application of the old API, and its stop. */
CtStatus co_kernel_start(void);
CtStatus co_kernel_stop(void);

/* The composite class's hooks (geometry). */
CtStatus co_composites_start(CoState *s);
void co_composites_stop(CoState *s);
/* Argument caches (shading). */
void co_caches_free(CoState *s);

/* The layer's own reader of the kernel's image format: the size of tag 1,
 * and the pixels of an unscaled image into width x height x channels
 * bytes (1 or 3 channels). */
CtStatus co_cvi_read_size(FILE *file, CtInt32 *width, CtInt32 *height);
CtStatus co_cvi_read_pixels(FILE *file, CtInt32 channels, CtInt32 width, CtInt32 height,
                            CtNat8 *buffer);

/* The items of a reference ring into *array, grown as needed (what it held
 * is not kept); the count, or -1 when out of memory. */
template <typename T>
CtInt32 co_ring_items(CtGref ring, T **array, CtInt32 *capacity) {
  CtInt32 n = 0;
  if (ring)
    for (CtGref node = ring->next;; node = node->next) {
      n++;
      if (node == ring) break;
    }
  if (n > *capacity) {
    T *grown = (T *)mm_alloc((size_t)n * sizeof(T));
    if (!grown) return -1;
    mm_free(*array);
    *array = grown;
    *capacity = n;
  }
  CtInt32 k = 0;
  if (ring)
    for (CtGref node = ring->next;; node = node->next) {
      (*array)[k++] = (T)node->item;
      if (node == ring) break;
    }
  return n;
}

/* The ring without the nodes that hold item, each node freed (the item is
 * not touched): the ring's new last node, null when no node is left. The
 * lists the layer hands to the kernel hold their objects without owning
 * them, so an object that is destroyed leaves them this way. */
inline CtGref co_ring_drop(CtGref ring, const void *item) {
  CtInt32 n = 0;
  if (ring)
    for (CtGref node = ring->next;; node = node->next) {
      n++;
      if (node == ring) break;
    }
  CtGref last = ring, before = ring;
  for (CtInt32 k = 0; k < n; k++) {
    CtGref node = before->next;
    if (node->item != item) {
      before = node;
      continue;
    }
    const bool alone = node == before;
    before->next = node->next;
    if (node == last) last = alone ? nullptr : before;
    node->next = node;
    CvGenericReferenceDestroy(node, nullptr);
    if (alone) break;
  }
  return last;
}

/* Floats to doubles. */
static inline void co_doubles(CtDouble *out, const CtFloat *in, CtInt32 n) {
  for (CtInt32 k = 0; k < n; k++) out[k] = in[k];
}

#endif
