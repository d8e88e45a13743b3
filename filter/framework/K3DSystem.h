// K3DSystem: the one object of a filter run that brings the 3D system up and
// down. Its construction initialises the 3D system, registers the kernel
// renderer (when its library is bound, KernelRendererBinding.h) and the name
// and tag element classes; its destruction undoes this in reverse and closes
// the 3D system. The concrete system of the application adds the scene
// picker and the view-matrix loop that manipulators reach through the
// instance.
//
// A start-up that fails at an element class leaves nothing behind: what was
// registered is unregistered, the 3D system is closed, the instance is null
// again and the code ('q3Fl') goes on to the caller, so a second start-up
// begins from scratch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/Singleton.h"

struct DBoundingSphere;
class DCameraObject;
class K3DPicker;
class K3DViewMatrix;
class KVector3D;

// What camera fitting needs of a light manager: the largest distance from the
// point to any of its lights (0 without lights).
class KLightReach {
public:
    virtual float MaxLightDistance(const KVector3D& point) = 0;

protected:
    ~KLightReach() = default;
};

class K3DSystem : public Singleton<K3DSystem> {
public:
    // Throws 'q3Fl' when an element class cannot be registered.
    K3DSystem();
    // Never throws.
    virtual ~K3DSystem();

    virtual K3DPicker* GetPicker() = 0;
    virtual K3DViewMatrix* GetViewMatrix() = 0;

    // Whether that many bytes can still be had: always true.
    static bool CheckMemory(std::size_t bytes);
    // Clears the low-memory flag when it is set and the amount can be had;
    // false only when that check fails.
    bool RecoverMemory(std::size_t bytes);
    // Set by the renderer choice when a render had to be skipped.
    void SetLowMemory(bool low) { fLowMemory = low; }
    bool IsLowMemory() const { return fLowMemory; }

    // The 3D system is part of the build: true, and version 0x10500.
    static bool IsPresent();
    static std::uint32_t GetVersion();

    // Places the camera so that the sphere (and the lights, when given) fill
    // its view: on +z of the centre at 2 x 1.2 r, looking at the centre.
    static void FitCameraToScene(DCameraObject& camera, const DBoundingSphere& sphere,
                                 KLightReach* lights);
    static void FitCameraToSphere(DCameraObject& camera, const DBoundingSphere& sphere);

private:
    bool fLowMemory = false;
};
