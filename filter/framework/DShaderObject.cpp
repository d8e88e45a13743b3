/*
 * Wraps 3D system shaders so that each kind differs just in the call that makes its shader, with
 * ownership and submission in the base class.
 */
#include "framework/DShaderObject.h"

#include "framework/DViewerObject.h"

DShaderObject::DShaderObject(TQ3ShaderObject made) : fShader(made) {
    CheckNil(made);
}

DShaderObject::DShaderObject() : fShader(nullptr) {}

DShaderObject::~DShaderObject() {
    if (fShader != nullptr) Q3Object_Dispose(fShader);
}

void DShaderObject::Submit(DViewerObject* viewer) {
    // The viewer is checked before the shader, so a null viewer throws even when the wrapper is
    // empty.
    CheckNil(viewer);
    Submit(viewer->GetQ3Object());
}

void DShaderObject::Submit(TQ3ViewObject view) {
    if (fShader == nullptr) return;
    CheckStatus(Q3Shader_Submit(fShader, view));
}

DLambertIllumination::DLambertIllumination() : DShaderObject(Q3LambertIllumination_New()) {}

DNullIllumination::DNullIllumination() : DShaderObject(Q3NULLIllumination_New()) {}

DPhongIllumination::DPhongIllumination() : DShaderObject(Q3PhongIllumination_New()) {}
