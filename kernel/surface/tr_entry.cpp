/* tr_entry.cpp - the tree module "cvtree" (id 47): entry query, state,
 * the built-in species and the directory control. */
#include <string.h>

#include "core/mm_alloc.h"
#include "core/ss_handle.h"
#include "core/ss_query.h"
#include "tr_vars.h"

// Sets up and tears down the tree module's one shared state block, which the species table, the
// instance pool and the class hooks all work from. Initialising fills the species table, creates
// the procedural class and pool, then installs the hooks and the unit geometry. The directory
// control stores the prefix put before a species' file name when its material is made.
TrState *tr_state = nullptr;

namespace {

// The module id sits above the low 16 bits: 47 gives 0x2f0001.
constexpr CtNat32 kPoolId = CV_MODULE_TREE << 16 | 1;

const char *const kBuiltIn[][2] = {
    {"birch", "birch.cvi"}, {"chestnut", "chestnut.cvi"}, {"horsechestnut", "hc_nut.cvi"},
    {"lime", "lime.cvi"},   {"conifer", "conifer.cvi"},   {"sapling", "sapling.cvi"},
    {"beech", "beech.cvi"}, {"sycamore", "sycamore.cvi"}, {"xmastree", "xmastree.cvi"},
};

// Two upright unit squares cross at right angles along the z axis, 1 wide and 1 high with their
// feet at z = 0. Each tree's transform scales, turns and moves them, so these values stay shared
// and unchanged.
void set_geometry(TrState *s) {
  s->square[0] = {
      {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 1}, {-0.5f, 0, 1}}, {-0.5f, 0, 0}, {0, 1, 0}};
  s->square[1] = {
      {{0, -0.5f, 0}, {0, 0.5f, 0}, {0, 0.5f, 1}, {0, -0.5f, 1}}, {0, -0.5f, 0}, {1, 0, 0}};
  s->up = {0, 0, 1};
  s->rotation_point = {0, 0, 0};
  s->rotation_axis = {0, 0, 1};
  s->bounds = {-0.5f, 0.5f, -0.5f, 0.5f, 0, 1};
}

CtStatus tr_terminate(void);

CtStatus tr_initialise(void) {
  tr_state = (TrState *)mm_alloc_zeroed(sizeof *tr_state);
  if (!tr_state) return CV_STATUS_ERROR_MEMORY;
  TrState *s = tr_state;
  s->separator = '/';
  // The state pointer must be set by now, since CvSimpleTreeAdd answers -1 without it. No mask
  // file is opened here.
  for (const auto &species : kBuiltIn) CvSimpleTreeAdd(species[0], species[1]);
  s->cls = pg_procclass_create();
  s->pool = CvFreeListCreate(kPoolId, sizeof(TrInstance));
  if (!s->cls || !s->pool) {
    tr_terminate();
    return CV_STATUS_FAILED_MEMORY;
  }
  pg_procclass_set(s->cls, PG_PROC_HOOK_CREATE, (CtFunction)tr_hook_create);
  pg_procclass_set(s->cls, PG_PROC_HOOK_RELEASE, (CtFunction)tr_hook_release);
  pg_procclass_set(s->cls, PG_PROC_HOOK_EXPAND, (CtFunction)tr_hook_expand);
  set_geometry(s);
  cvh_treemask_colour();
  return 0;
}

// Also cleans up after a failed initialise, hence the test on the pool; without a state it just
// answers 0.
CtStatus tr_terminate(void) {
  TrState *s = tr_state;
  if (!s) return 0;
  if (s->pool) CvFreeListDestroy(s->pool);
  for (CtNat32 k = 0; k < s->count; k++) {
    CtMaterial m = s->species[k].material;
    ss_handle_unplace((void **)&s->species[k].material);
    if (m) CvMaterialDestroy(m);
  }
  mm_free(s);
  tr_state = nullptr;
  return 0;
}

CtStatus tr_control_set(CtControl id, CtData *value) {
  if (id != CV_CONTROL_TREE_DIRECTORY) return CV_STATUS_UNHANDLED;
  TrState *s = tr_state;
  const char *text = value->value.str ? value->value.str : "";
  size_t n = strlen(text);
  /* An empty directory stays empty: names are then taken as they are. */
  const bool ends = n == 0 || text[n - 1] == s->separator;
  // Counts the separator that may be added: "trees" has 5 characters but needs 6 as "trees/". A
  // text that is too long leaves the old directory untouched.
  if (n + (ends ? 0 : 1) > CV_TREE_DIRECTORY_MAX) return CV_STATUS_ERROR_ARGUMENT;
  memcpy(s->directory, text, n);
  if (!ends) s->directory[n++] = s->separator;
  s->directory[n] = 0;
  return 0;
}

CtStatus tr_control_get(CtControl id, CtData *out) {
  if (id != CV_CONTROL_TREE_DIRECTORY) return CV_STATUS_UNHANDLED;
  CvDataSetString(out, tr_state->directory);
  return 0;
}

const SsModuleEntry tr_entry = {
    CV_MODULE_TREE, "cvtree",       tr_initialise, tr_terminate,
    nullptr,        nullptr,                                /* no update, no purge */
    tr_control_set, tr_control_get, nullptr,       nullptr, /* no execute, no callbacks */
    nullptr,
};

} // namespace

CtStatus tr_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&tr_entry, 0x31ed5dd9u, code, answer);
}
