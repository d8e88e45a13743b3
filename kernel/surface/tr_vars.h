/* tr_vars.h - the tree module's state: the species table, the instance
 * pool, the procedural class and the geometry of the two squares. */
#ifndef TR_VARS_H
#define TR_VARS_H

#include "cv.h"
#include "core/pg_services.h"

typedef struct TrSpecies {
  char name[CV_TREE_NAME_MAX + 1];
  char file[CV_TREE_NAME_MAX + 1];
  /* Made when the first tree of the species is; a program may destroy it
   * through a tree's material, and the next tree of the species makes it
   * anew. */
  /* Holder rule: a place. */
  CtMaterial material;
  CtInt32 spare[2];
} TrSpecies;

typedef struct TrInstance {
  CtDouble size, angle;
  CtBounds bounds;
  /* Holder rule: a reference. */
  CtTransform transform;
  CtNat32 species; /* the material is its species' (read there at each use) */
  /* Holder rule: a reference. */
  CtShader space[2]; /* the squares' texture spaces */
} TrInstance;

/* One square: corners, texture-space origin and normal. */
typedef struct TrSquare {
  CtPoint corner[4];
  CtPoint origin;
  CtVector normal;
} TrSquare;

typedef struct TrState {
  char directory[CV_TREE_DIRECTORY_MAX + 1];
  char separator;
  /* Holder rule: the kernel's own. */
  CtFreeList pool;
  CtProcClass cls;
  TrSpecies species[CV_TREE_SPECIES_MAX];
  CtString names[CV_TREE_SPECIES_MAX];
  CtNat32 count;
  TrSquare square[2];
  CtVector up;
  CtDoublePoint rotation_point;
  CtDoubleVector rotation_axis;
  CtBounds bounds;
} TrState;

extern TrState *tr_state;

/* The tree class's hooks, installed by the initialise. */
CtStatus tr_hook_create(CtPrim prim, void *data);
CtStatus tr_hook_release(CtPrim prim, void *data);
CtPref tr_hook_expand(CtPrim prim, void *data, CtContents contents, CtExpand flags);

#endif
