// Values of attributes and elements: their sizes and how a value is copied
// and released, shared by sets and triangle-mesh attribute arrays. The
// surface-shader attribute holds a shader reference; custom elements use
// their class's copy-duplicate and delete methods.
#include "q3_core.h"

#include <cstring>

// Finds a value's byte size and its class, which the copy and delete calls below then use to pick
// their path. Built-in attribute types get a fixed size and a null class, while registered element
// classes report their own size. A result of 0 with a null class means an unknown type or one of
// the two base types.
uint32_t q3_element_size(TQ3ElementType type, Q3Class **cls) {
    *cls = nullptr;
    switch (type) {
    case kQ3AttributeTypeSurfaceUV:
    case kQ3AttributeTypeShadingUV:
        return sizeof(TQ3Param2D);
    case kQ3AttributeTypeNormal:
        return sizeof(TQ3Vector3D);
    case kQ3AttributeTypeAmbientCoefficient:
    case kQ3AttributeTypeSpecularControl:
        return sizeof(float);
    case kQ3AttributeTypeDiffuseColor:
    case kQ3AttributeTypeSpecularColor:
    case kQ3AttributeTypeTransparencyColor:
        return sizeof(TQ3ColorRGB);
    case kQ3AttributeTypeSurfaceTangent:
        return sizeof(TQ3Tangent2D);
    case kQ3AttributeTypeHighlightState:
        return sizeof(TQ3Switch);
    case kQ3AttributeTypeSurfaceShader:
        return sizeof(TQ3SurfaceShaderObject);
    default:
        break;
    }
    Q3Class *c = q3_class_find(type);
    if (!c || !q3_class_is(c, kQ3ObjectTypeElement) || c->type == kQ3ObjectTypeElement || c->type == kQ3ElementTypeAttribute)
        return 0;
    *cls = c;
    return c->elementSize;
}

TQ3Status q3_value_duplicate(TQ3ElementType type, Q3Class *cls, const void *from, void *to, uint32_t size) {
    if (cls) {
        // A class without a copy method falls through to the plain byte copy below.
        auto dup = reinterpret_cast<TQ3XElementCopyDuplicateMethod>(q3_class_method(cls, kQ3XMethodTypeElementCopyDuplicate));
        if (dup)
            return dup(from, to);
    }
    if (type == kQ3AttributeTypeSurfaceShader) {
        TQ3Object shader = *static_cast<const TQ3Object *>(from);
        // A non-null object that is not a shader fails before anything is written to the
        // destination.
        if (shader && !q3_check(shader, kQ3ShapeTypeShader))
            return kQ3Failure;
        *static_cast<TQ3Object *>(to) = q3_ref(shader);
        return kQ3Success;
    }
    if (size)
        std::memcpy(to, from, size);
    return kQ3Success;
}

void q3_value_delete(TQ3ElementType type, Q3Class *cls, void *value) {
    // Values of a class without a delete method need no release, so the shader branch is not
    // reached for them.
    if (cls) {
        auto del = reinterpret_cast<TQ3XElementDeleteMethod>(q3_class_method(cls, kQ3XMethodTypeElementDelete));
        if (del)
            del(value);
        return;
    }
    // Gives back the reference taken in q3_value_duplicate; the storage of the value itself stays
    // with the caller.
    if (type == kQ3AttributeTypeSurfaceShader)
        q3_release(*static_cast<TQ3Object *>(value));
}
