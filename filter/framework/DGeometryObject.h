// DGeometryObject: the base of the geometry wrappers. It owns one 3D system
// geometry (none until a kind makes it), submits it into a view, and names or
// tags it with the filter's name and tag elements, through which a pick tells
// which handle or object it hit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/DObject.h"
#include "framework/NameTagAttributes.h"

class DViewerObject;

class DGeometryObject : public DShapeObject {
public:
    // No geometry.
    DGeometryObject() = default;
    // Shares g (a reference of its own; null allowed).
    explicit DGeometryObject(TQ3GeometryObject g);
    ~DGeometryObject() override;
    TQ3Object GetQ3Object() const override { return fGeometry; }

    // Only inside a pass of the viewer's view ('q3Fl' otherwise).
    void Submit(const DViewerObject& viewer) const;

    // A name or a tag (name and value) in the geometry's attribute set, which
    // the geometry gets when it has none. The element classes must be
    // registered. 'nilP' without a geometry, 'q3Fl' when the set refuses.
    void SetName(const char* name);
    void SetTag(const char* name, std::int32_t value);

    // The name, or the tag's name, of any object into out, which holds size
    // bytes: true when the object is a geometry with a name that fits with its
    // terminating zero. Never throws; a name that does not fit leaves out as
    // it was.
    static bool GetName(TQ3Object object, char* out, std::size_t size);
    static bool GetTagName(TQ3Object object, char* out, std::size_t size);
    // The whole tag element; the string is a new reference that the caller
    // disposes of.
    static bool GetTag(TQ3Object object, TagAttributeElement* out);

protected:
    // Takes over a geometry just made (null allowed), disposing of the one
    // held before.
    void Adopt(TQ3GeometryObject made);

    TQ3GeometryObject fGeometry = nullptr;

private:
    void AddElement(TQ3ElementType type, const void* data);
};
