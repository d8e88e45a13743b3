// DObjectHierarchy and DSubClassData: questions to the 3D system's class tree
// (the subclasses of a class, a class's name and type), as the renderer list
// asks them of the renderer classes.
#pragma once

#include <cstdint>

#include "qd3d.h"

// The direct subclasses of a class, filled by DObjectHierarchy. The type array
// belongs to the 3D system until EmptySubClassData; a holder that still has one
// when it goes out of scope (a failure thrown while its names were read) gives
// it back itself.
class DSubClassData {
public:
    DSubClassData() = default;
    DSubClassData(const DSubClassData&) = delete;
    DSubClassData& operator=(const DSubClassData&) = delete;
    virtual ~DSubClassData();

    TQ3SubClassData* Get() { return &fData; }
    std::uint32_t GetCount() const { return fData.numClasses; }
    // The type of subclass index (0-based, below GetCount).
    TQ3ObjectType GetType(std::uint32_t index) const { return fData.classTypes[index]; }

private:
    TQ3SubClassData fData{0, nullptr};
};

class DObjectHierarchy {
public:
    virtual ~DObjectHierarchy() = default;

    // Each throws 'q3Fl' when the 3D system refuses.
    void GetSubClassData(TQ3ObjectType parent, TQ3SubClassData* out);
    void EmptySubClassData(TQ3SubClassData* data);
    // The class's name; out is filled to its end with NUL bytes after it.
    void GetStringFromType(TQ3ObjectType type, char out[kQ3StringMaximumLength]);
    // The type of the class of that name; a name of 1024 characters or more is
    // cut to 1023.
    void GetTypeFromString(const char* name, TQ3ObjectType* out);
};
