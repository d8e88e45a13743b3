/* pg_props.cpp - the geometry property registry: declarations, callbacks
 * and enquiries.
 *
 * A declaration names its id in its text ("cvgeom:area:521" gives index
 * 521 & 0xFF = 9 and keeps "cvgeom:area") or takes the entity's next
 * automatic index. Pointer-typed properties take a pointer's width, so on
 * a 64-bit build they join the 8-byte class of the layouts. */
#include "mm_alloc.h"
#include "pg_internal.h"
#include "pg_msgs.h"
#include "pg_services.h"
#include "ss_diagn.h"

#include <stdio.h>
#include <stdlib.h>
#include "interp/ss_journ.h"

/* Automatic indexes of each entity start above the fixed ids. */
static const CtNat32 pg_auto_start[PG_NENTITIES] = {50, 30, 20, 30};

// All four bodies are empty, so calling one changes no vertex; they differ only in which function
// a descriptor holds.
void pg_interp_none(CtPrim, CtNat32, CtVert[], CtFloat[], CtVert) {}
void pg_interp_linear(CtPrim, CtNat32, CtVert[], CtFloat[], CtVert) {}
void pg_interp_normalise(CtPrim, CtNat32, CtVert[], CtFloat[], CtVert) {}
void pg_interp_copy(CtPrim, CtNat32, CtVert[], CtFloat[], CtVert) {}

static CtStatus pg_default_create(CtPrim, void *) { return 0; }
static CtStatus pg_default_destroy(CtPrim, void *) { return 0; }
static CtStatus pg_prim_default_create(CtPrim) { return 0; }
static CtStatus pg_prim_default_destroy(CtPrim) { return 0; }
// Points at the shared zero block rather than a copy, so the result must be treated as read only.
static CtStatus pg_default_default(CtPrim, void *, CtData *out) {
  CvDataSetNat32Ptr(out, (CtNat32 *)pg_state->zero_block);
  return 0;
}
static CtStatus pg_prim_default_default(CtPrim, CtData *out) {
  CvDataSetNat32Ptr(out, (CtNat32 *)pg_state->zero_block);
  return 0;
}

// Entity 0 callbacks take only the primitive, the others also an element pointer. The function
// chosen must match the signature it will be called through.
static CtFunction pg_default_of(int e, int slot) {
  /* slot: 0 create, 1 destroy, 2 default, 3 interpolate */
  switch (slot) {
  case 0: return e == 0 ? (CtFunction)pg_prim_default_create : (CtFunction)pg_default_create;
  case 1: return e == 0 ? (CtFunction)pg_prim_default_destroy : (CtFunction)pg_default_destroy;
  case 2: return e == 0 ? (CtFunction)pg_prim_default_default : (CtFunction)pg_default_default;
  default: return (CtFunction)pg_interp_none;
  }
}

CtFunction pg_noop_create(int e) { return pg_default_of(e, 0); }
CtFunction pg_noop_destroy(int e) { return pg_default_of(e, 1); }

// Size in bytes of one element. The answer 0 marks a type that cannot be stored, which pg_declare
// refuses.
CtNat32 pg_type_size(CtDataType type) {
  switch ((int)type) {
  case CV_TYPE_INT32: case CV_TYPE_NAT32: case CV_TYPE_FLOAT: case CV_TYPE_ENUM:
  case CV_TYPE_BOOLEAN: case 35: case 36: case CV_TYPE_BITFIELD: case 40:
    return 4;
  case CV_TYPE_STRING: case CV_TYPE_POINTER: case CV_TYPE_INT32_PTR: case CV_TYPE_NAT32_PTR:
  case CV_TYPE_FLOAT_PTR: case CV_TYPE_DOUBLE_PTR: case CV_TYPE_ENUM_PTR:
  case CV_TYPE_BOOLEAN_PTR:
    return (CtNat32)sizeof(void *);
  case CV_TYPE_DOUBLE: return 8;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR: return 12; /* bytes: three floats */
  case CV_TYPE_INT16: case CV_TYPE_NAT16: return 2;
  default: return 0;
  }
}

// The zero fill matters: it leaves each slot undeclared with a null name, which pg_desc and
// pg_registry_destroy rely on.
CtStatus pg_registry_create(void) {
  PgPropRegistry *r = (PgPropRegistry *)mm_alloc(sizeof(PgPropRegistry));
  if (!r) return CV_STATUS_WARNING_MEMORY;
  memset(r, 0, sizeof *r);
  for (int e = 0; e < PG_NENTITIES; e++) {
    r->entity[e].capacity = PG_NPROPS;
    r->entity[e].next_auto = pg_auto_start[e];
  }
  pg_state->registry = r;
  return 0;
}

void pg_registry_destroy(void) {
  PgPropRegistry *r = pg_state->registry;
  if (!r) return;
  // Walks undeclared slots too, whose names are still null.
  for (int e = 0; e < PG_NENTITIES; e++)
    for (int i = 0; i < PG_NPROPS; i++) mm_free(r->entity[e].desc[i].name);
  mm_free(r);
  pg_state->registry = nullptr;
}

// Looks up a descriptor by id. Null covers a missing registry, an id with bits above the low 16,
// an index out of range and a slot not yet declared.
PgPropDesc *pg_desc(CtProp p) {
  int e = pg_entity_index(p), i = pg_prop_index(p);
  if (!pg_state || !pg_state->registry || e < 0 || e >= PG_NENTITIES || i >= PG_NPROPS || (p >> 16))
    return nullptr;
  PgPropDesc *d = &pg_state->registry->entity[e].desc[i];
  return d->declared ? d : nullptr;
}

/* Declaration of entity index e (0-3); the steps a warning names are the
 * ones a caller sees. */
static CtProp pg_declare(int e, CtString name, CtDataType type, CtNat32 count) {
  if (!pg_state || !pg_state->registry) return 0;
  PgPropRegistry *r = pg_state->registry;
  PgEntityRegistry *er = &r->entity[e];
  CtNat32 elem = pg_type_size(type);
  if (elem == 0) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, PG_MSG_TYPE_NO_SIZE, PG_MODULE_ID);
    ss_diag_arg_int((CtInt32)type);
    ss_diag_post();
    return 0;
  }
  if (count == 0) {
    // A count of 0 passes only when mandatory_next was raised beforehand, as pg_declare_builtin
    // does.
    if (!r->mandatory_next) {
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, PG_MSG_COUNT_ZERO, PG_MODULE_ID);
      ss_diag_arg_int(0);
      ss_diag_post();
      return 0;
    }
  }
  if (!name) name = "";
  /* A fixed id follows the second colon. */
  const char *c1 = strchr(name, ':');
  const char *c2 = c1 ? strchr(c1 + 1, ':') : nullptr;
  CtNat32 index;
  size_t keep = strlen(name);
  if (c2 && c2[1] >= '0' && c2[1] <= '9') {
    // Only the low byte of the number is used; the entity comes from e, not from the text.
    index = (CtNat32)strtoul(c2 + 1, nullptr, 10) & 0xFF;
    keep = (size_t)(c2 - name);
  } else {
    /* No id after a second colon: the whole text is the name. */
    index = er->next_auto++;
  }
  if (index >= er->capacity) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, PG_MSG_INDEX_RANGE, PG_MODULE_ID);
    ss_diag_arg_int(e + 1);
    ss_diag_post();
    return 0;
  }
  PgPropDesc *d = &er->desc[index];
  if (d->declared) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, PG_MSG_INDEX_TAKEN, PG_MODULE_ID);
    ss_diag_arg_int((CtInt32)index);
    ss_diag_arg_int(e + 1);
    ss_diag_post();
    return 0;
  }
  // The name is copied before the slot is touched, so a failed allocation leaves the slot
  // undeclared.
  char *copy = (char *)mm_alloc(keep + 1);
  if (!copy) return 0;
  memcpy(copy, name, keep);
  copy[keep] = 0;
  memset(d, 0, sizeof *d);
  // The entity goes in the second byte, counted from 1, so no valid id is 0 and 0 can signal
  // failure. Entity index 1 with index 9 gives 2 * 256 + 9 = 521.
  d->id = (CtNat32)(e + 1) << 8 | index;
  d->declared = CV_TRUE;
  d->type = type;
  d->count = count;
  // Bytes for the whole property: two vectors take 2 * 12 = 24.
  d->size = (CtNat16)(elem * count);
  d->name = copy;
  // One bit for each index in a 64-bit word, so indexes must stay below 64; raising PG_NPROPS past
  // that would break the shift.
  d->mask = (uint64_t)1 << index;
  if (r->mandatory_next) {
    /* A count of 0 only consumes the flag: such a property takes no bytes
     * and is not part of every contents. */
    if (count != 0) {
      d->mandatory = CV_TRUE;
      er->mandatory |= d->mask;
    }
    r->mandatory_next = CV_FALSE;
  }
  // These four are filled in so that they are not null after a declaration. The copy and debug
  // callbacks stay null from the memset.
  d->create = pg_default_of(e, 0);
  d->destroy = pg_default_of(e, 1);
  d->deflt = pg_default_of(e, 2);
  d->interp = pg_default_of(e, 3);
  return d->id;
}

// Declares a property at a fixed index by writing its full id into the text that pg_declare
// parses. The registry must already exist, since its flag is set before pg_declare checks for it.
// A count of 0 raises the flag as well, only to get past the zero check.
CtProp pg_declare_builtin(int e, const char *name, CtNat32 index, CtDataType type, CtNat32 count,
                          CtBoolean mandatory, CtFunction create, CtFunction destroy,
                          CtFunction deflt, CtFunction copy, CtFunction interp) {
  char text[64];
  // Entity index 0 with index 5 is written as 261. The text must fit in 63 characters, because the
  // id stands at its end.
  snprintf(text, sizeof text, "cvgeom:%s:%u", name, (unsigned)((CtNat32)(e + 1) << 8 | index));
  if (mandatory || count == 0) pg_state->registry->mandatory_next = CV_TRUE;
  CtProp p = pg_declare(e, text, type, count);
  if (!p) return 0;
  PgPropDesc *d = pg_desc(p);
  // A null argument keeps what pg_declare installed.
  if (create) d->create = create;
  if (destroy) d->destroy = destroy;
  if (deflt) d->deflt = deflt;
  if (copy) d->copy = copy;
  if (interp) d->interp = interp;
  return p;
}

// The four public declarers differ only in the entity index they pass, 0 to 3; each returns the
// new id, or 0 on refusal.
SS_JOURNALLED(CtProp, CvPrimitiveDeclareProperty, (CtString name, CtDataType type, CtNat32 count),
              name, type, count) {
  return pg_declare(0, name, type, count);
}
SS_JOURNALLED(CtProp, CvPolygonDeclareProperty, (CtString name, CtDataType type, CtNat32 count),
              name, type, count) {
  return pg_declare(1, name, type, count);
}
SS_JOURNALLED(CtProp, CvEdgeDeclareProperty, (CtString name, CtDataType type, CtNat32 count), name,
              type, count) {
  return pg_declare(2, name, type, count);
}
SS_JOURNALLED(CtProp, CvVertexDeclareProperty, (CtString name, CtDataType type, CtNat32 count),
              name, type, count) {
  return pg_declare(3, name, type, count);
}

// A null function puts back the do-nothing default for create, destroy, default and interpolate,
// but clears copy and debug to null.
CtStatus CvPropertySetCallBack(CtProp prop, CtPropCallBack kind, CtFunction function) {
  PgPropDesc *d = pg_desc(prop);
  if (!d || kind < 1 || kind > 21) return CV_STATUS_FAILED;
  int e = pg_entity_index(prop);
  if (kind == CV_PROP_CALL_VERT_INTERPOLATE) {
    d->interp = function ? function : pg_default_of(e, 3);
  } else {
    // The kinds repeat in groups of five with the same order of operations: kinds 2 and 7 both
    // give 1, create. The entity is taken from prop, so the group that kind belongs to is not
    // compared with it.
    switch ((kind - 1) % 5) {
    case 0: d->copy = function; break;
    case 1: d->create = function ? function : pg_default_of(e, 0); break;
    case 2: d->debug = function; break;
    case 3: d->deflt = function ? function : pg_default_of(e, 2); break;
    case 4: d->destroy = function ? function : pg_default_of(e, 1); break;
    }
  }
  return 0;
}

// Each output may be null. An unknown property still fills them, with an empty name, the null type
// and zeros, and then returns failure. The name is the registry's own string, valid until
// pg_registry_destroy.
CtStatus CvPropertyEnquire(CtProp prop, CtString *name, CtDataType *type, CtNat32 *count,
                           CtNat32 *size) {
  PgPropDesc *d = pg_desc(prop);
  if (name) *name = d ? d->name : "";
  if (type) *type = d ? d->type : CV_TYPE_NULL;
  if (count) *count = d ? d->count : 0;
  if (size) *size = d ? d->size : 0;
  return d ? 0 : CV_STATUS_FAILED;
}

// Skipping null keeps the present callback, where CvPropertySetCallBack would reset it.
static void pg_set_callback(CtProp id, CtPropCallBack kind, CtFunction fn) {
  if (fn) CvPropertySetCallBack(id, kind, fn);
}

// Declares a module's primitive properties and installs their callbacks. It may be called again:
// properties already known are not redeclared, but their non-null callbacks are set anew. On an
// error, the specs before the failing one stay declared.
CtStatus pg_declare_props(const char *module, const PgPropSpec *specs, size_t count) {
  char name[64];
  for (size_t k = 0; k < count; k++) {
    const PgPropSpec &p = specs[k];
    snprintf(name, sizeof name, "%s:%s:%u", module, p.name, (unsigned)p.id);
    CtString known = nullptr;
    // The id returned must equal the one asked for, which holds only for primitive ids: 300 keeps
    // index 44 and comes back as 256 + 44 = 300, while 521 would come back as 265 and stop with an
    // error.
    if (CvPropertyEnquire(p.id, &known, nullptr, nullptr, nullptr) != 0 || !known || !*known)
      if (CvPrimitiveDeclareProperty(name, p.type, p.count) != p.id)
        return CV_STATUS_ERROR_ARGUMENT;
    pg_set_callback(p.id, CV_PROP_CALL_PRIM_CREATE, (CtFunction)p.create);
    pg_set_callback(p.id, CV_PROP_CALL_PRIM_DESTROY, (CtFunction)p.destroy);
    pg_set_callback(p.id, CV_PROP_CALL_PRIM_DEFAULT, (CtFunction)p.deflt);
    pg_set_callback(p.id, CV_PROP_CALL_PRIM_COPY, (CtFunction)p.copy);
    pg_set_callback(p.id, CV_PROP_CALL_PRIM_DEBUG, (CtFunction)p.debug);
  }
  return 0;
}
