/* pg_prim.cpp - primitives: create, destroy, properties, contents and
 * flags.
 *
 * The flag setters of a group pass the setting to every member of the
 * group's reference ring, recursively, and leave the group's own word as
 * it is; the getters always read the primitive's own word. */
#include "pg_internal.h"
#include "ss_flist.h"
#include "pg_msgs.h"
#include "ss_diagn.h"
#include "ss_handle.h"
#include "interp/ss_journ.h"

SS_JOURNALLED(CtPrim, CvPrimitiveCreate, (CtContents contents, CtPrimType type), contents, type) {
  if (!pg_state) return nullptr;
  CtPrim p = (CtPrim)ss_flist_allocate_own(pg_state->prim_pool);
  if (!p) return nullptr;
  p->contents = contents ? contents : pg_state->default_contents;
  p->flags = type;
  p->data = nullptr;
  if (pg_prim_block_make(p, p->contents->layout[0])) {
    ss_flist_deallocate_own(pg_state->prim_pool, p);
    return nullptr;
  }
  return p;
}

CtStatus CvPrimitiveDestroy(CtPrim prim) {
  if (!prim) return 0;
  if (!pg_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveDestroy")) return s;
  /* A frame's own temporary primitives come and go while it runs. */
  if (!(prim->flags & CV_PRIM_FLAG_TEMPORARY))
    if (CtStatus s = ss_handle_may_destroy(prim, SS_KIND_PRIM, "CvPrimitiveDestroy")) return s;
  return pg_prim_destroy_own(prim);
}

CtStatus pg_prim_destroy_own(CtPrim prim) {
  if (!prim) return 0;
  if (!pg_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (prim->flags & CV_PRIM_FLAG_PROTECTED) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, PG_MSG_PROTECTED, PG_MODULE_ID);
    ss_diag_arg_pointer(prim);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  pg_block_unmake(prim, 0, prim->contents->layout[0], prim->data);
  ss_flist_deallocate_own(pg_state->prim_pool, prim);
  return 0;
}

CtStatus pg_prim_get_property(CtPrim prim, CtProp prop, CtData *out) {
  if (!prim) return 0;
  return pg_block_get(prim, 0, prim->data, prop, out);
}

CtStatus CvPrimitiveGetProperty(CtPrim prim, CtProp prop, CtData *out) {
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetProperty")) return s;
  return pg_prim_get_property(prim, prop, out);
}

/* The primitive properties that name another object: the value must be a
 * live one of its kind, and the material and texture-space links hold what
 * they name (the shading module's callbacks hold and let go at create,
 * copy and destroy; a set here moves the hold). A transform counts its
 * primitives itself (xf_prim.cpp). */
static const struct {
  CtProp prop;
  SsKind kind;
  bool holds;
} pg_links[] = {{CV_PROP_PRIM_MATERIAL, SS_KIND_MATERIAL, true},
                {CV_PROP_PRIM_TEXSPACE, SS_KIND_SHADER, true},
                {CV_PROP_PRIM_TRANSFORM, SS_KIND_TRANSFORM, false}};

/* A program's value for a link property names a live object of its kind;
 * the kernel's own sets (the material, texture-space and transform setters,
 * which check a program's value themselves) name what they know lives. */
static CtStatus pg_prim_link_check(CtProp prop, const CtData *value) {
  if (!value || !value->value.ptr) return 0;
  for (const auto &link : pg_links)
    if (link.prop == prop)
      return ss_handle_check(pg_get_ptr_at(value->value.ptr, 0), link.kind,
                             "CvPrimitiveSetProperty");
  return 0;
}

static CtStatus pg_prim_set_link(CtPrim prim, CtProp prop, CtData *value) {
  void *block = prim->data;
  for (const auto &link : pg_links) {
    if (link.prop != prop || !value->value.ptr) continue;
    void *named = pg_get_ptr_at(value->value.ptr, 0);
    if (!link.holds) break;
    void *slot = pg_addr(prim, prim->data, prop);
    void *was = slot ? pg_get_ptr_at(slot, 0) : nullptr;
    CtStatus s = pg_block_set(prim, 0, &block, prop, value);
    slot = pg_addr(prim, prim->data, prop);
    if (s || !slot) return s;
    /* A slot the set just made held its default at its create for a
     * moment: the default stays counted once more (the primitive is then
     * asked for it when the default dies, and names it no longer). */
    ss_handle_hold_by(prim, named);
    ss_handle_release_by(prim, was);
    return 0;
  }
  return pg_block_set(prim, 0, &block, prop, value);
}

SS_JOURNALLED(CtStatus, CvPrimitiveSetProperty, (CtPrim prim, CtProp prop, CtData *value), prim,
              prop, value) {
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetProperty")) return s;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetProperty")) return s;
  if (prop != CV_PROP_PRIM_CONTENTS && prop != CV_PROP_PRIM_FLAGS)
    if (CtStatus s = pg_prim_link_check(prop, value)) return s;
  return pg_prim_set_property(prim, prop, value);
}

CtStatus pg_prim_set_property(CtPrim prim, CtProp prop, CtData *value) {
  if (!prim) return 0;
  if (!value) return CV_STATUS_WARNING_ARGUMENT;
  if (prop == CV_PROP_PRIM_CONTENTS) {
    CtContents c = (CtContents)value->value.ptr;
    return pg_augment(prim, nullptr, c ? c : pg_state->default_contents, nullptr);
  }
  if (prop == CV_PROP_PRIM_FLAGS) {
    if (!value->value.ptr) return CV_STATUS_WARNING_ARGUMENT;
    memcpy(&prim->flags, value->value.ptr, sizeof prim->flags);
    return 0;
  }
  return pg_prim_set_link(prim, prop, value);
}

CtStatus CvPrimitiveResetProperty(CtPrim prim, CtProp prop) {
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveResetProperty")) return s;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveResetProperty")) return s;
  return pg_prim_reset_property(prim, prop);
}

CtStatus pg_prim_reset_property(CtPrim prim, CtProp prop) {
  if (!prim) return 0;
  CtStatus s = pg_block_reset(prim, 0, prim->data, prop);
  if (s == 0) s = pg_relink_edges(prim);
  return s;
}

/* The renderers read a primitive's contents and flags for every span:
 * these two getters are left unchecked. */
CtContents CvPrimitiveGetContents(CtPrim prim) { return prim ? prim->contents : nullptr; }

SS_JOURNALLED(CtStatus, CvPrimitiveSetContents, (CtPrim prim, CtContents contents), prim,
              contents) {
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetContents")) return s;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetContents")) return s;
  return pg_set_contents(prim, contents);
}

CtStatus pg_set_contents(CtPrim prim, CtContents contents) {
  CtData d;
  CvDataSetGenericPtr(&d, contents);
  return pg_prim_set_property(prim, CV_PROP_PRIM_CONTENTS, &d);
}

CtPrimFlag CvPrimitiveGetFlags(CtPrim prim) { return prim ? prim->flags : 0; }

CtStatus pg_set_flags(CtPrim prim, CtPrimFlag flags) {
  if (prim) prim->flags = flags;
  return 0;
}

/* Set or clear bit on prim, or on every member when prim is a group. */
static void pg_flag_apply(CtPrim prim, CtPrimFlag bit, bool set, int depth) {
  if (!prim) return;
  if ((prim->flags & CV_PRIM_TYPE_MASK) == CV_PRIM_TYPE_GROUP) {
    if (depth > 256) return; /* a group that contains itself */
    CtPref list = (CtPref)pg_get_ptr(prim, prim->data, CV_PROP_PRIM_PREFS);
    if (!list) return;
    CtPref r = list;
    do {
      r = r->next;
      pg_flag_apply((CtPrim)r->item, bit, set, depth + 1);
    } while (r != list);
    return;
  }
  if (set)
    prim->flags |= bit;
  else
    prim->flags &= ~bit;
}

SS_JOURNALLED(CtStatus, CvPrimitiveSetSidedness, (CtPrim prim, CtBoolean sided), prim, sided) {
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetSidedness")) return s;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetSidedness")) return s;
  return pg_prim_set_sidedness(prim, sided);
}
CtStatus pg_prim_set_sidedness(CtPrim prim, CtBoolean sided) {
  pg_flag_apply(prim, CV_PRIM_FLAG_SIDED, sided != 0, 0);
  return 0;
}
CtBoolean CvPrimitiveGetSidedness(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetSidedness")) return CV_FALSE;
  return prim && (prim->flags & CV_PRIM_FLAG_SIDED) ? CV_TRUE : CV_FALSE;
}
SS_JOURNALLED(CtStatus, CvPrimitiveSetShadowCast, (CtPrim prim, CtBoolean casts), prim, casts) {
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetShadowCast")) return s;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetShadowCast")) return s;
  pg_flag_apply(prim, CV_PRIM_FLAG_NO_SHADOW_CAST, casts == 0, 0);
  return 0;
}
CtBoolean CvPrimitiveGetShadowCast(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetShadowCast")) return CV_FALSE;
  return prim && !(prim->flags & CV_PRIM_FLAG_NO_SHADOW_CAST) ? CV_TRUE : CV_FALSE;
}
SS_JOURNALLED(CtStatus, CvPrimitiveSetShadowReceive, (CtPrim prim, CtBoolean receives), prim,
              receives) {
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetShadowReceive")) return s;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetShadowReceive")) return s;
  pg_flag_apply(prim, CV_PRIM_FLAG_NO_SHADOW_RECEIVE, receives == 0, 0);
  return 0;
}
CtBoolean CvPrimitiveGetShadowReceive(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetShadowReceive")) return CV_FALSE;
  return prim && !(prim->flags & CV_PRIM_FLAG_NO_SHADOW_RECEIVE) ? CV_TRUE : CV_FALSE;
}
SS_JOURNALLED(CtStatus, CvPrimitiveSetBackDrop, (CtPrim prim, CtBoolean backdrop), prim, backdrop) {
  if (CtStatus s = ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetBackDrop")) return s;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetBackDrop")) return s;
  pg_flag_apply(prim, CV_PRIM_FLAG_BACKDROP, backdrop != 0, 0);
  return 0;
}
CtBoolean CvPrimitiveGetBackDrop(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetBackDrop")) return CV_FALSE;
  return prim && (prim->flags & CV_PRIM_FLAG_BACKDROP) ? CV_TRUE : CV_FALSE;
}

CtStatus CvPrimitiveDebug(CtPrim prim) {
  return ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveDebug");
}

SS_JOURNALLED(CtPrim, CvPrimitiveCopy, (CtPrim prim, CtContents contents), prim, contents) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveCopy")) return nullptr;
  CtPrim copy = pg_copy_internal(prim, contents);
  pg_corr_free();
  return copy;
}
