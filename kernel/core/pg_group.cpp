/* pg_group.cpp - groups and instances: their constructors and expanders.
 *
 * Both hold a shared list of member primitives and the union of the
 * members' world boxes. A group expands to its members as they are; an
 * instance expands to temporary copies of its members placed by the
 * instance's own transform (after any transform of the member itself) and
 * dressed in the instance's material and texture space. */
#include "pg_expand.h"
#include "xf_prim.h"
#include "interp/ss_journ.h"

/* The shading module's material and texture-space properties. */
#define PG_PROP_PRIM_MATERIAL 0x10Fu
#define PG_PROP_PRIM_TEXTURE_SPACE 0x110u

static CtPrim pg_make_component(CtPref members, CtPrimType type) {
  if (!pg_state) return nullptr;
  if (!pg_expand_ready()) return nullptr;
  CtPrim prim = CvPrimitiveCreate(pg_state->expand.component, type);
  if (!prim) return nullptr;
  CtPref list = nullptr;
  if (members) {
    list = CvPrimitiveReferenceCopy(members, CV_FALSE);
    if (!list) {
      CvPrimitiveDestroy(prim);
      return nullptr;
    }
    CtFloat box[6];
    pg_bounds_empty(box);
    CtPref node = list;
    do {
      node = node->next;
      if (!node->item) continue;
      CtFloat scratch[6];
      pg_bounds_include(box, pg_prim_world_bounds((CtPrim)node->item, scratch));
    } while (node != list);
    pg_bounds_close(box);
    CtData d;
    CvDataSetGenericPtr(&d, box);
    pg_prim_set_property(prim, CV_PROP_PRIM_BOUNDS, &d);
  }
  if (pg_prim_set_pointer(prim, CV_PROP_PRIM_PREFS, list) != 0) {
    CvPrimitiveReferenceDestroy(list, CV_FALSE);
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  return prim;
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateGroup, (CtPref members), members) {
  return pg_make_component(members, CV_PRIM_TYPE_GROUP);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateInstance, (CtPref members), members) {
  return pg_make_component(members, CV_PRIM_TYPE_INSTANCE);
}

CtPref pg_expand_group(CtPrim prim, CtContents, CtExpand) {
  CtPref members = (CtPref)pg_prim_pointer(prim, CV_PROP_PRIM_PREFS);
  if (!members) return nullptr;
  CtPref result = nullptr;
  CtPref node = members;
  do {
    node = node->next;
    if (!node->item) continue;
    CtPref ref = CvPrimitiveReferenceCreate((CtPrim)node->item);
    if (!ref) {
      pg_expand_note_failure(CV_STATUS_WARNING_MEMORY);
      CvPrimitiveReferenceDestroy(result, CV_FALSE);
      return nullptr;
    }
    result = CvPrimitiveReferenceAppend(result, ref);
  } while (node != members);
  return result;
}

/* A shading property of the instance handed on to a copy, when declared. */
static void pg_hand_on(CtPrim instance, CtPrim copy, CtProp prop) {
  if (!pg_desc(prop)) return;
  void *value = pg_prim_pointer(instance, prop);
  if (value) pg_prim_set_pointer(copy, prop, value);
}

CtPref pg_expand_instance(CtPrim prim, CtContents, CtExpand) {
  CtPref members = (CtPref)pg_prim_pointer(prim, CV_PROP_PRIM_PREFS);
  if (!members) return nullptr;
  CtTransform T = (prim->flags & CV_PRIM_FLAG_TRANSFORM) ? CvPrimitiveGetTransform(prim) : nullptr;
  CtPref result = nullptr;
  CtPref node = members;
  do {
    node = node->next;
    CtPrim member = (CtPrim)node->item;
    if (!member) continue;
    CtPrim c = CvPrimitiveCopy(member, nullptr);
    if (!c) {
      pg_expand_note_failure(CV_STATUS_WARNING_MEMORY);
      CvPrimitiveReferenceRelease(result);
      return nullptr;
    }
    if (T) {
      CtTransform A = (member->flags & CV_PRIM_FLAG_TRANSFORM) ? CvPrimitiveGetTransform(member) : nullptr;
      if (CvContentsFindOffset(CvPrimitiveGetContents(c), CV_PROP_PRIM_TRANSFORM) >= 0 && A) {
        /* The member's own placement first, then the instance's. */
        CtTransform B = CvTransformCopy(A);
        if (B) {
          CvTransformConcatenate(B, T);
          xf_prim_set_transform(c, B);
          CvTransformDestroy(B);
        }
      } else {
        xf_prim_set_transform(c, T);
      }
    }
    pg_hand_on(prim, c, PG_PROP_PRIM_MATERIAL);
    pg_hand_on(prim, c, PG_PROP_PRIM_TEXTURE_SPACE);
    pg_set_flags(c, c->flags | CV_PRIM_FLAG_TEMPORARY);
    CtPref ref = CvPrimitiveReferenceCreate(c);
    if (!ref) {
      pg_expand_note_failure(CV_STATUS_WARNING_MEMORY);
      CvPrimitiveDestroy(c);
      CvPrimitiveReferenceRelease(result);
      return nullptr;
    }
    result = CvPrimitiveReferenceAppend(result, ref);
  } while (node != members);
  return result;
}
