/* si_global.cpp - the shading-globals record, its descriptor table, and
 * push and pop.
 *
 * The record is one pooled block whose address never changes while the
 * module is initialised, so compiled shaders keep the addresses of the
 * fields they use. Descriptors name the fields by their offsets in the
 * real record (offsetof), so shaders and tests never hard-code them. Push
 * copies the whole record into a saved block linked from the record; pop
 * copies it back, which restores the earlier link as well, so pushes nest
 * as a stack. */
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_flist.h"
#include "si_internal.h"
#include "si_msgs.h"

#define SI_G(field) (CtInt32) offsetof(CtShaderGlobalsRecord, field)

typedef struct SiStandardGlobal {
  const char *name;
  CtInt32 offset;
  bool pointer_slot;
} SiStandardGlobal;

/* Registration order is the descriptor index. */
static const SiStandardGlobal si_standard_globals[] = {
    {"prim", SI_G(prim), false},     {"poly", SI_G(poly), false},
    {"alpha", SI_G(alpha), false},   {"Cb", SI_G(Cb), false},
    {"Ci", SI_G(Ci), true},          {"Co", SI_G(Co), false},
    {"dPds", SI_G(dPds), true},      {"dPdt", SI_G(dPdt), true},
    {"dPdu", SI_G(dPdu), true},      {"dPdv", SI_G(dPdv), true},
    {"ds", SI_G(ds), false},         {"dt", SI_G(dt), false},
    {"du", SI_G(du), false},         {"dv", SI_G(dv), false},
    {"E", SI_G(E), false},           {"I", SI_G(I), false},
    {"modI", SI_G(modI), false},     {"N", SI_G(N), true},
    {"Ng", SI_G(Ng), false},         {"P", SI_G(P), true},
    {"Pw", SI_G(Pw), true},          {"s", SI_G(s), false},
    {"t", SI_G(t), false},           {"Ti", SI_G(Ti), true},
    {"To", SI_G(To), false},         {"u", SI_G(u), false},
    {"unitI", SI_G(unitI), false},   {"v", SI_G(v), false},
    {"xi", SI_G(xi), false},         {"yi", SI_G(yi), false},
    {"xs", SI_G(xs), false},         {"ys", SI_G(ys), false},
    {"phong_power", SI_G(phong_power), false},
    {"specular_power", SI_G(specular_power), false},
    {"xp", SI_G(xp), false},         {"yp", SI_G(yp), false},
    {"reverse", SI_G(reverse), false},
};

static const char *const si_parameterisation_globals[] = {"s", "t", "dPds", "dPdt", "ds", "dt"};

CtStatus si_global_register(CtString name, CtInt32 offset, const void *value) {
  SiState *s = si_state;
  if (s->global_count >= SI_MAX_GLOBALS) return CV_STATUS_FAILED;
  if (value && value != (const char *)s->globals + offset) return CV_STATUS_FAILED;
  size_t length = strlen(name) + 1;
  if (s->global_names_used + (CtInt32)length > SI_GLOBAL_NAMES) return CV_STATUS_WARNING_MEMORY;
  char *copy = s->global_names + s->global_names_used;
  memcpy(copy, name, length);
  s->global_names_used += (CtInt32)length;
  SiGlobalDesc *d = &s->descriptors[s->global_count];
  d->offset = offset;
  d->index = s->global_count;
  d->name = copy;
  d->parameterisation = 0;
  s->global_count++;
  return 0;
}

const SiGlobalDesc *si_global_find(CtString name) {
  if (!si_state || !name) return nullptr;
  for (CtInt32 k = 0; k < si_state->global_count; k++)
    if (strcmp(si_state->descriptors[k].name, name) == 0) return &si_state->descriptors[k];
  return nullptr;
}

void si_globals_term(void) {
  SiState *s = si_state;
  if (s->globals && s->globals_pool) ss_flist_deallocate_own(s->globals_pool, s->globals);
  s->globals = nullptr;
  mm_free(s->descriptors);
  mm_free(s->global_names);
  s->descriptors = nullptr;
  s->global_names = nullptr;
  s->global_count = 0;
  s->global_names_used = 0;
  if (s->globals_pool) CvFreeListDestroy(s->globals_pool);
  s->globals_pool = nullptr;
}

CtStatus si_globals_init(void) {
  SiState *s = si_state;
  s->record_size = sizeof(CtShaderGlobalsRecord);
  s->globals_pool = CvFreeListCreate(CV_POOL_GLOBALS, s->record_size);
  if (s->globals_pool) s->globals = (CtShaderGlobals)ss_flist_allocate_own(s->globals_pool);
  s->descriptors = (SiGlobalDesc *)mm_alloc(SI_MAX_GLOBALS * sizeof(SiGlobalDesc));
  s->global_names = (char *)mm_alloc(SI_GLOBAL_NAMES);
  if (!s->globals || !s->descriptors || !s->global_names) {
    si_globals_term();
    return CV_STATUS_WARNING_MEMORY;
  }
  memset(s->globals, 0, s->record_size);
  CtStatus status = 0;
  for (const SiStandardGlobal &g : si_standard_globals)
    status |= si_global_register(g.name, g.offset,
                                 g.pointer_slot ? nullptr : (const char *)s->globals + g.offset);
  for (const char *name : si_parameterisation_globals) {
    SiGlobalDesc *d = (SiGlobalDesc *)si_global_find(name);
    if (d) d->parameterisation = 1;
  }
  s->s_index = si_global_find("s")->index;
  s->t_index = si_global_find("t")->index;
  CtShaderGlobals g = s->globals;
  g->saved = nullptr;
  g->transform = nullptr;
  g->N = &g->N_storage;
  g->Pw = &g->P_storage;
  g->P = &g->P_storage;
  g->Ci = &g->Ci_storage;
  g->dPds = &g->dPds_storage;
  g->dPdt = &g->dPdt_storage;
  return status;
}

CtShaderGlobals CvShaderGetGlobals(void) { return si_state ? si_state->globals : nullptr; }

CtNat32 CvShaderFindGlobalOffset(CtString name) {
  if (!si_state || !name) return 0;
  for (CtInt32 k = si_state->global_count - 1; k >= 0; k--)
    if (strcmp(si_state->descriptors[k].name, name) == 0)
      return (CtNat32)si_state->descriptors[k].offset;
  return 0;
}

/* An unknown name answers the record's own address: its first 32 bytes
 * are reserved, so a write through that answer harms no global. */
CtPointer CvShaderFindGlobalAddress(CtString name) {
  if (!si_state || !si_state->globals) return nullptr;
  return (char *)si_state->globals + CvShaderFindGlobalOffset(name);
}

CtStatus CvShaderAddGlobal(CtDataType, CtString) {
  si_diag(1, SI_MSG_ADD_GLOBAL);
  return 1;
}

CtStatus si_globals_push(void) {
  SiState *s = si_state;
  if (!s || !s->globals) return CV_STATUS_WARNING_NOT_INITIALISED;
  CtShaderGlobals saved = (CtShaderGlobals)ss_flist_allocate_own(s->globals_pool);
  if (!saved) return CV_STATUS_WARNING_MEMORY;
  memcpy(saved, s->globals, s->record_size);
  s->globals->saved = saved;
  return 0;
}

CtStatus si_globals_pop(void) {
  SiState *s = si_state;
  if (!s || !s->globals) return CV_STATUS_WARNING_NOT_INITIALISED;
  CtShaderGlobals saved = s->globals->saved;
  if (!saved) return CV_STATUS_WARNING_ARGUMENT;
  memcpy(s->globals, saved, s->record_size);
  ss_flist_deallocate_own(s->globals_pool, saved);
  return 0;
}
