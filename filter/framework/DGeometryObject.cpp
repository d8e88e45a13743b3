/*
 * Holds one reference to a geometry and decorates it through its attribute set. Writing runs from
 * SetName or SetTag, which wrap a new string object in an element, to AddElement, which finds or
 * creates the set and adds the element. Reading runs the other way: ReadElement fetches the
 * element and CopyText copies its characters out. The writers report failure through CheckNil and
 * CheckStatus, the static readers by returning false.
 */
#include "framework/DGeometryObject.h"

#include <cstring>

#include "framework/DScopedReference.h"
#include "framework/DViewerObject.h"

DGeometryObject::DGeometryObject(TQ3GeometryObject g) {
    fGeometry = g != nullptr ? Q3Shared_GetReference(g) : nullptr;
}

DGeometryObject::~DGeometryObject() {
    if (fGeometry != nullptr) Q3Object_Dispose(fGeometry);
}

void DGeometryObject::Adopt(TQ3GeometryObject made) {
    // The old geometry goes before the new one is stored, so made must not be the reference
    // already held. No extra reference is taken.
    if (fGeometry != nullptr) Q3Object_Dispose(fGeometry);
    fGeometry = made;
}

void DGeometryObject::Submit(const DViewerObject& viewer) const {
    CheckStatus(Q3Geometry_Submit(fGeometry, viewer.GetQ3Object()));
}

void DGeometryObject::AddElement(TQ3ElementType type, const void* data) {
    CheckNil(fGeometry);
    DScopedReference set;
    CheckStatus(Q3Geometry_GetAttributeSet(fGeometry, set.Out()));
    // Success with a null set means that the geometry has none yet. The new set must be attached
    // before the element is added, or the element would be lost with the local reference.
    if (set.Get() == nullptr) {
        *set.Out() = Q3AttributeSet_New();
        CheckNil(set.Get());
        CheckStatus(Q3Geometry_SetAttributeSet(fGeometry, set.Get()));
    }
    CheckStatus(Q3Set_Add(set.Get(), type, data));
}

void DGeometryObject::SetName(const char* name) {
    DScopedReference string(Q3CString_New(name));
    CheckNil(string.Get());
    // The set's element takes a reference of its own.
    const NameAttributeElement element{string.Get()};
    AddElement(name_attribute_type, &element);
}

void DGeometryObject::SetTag(const char* name, std::int32_t value) {
    DScopedReference string(Q3CString_New(name));
    CheckNil(string.Get());
    const TagAttributeElement element{string.Get(), value};
    AddElement(tag_attribute_type, &element);
}

namespace {

// The element of the type in the attribute set of a geometry, read into data
// (its string a new reference); false for anything else.
bool ReadElement(TQ3Object object, TQ3ElementType type, void* data) {
    if (object == nullptr || type == 0 || !Q3Object_IsType(object, kQ3ShapeTypeGeometry))
        return false;
    DScopedReference set;
    if (Q3Geometry_GetAttributeSet(object, set.Out()) != kQ3Success || set.Get() == nullptr)
        return false;
    return Q3AttributeSet_Get(set.Get(), type, data) == kQ3Success;
}

// The text of a string object into out when it fits with its zero.
bool CopyText(TQ3StringObject string, char* out, std::size_t size) {
    char* text = nullptr;
    if (Q3CString_GetString(string, &text) != kQ3Success || text == nullptr) return false;
    const std::size_t length = std::strlen(text);
    // Strictly less leaves room for the zero: a name of 7 characters needs a size of 8.
    const bool fits = out != nullptr && length < size;
    if (fits) std::memcpy(out, text, length + 1);
    // The 3D system allocated this text for the caller, so it is released whether or not it
    // fitted.
    Q3CString_EmptyData(&text);
    return fits;
}

} // namespace

bool DGeometryObject::GetName(TQ3Object object, char* out, std::size_t size) {
    NameAttributeElement element{};
    if (!ReadElement(object, name_attribute_type, &element)) return false;
    // Takes over the reference that came with the element, so every return below releases it.
    DScopedReference string(element.string);
    return string.Get() != nullptr && CopyText(string.Get(), out, size);
}

bool DGeometryObject::GetTagName(TQ3Object object, char* out, std::size_t size) {
    TagAttributeElement element{};
    if (!ReadElement(object, tag_attribute_type, &element)) return false;
    DScopedReference string(element.string);
    return string.Get() != nullptr && CopyText(string.Get(), out, size);
}

bool DGeometryObject::GetTag(TQ3Object object, TagAttributeElement* out) {
    if (out == nullptr) return false;
    TagAttributeElement element{};
    // Reads into a local first, so out keeps its old content on failure.
    if (!ReadElement(object, tag_attribute_type, &element)) return false;
    *out = element;
    return true;
}
