/*
 * Makes one renderer from its class type, finds the name to list it under and passes queries and
 * configuration on to the 3D system. The renderer reference is held from construction until the
 * destructor disposes of it.
 */
#include "framework/DRendererObject.h"

#include <cstring>

#include "framework/FailureCodes.h"

DRendererObject::DRendererObject(TQ3ObjectType type) : fType(type) {
    fRenderer = Q3Renderer_NewFromType(type);
    CheckNil(fRenderer);
    if (type == kInteractiveRendererType) {
        Q3InteractiveRenderer_SetDoubleBufferBypass(fRenderer, kQ3True);
        Q3InteractiveRenderer_SetPreferences(fRenderer, -1, 0);
    }
    // A constructor that throws never reaches its destructor, so the renderer reference must be
    // disposed of here before the exception goes on.
    try {
        TQ3ObjectClassNameString name{};
        if (Q3RendererClass_GetNickNameString(type, name) != kQ3Success || name[0] == '\0') {
            // Fetches the error a failed nickname lookup may leave; that failure is expected,
            // since the class name serves instead.
            Q3Error_Get(nullptr);
            CheckStatus(Q3ObjectHierarchy_GetStringFromType(type, name));
        }
        SetNickName(name);
    } catch (...) {
        Q3Object_Dispose(fRenderer);
        throw;
    }
}

DRendererObject::~DRendererObject() {
    Q3Object_Dispose(fRenderer);
}

void DRendererObject::GetNickName(char* out) const {
    // strncpy pads with zeros up to the full size, so out needs room for 1024 bytes even when the
    // name has five letters.
    std::strncpy(out, fNickName, kNickNameSize);
}

void DRendererObject::SetNickName(const char* text) {
    std::strncpy(fNickName, text, kNickNameSize);
    // strncpy writes no terminator when the text has 1024 characters or more; such a name is cut
    // to 1023.
    fNickName[kNickNameSize - 1] = '\0';
}

bool DRendererObject::IsInteractive() const {
    return Q3Renderer_IsInteractive(fRenderer) == kQ3True;
}

bool DRendererObject::HasModalConfigure() const {
    return Q3Renderer_HasModalConfigure(fRenderer) == kQ3True;
}

void DRendererObject::ModalConfigure(bool& cancelled, TQ3DialogAnchor anchor) {
    TQ3Boolean result = kQ3False;
    // A failure throws before cancelled is assigned, so the caller's value is then unchanged.
    CheckStatus(Q3Renderer_ModalConfigure(fRenderer, anchor, &result));
    cancelled = result == kQ3True;
}

TQ3Status DRendererObject::GetConfigurationData(unsigned char* buffer, TQ3Uns32 size,
                                                TQ3Uns32* actualSize) {
    return Q3Renderer_GetConfigurationData(fRenderer, buffer, size, actualSize);
}

TQ3Status DRendererObject::SetConfigurationData(unsigned char* buffer, TQ3Uns32 size) {
    return Q3Renderer_SetConfigurationData(fRenderer, buffer, size);
}
