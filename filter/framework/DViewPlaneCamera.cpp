/*
 * Makes a camera whose half sizes 50 and 35 about (50, 35) span 0 to 100 by 0 to 70.
 */
#include "framework/DViewPlaneCamera.h"

DViewPlaneCamera::DViewPlaneCamera() {
    const TQ3ViewPlaneCameraData data{
        fCurrent, fCurrent.placement.cameraLocation.z, 50.0f, 35.0f, 50.0f, 35.0f};
    Adopt(Q3ViewPlaneCamera_New(&data));
    fKind = 3;
}
