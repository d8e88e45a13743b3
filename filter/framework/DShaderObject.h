// DShaderObject and the illumination shaders: each wrapper owns one 3D system
// shader and submits it into a view in front of the geometry it is to light.
// A group to which a shader was added keeps its own reference, so a temporary
// wrapper may go right after the shader was added.
#pragma once

#include "framework/DObject.h"

class DViewerObject;

class DShaderObject : public DShapeObject {
public:
    ~DShaderObject() override;
    TQ3Object GetQ3Object() const override { return fShader; }

    // Throws 'q3Fl' when the view refuses it; a wrapper without a shader
    // submits nothing.
    void Submit(DViewerObject* viewer);
    void Submit(TQ3ViewObject view);

protected:
    // Takes over a shader just made; null throws 'nilP'.
    explicit DShaderObject(TQ3ShaderObject made);
    // Holds no shader: Submit does nothing.
    DShaderObject();

    TQ3ShaderObject fShader;
};

class DLambertIllumination : public DShaderObject {
public:
    DLambertIllumination();
};

// Unlit: lines and curves drawn in their own colour.
class DNullIllumination : public DShaderObject {
public:
    DNullIllumination();
};

class DPhongIllumination : public DShaderObject {
public:
    DPhongIllumination();
};

// A texture shader's place in the family: it creates no shader (textures are
// applied to the text's groups by DTextureStorage), so it holds none and
// submits nothing. Nothing in the system makes one.
class DTextureShader : public DShaderObject {
public:
    DTextureShader() = default;
};
