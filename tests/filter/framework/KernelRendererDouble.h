// A double of the kernel renderer library's four entries: registration
// registers a recording renderer class under the kernel renderer's class
// name and nickname; every call is counted, and the renderers given the
// transparency-affects-alpha switch are kept in order.
#pragma once

#include <vector>

#include "framework/KernelRendererBinding.h"
#include "qd3d.h"

struct KernelRendererDouble {
    int registers = 0;
    int unregisters = 0;
    int initialises = 0;
    std::vector<TQ3RendererObject> alphaRenderers;
    std::vector<TQ3Int32> alphaValues;
    TQ3XObjectClass rendererClass = nullptr;
    TQ3ObjectType rendererType = 0;

    // Binds all four entries (or, without registration, the other three).
    static void Bind(bool withRegistration = true);
    static void Unbind();
};

extern KernelRendererDouble gKernelDouble;
