/* 3D platform stand-in: sets and attribute sets.
 *
 * A set holds at most one element of each type, in the order first added.
 * Adding a type already present replaces its value. Values are copied in and
 * out; custom element classes copy through their methods (copy-add on add,
 * copy-replace on replacing, copy-get on get, copy-duplicate on duplication,
 * copy-inherit (else copy-duplicate) on inheritance, delete when an element
 * leaves a set or the set dies). The surface-shader attribute holds a
 * reference to its shader: adding takes one, Get hands out a new one.
 *
 * Standard attribute types and the sizes of their values:
 *   1 surface UV (TQ3Param2D)        2 shading UV (TQ3Param2D)
 *   3 normal (TQ3Vector3D)           4 ambient coefficient (float)
 *   5 diffuse colour (TQ3ColorRGB)   6 specular colour (TQ3ColorRGB)
 *   7 specular control (float)       8 transparency colour (TQ3ColorRGB)
 *   9 surface tangent (2 vectors)    10 highlight state (TQ3Switch)
 *   11 surface shader (TQ3SurfaceShaderObject)
 * Any other type must be a registered custom element class. Clearing a type
 * the set does not hold succeeds (there is nothing to clear).
 */
#ifndef QD3D_Q3_SETS_H
#define QD3D_Q3_SETS_H

#include "q3_types.h"

enum {
    kQ3ElementTypeNone = 0,
    kQ3AttributeTypeNone = 0,
    kQ3AttributeTypeSurfaceUV = 1,
    kQ3AttributeTypeShadingUV = 2,
    kQ3AttributeTypeNormal = 3,
    kQ3AttributeTypeAmbientCoefficient = 4,
    kQ3AttributeTypeDiffuseColor = 5,
    kQ3AttributeTypeSpecularColor = 6,
    kQ3AttributeTypeSpecularControl = 7,
    kQ3AttributeTypeTransparencyColor = 8,
    kQ3AttributeTypeSurfaceTangent = 9,
    kQ3AttributeTypeHighlightState = 10,
    kQ3AttributeTypeSurfaceShader = 11,
    kQ3AttributeTypeNumTypes = 12
};

typedef struct TQ3Tangent2D { TQ3Vector3D uTangent, vTangent; } TQ3Tangent2D;

Q3_EXTERN_C_BEGIN

TQ3SetObject Q3Set_New(void);
TQ3Status Q3Set_Add(TQ3SetObject set, TQ3ElementType type, const void *data);
TQ3Status Q3Set_Get(TQ3SetObject set, TQ3ElementType type, void *data);
TQ3Boolean Q3Set_Contains(TQ3SetObject set, TQ3ElementType type);
TQ3Status Q3Set_Clear(TQ3SetObject set, TQ3ElementType type);
TQ3Status Q3Set_Empty(TQ3SetObject set);
/* Iteration: start with kQ3ElementTypeNone; answers 0 after the last. */
TQ3Status Q3Set_GetNextElementType(TQ3SetObject set, TQ3ElementType *type);

TQ3AttributeSet Q3AttributeSet_New(void);
TQ3Status Q3AttributeSet_Add(TQ3AttributeSet set, TQ3AttributeType type, const void *data);
TQ3Status Q3AttributeSet_Get(TQ3AttributeSet set, TQ3AttributeType type, void *data);
TQ3Boolean Q3AttributeSet_Contains(TQ3AttributeSet set, TQ3AttributeType type);
TQ3Status Q3AttributeSet_Clear(TQ3AttributeSet set, TQ3AttributeType type);
TQ3Status Q3AttributeSet_Empty(TQ3AttributeSet set);
TQ3Status Q3AttributeSet_GetNextAttributeType(TQ3AttributeSet set, TQ3AttributeType *type);
/* result = the parent's inheritable attributes overridden by all of the
   child's. Parent and child may be null; result may be either of them. */
TQ3Status Q3AttributeSet_Inherit(TQ3AttributeSet parent, TQ3AttributeSet child, TQ3AttributeSet result);

Q3_EXTERN_C_END

#endif
