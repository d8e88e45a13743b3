// VC3DSystem: the application's 3D system. Beside bringing the 3D system up
// and down it owns the scene picker and the view-matrix loop that every
// manipulator reaches through the instance. Its members are made after the 3D
// system is open and go before it closes; so does the widget factory, which
// it releases on the way down.
#pragma once

#include "framework/K3DSystem.h"
#include "framework/VCPicker.h"
#include "framework/VCViewMatrix.h"

class VC3DSystem : public K3DSystem {
public:
    VC3DSystem() = default;
    ~VC3DSystem() override;

    K3DPicker* GetPicker() override { return &fPicker; }
    K3DViewMatrix* GetViewMatrix() override { return &fViewMatrix; }
    VCPicker& GetScenePicker() { return fPicker; }

private:
    VCPicker fPicker;
    VCViewMatrix fViewMatrix;
};
