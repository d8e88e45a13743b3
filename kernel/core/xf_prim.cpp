/* xf_prim.cpp - transforms attached to primitives: the property
 * CV_PROP_PRIM_TRANSFORM with its callbacks, and CvPrimitiveSetTransform
 * and CvPrimitiveGetTransform.
 *
 * Every primitive that holds a transform holds one reference to it, so a
 * transform shared by many primitives lives until its maker has destroyed
 * it and the last of those primitives is gone; it counts as held
 * (ss_handle_hold_by) as long, so that a frame's primitives' transforms are
 * not changed while it is drawn. A group takes no transform
 * itself: setting one on a group sets it on each member and maps the
 * group's box. */
#include "pg_internal.h"
#include "ss_handle.h"
#include "xf_apply.h"
#include "xf_prim.h"
#include "xf_vars.h"
#include "interp/ss_journ.h"

static CtTransform *xf_slot(CtPrim prim) {
  return (CtTransform *)pg_addr(prim, prim->data, CV_PROP_PRIM_TRANSFORM);
}

static CtStatus xf_p_create(CtPrim prim) {
  if (CtTransform *slot = xf_slot(prim)) *slot = nullptr;
  return 0;
}

static CtStatus xf_p_destroy(CtPrim prim) {
  CtTransform *slot = xf_slot(prim);
  if (slot && *slot) {
    ss_handle_release_by(prim, *slot);
    xf_record_release(*slot);
    *slot = nullptr;
  }
  return 0;
}

/* Primitives whose contents lack the property read it as null. */
/* Holder rule: the kernel's own. */
static CtTransform xf_null_slot;

static CtStatus xf_p_default(CtPrim, CtData *out) {
  xf_null_slot = nullptr;
  CvDataSetGenericPtr(out, &xf_null_slot);
  return 0;
}

static CtStatus xf_p_copy(CtPrim source, CtPrim destination) {
  CtTransform *from = xf_slot(source), *to = xf_slot(destination);
  if (!to) return 0;
  *to = from ? *from : nullptr;
  if (*to) {
    (*to)->references++;
    ss_handle_hold_by(destination, *to);
  }
  return 0;
}

static void xf_p_debug(CtPrim prim) {
  CtTransform *slot = xf_slot(prim);
  xf_debug_report(slot ? *slot : nullptr);
}

CtStatus xf_prim_declare(void) {
  if (!pg_state) return 0; /* no geometry module: primitives cannot hold transforms */
  CtProp p = CvPrimitiveDeclareProperty("cvxform:transform:291", CV_TYPE_POINTER, 1);
  if (p != CV_PROP_PRIM_TRANSFORM) return CV_STATUS_ERROR_ARGUMENT;
  CvPropertySetCallBack(p, CV_PROP_CALL_PRIM_CREATE, (CtFunction)xf_p_create);
  CvPropertySetCallBack(p, CV_PROP_CALL_PRIM_DESTROY, (CtFunction)xf_p_destroy);
  CvPropertySetCallBack(p, CV_PROP_CALL_PRIM_DEFAULT, (CtFunction)xf_p_default);
  CvPropertySetCallBack(p, CV_PROP_CALL_PRIM_COPY, (CtFunction)xf_p_copy);
  CvPropertySetCallBack(p, CV_PROP_CALL_PRIM_DEBUG, (CtFunction)xf_p_debug);
  return 0;
}

CtTransform CvPrimitiveGetTransform(CtPrim prim) {
  if (!prim || !pg_state || ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetTransform"))
    return nullptr;
  return xf_prim_transform(prim);
}

CtTransform xf_prim_transform(CtPrim prim) {
  if (!prim || !pg_state) return nullptr;
  CtData d;
  if (pg_prim_get_property(prim, CV_PROP_PRIM_TRANSFORM, &d) != 0 || !d.value.ptr) return nullptr;
  return *(CtTransform *)d.value.ptr;
}

SS_JOURNALLED(CtStatus, CvPrimitiveSetTransform, (CtPrim prim, CtTransform t), prim, t) {
  if (!prim || !pg_state) return CV_STATUS_ERROR_ARGUMENT;
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetTransform") ||
      ss_handle_check(t, SS_KIND_TRANSFORM, "CvPrimitiveSetTransform"))
    return CV_STATUS_ERROR_ARGUMENT;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveSetTransform")) return s;
  return xf_prim_set_transform(prim, t);
}

CtStatus xf_prim_set_transform(CtPrim prim, CtTransform t) {
  if (!prim || !pg_state) return CV_STATUS_ERROR_ARGUMENT;
  if ((prim->flags & CV_PRIM_TYPE_MASK) == CV_PRIM_TYPE_GROUP) {
    CtData d;
    CtStatus status = CvPrimitiveGetProperty(prim, CV_PROP_PRIM_PREFS, &d);
    CtPref members = (status == 0 && d.value.ptr) ? *(CtPref *)d.value.ptr : nullptr;
    if (members) {
      /* A list is held by its tail: the first member is the tail's next. */
      CtPref node = members;
      do {
        node = node->next;
        if (node->item) status = xf_prim_set_transform((CtPrim)node->item, t);
        if (status) return status;
      } while (node != members);
    }
    if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_BOUNDS, &d) == 0 && d.value.ptr) {
      CtBounds box, mapped;
      memcpy(&box, d.value.ptr, sizeof box);
      xf_own_bounds(&mapped, &box, t);
      CvDataSetGenericPtr(&d, &mapped);
      status = pg_prim_set_property(prim, CV_PROP_PRIM_BOUNDS, &d);
    }
    return status;
  }
  CtTransform current = xf_prim_transform(prim);
  if (t != current) {
    /* The old transform is let go only once the new one is stored: a
     * failed write leaves the primitive holding what it had. */
    if (t) t->references++;
    CtData d;
    CvDataSetGenericPtr(&d, &t);
    CtStatus status = pg_prim_set_property(prim, CV_PROP_PRIM_TRANSFORM, &d);
    if (status) {
      if (t) t->references--;
      return status;
    }
    ss_handle_hold_by(prim, t);
    if (current) {
      ss_handle_release_by(prim, current);
      xf_record_release(current);
    }
  }
  if (t)
    pg_set_flags(prim, prim->flags | CV_PRIM_FLAG_TRANSFORM);
  else
    pg_set_flags(prim, prim->flags & ~CV_PRIM_FLAG_TRANSFORM);
  return 0;
}

CtFunction xf_prim_set_function(void) { return (CtFunction)CvPrimitiveSetTransform; }
