// DObject, DSharable, DShapeObject: the bases of every wrapper of a 3D system
// object, and CheckStatus, which turns a failed 3D system call into a thrown
// code.
//
// A wrapper owns exactly one 3D system reference: its constructor creates the
// object (a null result throws 'nilP' through CheckNil) and its destructor
// disposes of it. Wrappers are not copied and do not count references; one that
// keeps a reference it was given takes a reference of its own. The three levels
// follow the 3D system's own tree (object, shared object, shape); each family
// keeps its reference in a field of its own and answers it from GetQ3Object.
#pragma once

#include "qd3d.h"

// Throws 'q3Fl' unless the status is kQ3Success; the 3D system's pending error
// is taken off its queue first, so a later caller does not see it.
void CheckStatus(TQ3Status status);

class DObject {
public:
    virtual ~DObject() = default;
    DObject(const DObject&) = delete;
    DObject& operator=(const DObject&) = delete;

    // The owned 3D system reference.
    virtual TQ3Object GetQ3Object() const = 0;

    // Throws 'nilP' when p is null.
    static void CheckNil(const void* p);

protected:
    DObject() = default;
};

class DSharable : public DObject {};

class DShapeObject : public DSharable {};
