// A 3D view on a window that submits one box, (-1, -1, -1) to (1, 1, 1), and
// counts its passes; a test can make a pass throw or ask for a redraw.
#pragma once

#include <functional>

#include "ViewerRig.h"
#include "framework/FailureCodes.h"
#include "framework/K3DBackView.h"
#include "framework/K3DView.h"

template <class Base>
class BoxViewOf : public Base {
public:
    explicit BoxViewOf(HWND window) : Base(window), fBox(NewBox({-1.0f, -1.0f, -1.0f}, 2, 2, 2)) {}
    ~BoxViewOf() override { Q3Object_Dispose(fBox); }

    K3DSceneManager* GetSceneManager() override { return nullptr; }
    void SubmitContent() override {
        ++passes;
        if (duringPass) duringPass();
        CheckStatus(Q3Object_Submit(fBox, this->GetViewer()->GetQ3Object()));
    }
    void Draw() override {
        ++draws;
        Base::Draw();
    }

    int passes = 0;
    int draws = 0;
    std::function<void()> duringPass;

private:
    TQ3GeometryObject fBox;
};

using BoxView = BoxViewOf<K3DView>;

// The grey of the box's front face at the centre of the view, lit by the
// default lights (Phong, default material: diffuse and specular 0.5,
// specular exponent 4), seen from (0, 0, 30): ambient 0.2 x 0.5; the
// directional light shines away from the face; the point light at
// (-10, 0, 10) reaches (0, 0, 1) along (-10, 0, 9) / sqrt(181), n.L =
// 9 / sqrt(181) = 0.66896, diffuse 0.5 x 0.66896, and its reflection meets
// the eye direction (0, 0, 1) at the same cosine, specular 0.5 x 0.66896^4.
inline constexpr float kFrontFaceGrey = 0.1f + 0.5f * 0.668965f + 0.5f * 0.200272f;
