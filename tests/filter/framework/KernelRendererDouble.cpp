/*
 * Routes the kernel renderer entries to functions that record into the one global gKernelDouble.
 * Bind resets it and installs them, and Unbind puts default entries back but leaves the records
 * readable.
 */
#include "KernelRendererDouble.h"

#include "qd3d/q3_recording_renderer.h"

KernelRendererDouble gKernelDouble;

namespace {

std::int32_t RegisterClass(const char* className, const char* nickname, const char*, const char*) {
    ++gKernelDouble.registers;
    const TQ3ObjectType types[] = {kQ3GeometryTypeBox};
    gKernelDouble.rendererClass =
        Q3RecordingRenderer_Register(className, nickname, types, 1, &gKernelDouble.rendererType);
    return gKernelDouble.rendererClass != nullptr ? 1 : 0;
}

TQ3Status UnregisterClass() {
    ++gKernelDouble.unregisters;
    // With no class registered, as on a second call in a row, the call is counted but fails.
    if (gKernelDouble.rendererClass == nullptr) return kQ3Failure;
    const TQ3Status status = Q3RecordingRenderer_Unregister(gKernelDouble.rendererClass);
    gKernelDouble.rendererClass = nullptr;
    return status;
}

TQ3Status Initialise() {
    ++gKernelDouble.initialises;
    return kQ3Success;
}

TQ3Status SetTransparencyAffectsAlpha(TQ3RendererObject renderer, TQ3Int32 value) {
    // Both vectors grow together, so index i is one call; no reference to the renderer is taken.
    gKernelDouble.alphaRenderers.push_back(renderer);
    gKernelDouble.alphaValues.push_back(value);
    return kQ3Success;
}

} // namespace

void KernelRendererDouble::Bind(bool withRegistration) {
    // Forgets rendererClass without unregistering it, so unregister before binding again.
    gKernelDouble = KernelRendererDouble{};
    KernelRendererEntries entries;
    if (withRegistration) entries.registerClass = RegisterClass;
    entries.unregisterClass = UnregisterClass;
    entries.initialise = Initialise;
    entries.setTransparencyAffectsAlpha = SetTransparencyAffectsAlpha;
    BindKernelRenderer(entries);
}

void KernelRendererDouble::Unbind() {
    BindKernelRenderer(KernelRendererEntries{});
}
