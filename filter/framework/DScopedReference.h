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
    explicit DScopedReference(TQ3Object object) : object_(object) {}
    ~DScopedReference() { Reset(); }
    DScopedReference(const DScopedReference&) = delete;
    DScopedReference& operator=(const DScopedReference&) = delete;

    TQ3Object Get() const { return object_; }
    // For the 3D system's "Get" calls, which hand out a new reference: the
    // previous one is disposed of first.
    TQ3Object* Out() {
        Reset();
        return &object_;
    }
    // Hands the reference over to the caller, who disposes of it.
    TQ3Object Release() { return std::exchange(object_, nullptr); }
    void Reset() {
        if (object_ != nullptr) Q3Object_Dispose(std::exchange(object_, nullptr));
    }

private:
    TQ3Object object_ = nullptr;
};
