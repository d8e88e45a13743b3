// K3DPicker: the picking loop of the 3D kit, with the questions a manipulator
// asks after a pick: which scene object was picked, which selection entry
// (when a selection handle was hit), and which entry stands for an object.
// The scene's picker answers them from the scene manager; here the entries
// are none.
#pragma once

#include "framework/DPickingLoop.h"

class K3DObject;
class K3DSelectedObject;

class K3DPicker : public DPickingLoop {
public:
    virtual K3DObject* GetPickedObject() = 0;
    virtual K3DSelectedObject* GetPickedSelection() { return nullptr; }
    virtual K3DSelectedObject* FindSelectedObject(K3DObject*) { return nullptr; }
};
