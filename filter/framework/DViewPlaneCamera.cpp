#include "framework/DViewPlaneCamera.h"

DViewPlaneCamera::DViewPlaneCamera() {
    const TQ3ViewPlaneCameraData data{current, current.placement.cameraLocation.z, 50.0f, 35.0f, 50.0f, 35.0f};
    Adopt(Q3ViewPlaneCamera_New(&data));
    kind = 3;
}
