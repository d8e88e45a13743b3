// DViewPlaneCamera: a perspective camera described by a view plane at the
// distance of the camera location's z, 100 x 70 across, centred at (50, 35).
#pragma once

#include "framework/DCameraObject.h"

class DViewPlaneCamera : public DCameraObject {
public:
    DViewPlaneCamera();
};
