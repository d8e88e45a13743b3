/* q3_attribute_classes.cpp - the two custom attribute classes: the
 * CastShadows flag of a light (an Int32, inherited, read from and written
 * to files) and the material attribute (a kernel material handle attached
 * to geometry, readable from files), with the shared code that puts an
 * attribute on, or reads it from, a shape or a set. */
#include "q3_front.h"

/* ---- CastShadows ---- */

static TQ3Status q3_cast_shadows_read(TQ3Object object, TQ3FileObject file) {
  // The number goes through a local variable, so a failed read returns before the object is
  // changed.
  TQ3Int32 value = 0;
  if (Q3Int32_Read(&value, file) != kQ3Success) return kQ3Failure;
  return Q3Corvane_BR_SetCastShadows(object, value);
}

// The size 4 is the one Int32 that q3_cast_shadows_write puts out, so the two must change
// together. The last argument is null because no buffer is allocated here that would need freeing
// afterwards.
static TQ3Status q3_cast_shadows_traverse(TQ3Object, void *data, TQ3ViewObject view) {
  return Q3XView_SubmitWriteData(view, 4, data, nullptr);
}

static TQ3Status q3_cast_shadows_write(const void *object, TQ3FileObject file) {
  return Q3Int32_Write(*(const TQ3Int32 *)object, file);
}

// Answers are either functions or plain values cast to a function pointer, as for the inherit flag
// and the class version. A method not listed gets null.
static TQ3XFunctionPointer q3_cast_shadows_metahandler(TQ3XMethodType method) {
  switch (method) {
  case kQ3XMethodTypeAttributeInherit: return (TQ3XFunctionPointer)(uintptr_t)kQ3True;
  case kQ3XMethodTypeObjectReadData: return (TQ3XFunctionPointer)q3_cast_shadows_read;
  case kQ3XMethodTypeObjectTraverse: return (TQ3XFunctionPointer)q3_cast_shadows_traverse;
  case kQ3XMethodTypeObjectWrite: return (TQ3XFunctionPointer)q3_cast_shadows_write;
  case kQ3XMethodTypeObjectClassVersion: return (TQ3XFunctionPointer)(uintptr_t)Q3_CLASS_VERSION;
  default: return nullptr;
  }
}

// A name that is already registered is left alone, together with the globals. The result is 1 even
// when registration fails, so callers learn of that only from the globals, which then keep their
// earlier values.
CtInt32 q3_register_cast_shadows_class(void) {
  if (!Q3ObjectHierarchy_IsNameRegistered(Q3_CAST_SHADOWS_CLASS_NAME)) {
    TQ3AttributeType type = 0;
    q3_globals.cast_shadows_class = Q3XAttributeClass_Register(
        &type, Q3_CAST_SHADOWS_CLASS_NAME, sizeof(TQ3Int32), q3_cast_shadows_metahandler);
    if (q3_globals.cast_shadows_class) q3_globals.cast_shadows_type = type;
  }
  return 1;
}

// Clearing the class makes a repeated call do nothing, and the zero type turns later
// q3_set_attribute calls with it into no-ops.
CtInt32 q3_unregister_cast_shadows_class(void) {
  if (q3_globals.cast_shadows_class) {
    Q3XObjectHierarchy_UnregisterClass(q3_globals.cast_shadows_class);
    q3_globals.cast_shadows_class = nullptr;
    q3_globals.cast_shadows_type = 0;
  }
  return 1;
}

/* ---- Material ---- */

/* Every copy of the element copies the handle; the material stays its
 * maker's. */
static TQ3Status q3_material_copy(const void *from, void *to) {
  *(CtMaterial *)to = *(const CtMaterial *)from;
  return kQ3Success;
}

// Nothing is freed, since other copies of the element may hold the same handle.
static TQ3Status q3_material_delete(void *) { return kQ3Success; }

static TQ3XFunctionPointer q3_material_metahandler(TQ3XMethodType method) {
  switch (method) {
  // One function serves all five kinds of copy because the element is just a handle, with nothing
  // in it to duplicate.
  case kQ3XMethodTypeAttributeCopyInherit:
  case kQ3XMethodTypeElementCopyAdd:
  case kQ3XMethodTypeElementCopyDuplicate:
  case kQ3XMethodTypeElementCopyGet:
  case kQ3XMethodTypeElementCopyReplace: return (TQ3XFunctionPointer)q3_material_copy;
  case kQ3XMethodTypeElementDelete: return (TQ3XFunctionPointer)q3_material_delete;
  case kQ3XMethodTypeAttributeInherit: return (TQ3XFunctionPointer)(uintptr_t)kQ3True;
  case kQ3XMethodTypeObjectReadData: return (TQ3XFunctionPointer)q3_material_read_data;
  case kQ3XMethodTypeObjectClassVersion: return (TQ3XFunctionPointer)(uintptr_t)Q3_CLASS_VERSION;
  default: return nullptr;
  }
}

// There is no check for an existing name here, and failure is reported as 0. The globals are
// written only after success, so a failed call leaves them as they were.
CtInt32 q3_register_material_class(const char *name) {
  TQ3AttributeType type = 0;
  TQ3XObjectClass cls =
      Q3XAttributeClass_Register(&type, name, sizeof(CtMaterial), q3_material_metahandler);
  if (!cls) return 0;
  q3_globals.material_attribute_class = cls;
  q3_globals.material_attribute_type = type;
  return 1;
}

CtInt32 q3_unregister_material_class(void) {
  if (q3_globals.material_attribute_class) {
    Q3XObjectHierarchy_UnregisterClass(q3_globals.material_attribute_class);
    q3_globals.material_attribute_class = nullptr;
    q3_globals.material_attribute_type = 0;
  }
  return 1;
}

/* ---- Attributes on shapes and sets ---- */

TQ3Status q3_set_attribute(TQ3Object object, TQ3ElementType type, const void *value) {
  // Type 0 is what unregistering leaves behind; it counts as success with nothing stored.
  if (type == 0) return kQ3Success;
  if (Q3Object_IsType(object, kQ3SharedTypeShape)) {
    TQ3SetObject set = nullptr;
    // A geometry is also a shape, so it must be singled out here: its attributes live in its
    // attribute set, other shapes' in their general set.
    if (Q3Object_IsType(object, kQ3ShapeTypeGeometry)) {
      Q3Geometry_GetAttributeSet(object, &set);
      if (!set) {
        set = Q3AttributeSet_New();
        // On failure the new set has no other holder and is disposed of here.
        if (!set || Q3Geometry_SetAttributeSet(object, set) != kQ3Success) {
          if (set) Q3Object_Dispose(set);
          return kQ3Failure;
        }
      }
    } else {
      Q3Shape_GetSet(object, &set);
      if (!set) {
        set = Q3Set_New();
        if (!set || Q3Shape_SetSet(object, set) != kQ3Success) {
          if (set) Q3Object_Dispose(set);
          return kQ3Failure;
        }
      }
    }
    TQ3Status status = Q3Set_Add(set, type, value);
    // This gives up only the local reference. For a set made above, creation gives one reference,
    // attaching it adds the object's own, and this leaves one, so the added element stays with the
    // object.
    Q3Object_Dispose(set);
    return status;
  }
  if (Q3Object_IsType(object, kQ3SharedTypeSet)) return Q3AttributeSet_Add(object, type, value);
  return kQ3Failure;
}

// The value is written only when the attribute is found. Type 0 returns success without touching
// it, so the caller should fill in a default beforehand.
TQ3Status q3_get_attribute(TQ3Object object, TQ3ElementType type, void *value) {
  if (type == 0) return kQ3Success;
  if (Q3Object_IsType(object, kQ3SharedTypeShape)) {
    TQ3SetObject set = nullptr;
    if (Q3Object_IsType(object, kQ3ShapeTypeGeometry))
      Q3Geometry_GetAttributeSet(object, &set);
    else
      Q3Shape_GetSet(object, &set);
    if (!set) return kQ3Failure;
    // Looking first makes an absent attribute a plain failure, with no attempt to get it.
    TQ3Status status = Q3Set_Contains(set, type) ? Q3Set_Get(set, type, value) : kQ3Failure;
    Q3Object_Dispose(set);
    return status;
  }
  if (Q3Object_IsType(object, kQ3SharedTypeSet))
    return Q3AttributeSet_Contains(object, type) ? Q3AttributeSet_Get(object, type, value)
                                                 : kQ3Failure;
  return kQ3Failure;
}
