// DScopedReference: a temporary 3D system reference disposed of when the scope
// ends, also when a failure is thrown on the way out. Wrappers use it for the
// references they only borrow during one operation (a view's camera, a set
// asked from a view) and for objects they create before they can keep them.
#pragma once

#include <utility>

#include "qd3d.h"

class DScopedReference {
public:
    DScopedReference() = default;
    explicit DScopedReference(TQ3Object object) : fObject(object) {}
    ~DScopedReference() { Reset(); }
    DScopedReference(const DScopedReference&) = delete;
    DScopedReference& operator=(const DScopedReference&) = delete;

    TQ3Object Get() const { return fObject; }
    // For the 3D system's "Get" calls, which hand out a new reference: the
    // previous one is disposed of first.
    TQ3Object* Out() {
        Reset();
        return &fObject;
    }
    // Hands the reference over to the caller, who disposes of it.
    TQ3Object Release() { return std::exchange(fObject, nullptr); }
    void Reset() {
        if (fObject != nullptr) Q3Object_Dispose(std::exchange(fObject, nullptr));
    }

private:
    TQ3Object fObject = nullptr;
};
