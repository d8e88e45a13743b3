// The four entries of the kernel renderer library that the filter calls: the
// registration of its renderer class with the 3D system, the unregistration,
// the kernel's initialisation, and the switch that lets a material's
// transparency reach the alpha of the rendered pixels.
//
// The filter does not link the renderer library: the entries are reached
// through one binding record, empty at load, filled once (by the application
// from the library beside the filter, or by a test with doubles). An entry
// left null is not called; the 3D system then simply has no kernel renderer.
#pragma once

#include <cstdint>

#include "qd3d.h"

struct KernelRendererEntries {
    // 1 when the class is registered, 0 otherwise.
    std::int32_t (*registerClass)(const char* className, const char* nickname,
                                  const char* splashText, const char* materialClassName) = nullptr;
    TQ3Status (*unregisterClass)() = nullptr;
    TQ3Status (*initialise)() = nullptr;
    TQ3Status (*setTransparencyAffectsAlpha)(TQ3RendererObject renderer, TQ3Int32 value) = nullptr;
};

// The class name and nickname the kernel renderer is registered under; the
// nickname is also how the renderer list recognises it.
inline constexpr const char* kKernelRendererClassName =
    "CorvanDesign:Renderer:Brisa:Quintara:Emberline";
inline constexpr const char* kKernelRendererNickname = "Corvane Brisa for Emberline";

// The binding in use (every entry null until bound).
const KernelRendererEntries& GetKernelRendererEntries();
// Replaces the binding; an empty record unbinds. A library bound by path is
// released then, so rebind only while no 3D system runs.
void BindKernelRenderer(const KernelRendererEntries& entries);
// Binds the four entries of the renderer library at an absolute path; false
// (and the binding unchanged) when the library or one of the entries is
// missing. The library stays loaded until the binding is replaced.
bool BindKernelRendererLibrary(const char* absolutePath);
