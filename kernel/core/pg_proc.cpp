/* pg_proc.cpp - procedural primitives: a class of three hooks (create,
 * release, expand) that client code installs, and primitives that carry
 * a class and a data pointer. Expansion hands the work to the class. */
#include "pg_expand.h"
#include "pg_services.h"
#include "ss_flist.h"

// Makes hook classes from a pool and primitives that store a class and a data pointer as
// properties. Creation stores both pointers before calling the create hook, and expansion reads
// them back to call the expand hook. Pools and contents must first be readied by pg_expand_ready.
CtProcClass pg_procclass_create(void) {
  if (!pg_state) return nullptr;
  if (!pg_expand_ready()) return nullptr;
  PgProcClass *c = (PgProcClass *)ss_flist_allocate_own(pg_state->expand.class_pool);
  if (c) memset(c, 0, sizeof *c);
  return c;
}

// A null class or an unknown slot is ignored and still returns 0.
CtStatus pg_procclass_set(CtProcClass c, CtInt32 slot, CtFunction function) {
  if (!c) return 0;
  switch (slot) {
    case PG_PROC_HOOK_CREATE: c->create = (CtProcCreate)function; break;
    case PG_PROC_HOOK_RELEASE: c->release = (CtProcRelease)function; break;
    case PG_PROC_HOOK_EXPAND:
      c->expand = (CtPref (*)(CtPrim, void *, CtContents, CtNat32))function;
      break;
    default: break;
  }
  return 0;
}

CtPrim pg_prim_create_procedural(CtProcClass c, void *data) {
  if (!c || !pg_state) return nullptr;
  if (!pg_expand_ready()) return nullptr;
  CtPrim prim = CvPrimitiveCreate(pg_state->expand.procedural, CV_PRIM_TYPE_PROCEDURAL);
  if (!prim) return nullptr;
  if (pg_prim_set_pointer(prim, CV_PROP_PRIM_PROCCLASS, c) != 0 ||
      pg_prim_set_pointer(prim, CV_PROP_PRIM_PROCDATA, data) != 0) {
    // The half-made primitive must not name the class while it is destroyed, as its create hook
    // has not run.
    pg_prim_set_pointer(prim, CV_PROP_PRIM_PROCCLASS, nullptr);
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  if (c->create) c->create(prim, data);
  return prim;
}

// A missing class or expand hook yields null, the same as a hook that returns no primitives.
CtPref pg_expand_procedural(CtPrim prim, CtContents contents, CtExpand flags) {
  PgProcClass *c = (PgProcClass *)pg_prim_pointer(prim, CV_PROP_PRIM_PROCCLASS);
  if (!c || !c->expand) return nullptr;
  return c->expand(prim, pg_prim_pointer(prim, CV_PROP_PRIM_PROCDATA), contents, flags);
}
