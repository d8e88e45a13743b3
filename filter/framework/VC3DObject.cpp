/*
 * Supplies the default visitor dispatch, used where a subclass does not override it.
 */
#include "framework/VC3DObject.h"

#include "framework/VCVisitor.h"

void VC3DObject::Accept(VCVisitor& visitor) {
    visitor.VisitObject(*this);
}
