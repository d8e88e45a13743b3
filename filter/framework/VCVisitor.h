// VCVisitor: the other half of VC3DObject::Accept, a double dispatch over the
// scene's objects. A visitor overrides what it cares about: a model's visit
// goes to VisitObject unless VisitModel is overridden.
#pragma once

class VC3DObject;
class VCModel;

class VCVisitor {
public:
    virtual ~VCVisitor() = default;
    virtual void VisitModel(VCModel& model);
    virtual void VisitObject(VC3DObject&) {}
};
