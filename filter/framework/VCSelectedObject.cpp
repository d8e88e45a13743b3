/*
 * Builds, resizes and removes the widget of one selected object and decodes which piece of it was
 * picked. Each Make method reads the object's bounds, builds a widget on the entry's handle id and
 * hangs it in the object's group; OnRemoveWidget takes it out again. UpdateWidget resizes scale
 * and rotate widgets through the same helpers that size them when they are made. The decoding
 * rests on the id last stored by SetPickedId.
 */
#include "framework/VCSelectedObject.h"

#include <algorithm>

#include "framework/DBounds.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/DRotateWidget.h"
#include "framework/DScaleWidget.h"
#include "framework/DTranslateWidget.h"
#include "framework/K3DView.h"
#include "framework/VC3DObject.h"
#include "framework/VCLight.h"
#include "framework/VColorPicker.h"

namespace {

constexpr std::uint32_t kPartMask = 0x70000000;
constexpr std::uint32_t kHandleMask = 0x0F000000;
constexpr std::uint32_t kSelectionBit = 0x80000000;

// Reads the scale off the matrix diagonal, which holds it as long as the matrix carries no
// rotation.
KVector3D ScaleDiagonal(const K3DObject& object) {
    KMatrix4x4 m;
    object.GetScaleMatrix(m);
    return KVector3D(m.m[0][0], m.m[1][1], m.m[2][2]);
}

// The clamp keeps the cast within 16 bits. The fraction is dropped, so 0.5 gives 32767.
std::uint16_t ChannelOf(float value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0.0f, 1.0f) * 65535.0f);
}

} // namespace

VCSelectedObject::~VCSelectedObject() {
    try {
        // Done here and not left to the base destructor, where virtual calls would no longer reach
        // this class's overrides. A code thrown out of a destructor would end the program, hence
        // the catch.
        RemoveWidget();
    } catch (std::int32_t) {
        // The object's group no longer holds the widget: nothing to take out.
    }
}

bool VCSelectedObject::GetPickedPart(std::uint16_t* code) const {
    // For 0xA0000005 the masked bits are 0x20000000, which shift down to part 2.
    const std::uint32_t part = (fPickedId & kPartMask) >> 28;
    if (part == 0) return false;
    if (code != nullptr) *code = static_cast<std::uint16_t>(part);
    return true;
}

bool VCSelectedObject::GetPickedHandle(std::uint16_t* index) const {
    if ((fPickedId & kSelectionBit) == 0) return false;
    // 0x83000005 gives index 3. The bare handle id 0x80000005 gives index 0 and also answers true,
    // so 0 alone does not tell the two cases apart.
    if (index != nullptr) *index = static_cast<std::uint16_t>((fPickedId & kHandleMask) >> 24);
    return true;
}

void VCSelectedObject::HighlightRing(int ringCode, bool on) {
    DWidget* widget = GetWidget();
    if (widget != nullptr && widget->GetKind() == DWidget::kRotate) {
        static_cast<DRotateWidget*>(widget)->HighlightRing(ringCode, on);
    }
}

void VCSelectedObject::ShowScaleGuides(const KVector3D& direction, bool show) {
    DWidget* widget = GetWidget();
    if (widget != nullptr && widget->GetKind() == DWidget::kScale) {
        static_cast<DScaleWidget*>(widget)->ShowGuideLines(show, direction);
    }
}

void VCSelectedObject::EditColor() {
    if (auto* light = dynamic_cast<VCLight*>(GetObject())) EditLightColor(*light);
}

void VCSelectedObject::EditLightColor(VCLight& light) {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    light.GetColor(r, g, b);
    const VColorPicker16 current{ChannelOf(r), ChannelOf(g), ChannelOf(b)};
    VColorPicker16 picked{};
    VColorPicker picker;
    // picked is used only on true: a cancelled dialog sets it to zero, which would turn the light
    // black.
    if (picker.PickColor(current, picked, " Select light color:")) {
        light.SetColor(picked.red / 65535.0f, picked.green / 65535.0f, picked.blue / 65535.0f);
    }
}

void VCSelectedObject::UpdateWidget() {
    DWidget* widget = GetWidget();
    if (auto* scale = dynamic_cast<DScaleWidget*>(widget)) {
        UpdateScaleWidget(*scale);
    } else if (auto* rotate = dynamic_cast<DRotateWidget*>(widget)) {
        UpdateRotateWidget(*rotate);
    }
}

void VCSelectedObject::UpdateScaleWidget(DScaleWidget& widget) {
    const KVector3D s = ScaleDiagonal(*this);
    const float f = GetViewScaleFactor();
    // The second argument is the object's scale times the view factor, axis by axis: scale (2, 1,
    // 1) with factor 0.5 gives (1, 0.5, 0.5).
    widget.Build(s, KVector3D(s.x * f, s.y * f, s.z * f));
}

void VCSelectedObject::UpdateRotateWidget(DRotateWidget& widget) {
    // The rings hang ahead of the object's scaling, so a unit scale is passed instead of the
    // object's own.
    widget.Build(KVector3D(1.0f, 1.0f, 1.0f), GetViewScaleFactor());
}

float VCSelectedObject::GetViewScaleFactor() const {
    K3DView* view = K3DView::GetCurrent();
    if (view == nullptr || view->GetCamera() == nullptr) return 1.0f;
    KVector3D eye;
    view->GetCamera()->GetLocation(eye);
    // With w at 1 the point takes up the translation in the matrix; Homogenize divides by the
    // resulting w afterwards.
    eye.w = 1.0f;
    // The camera in scene coordinates: the scene is drawn under the view
    // transform, so the camera's place goes through its inverse.
    KMatrix4x4 viewTransform;
    view->GetViewTransform(viewTransform);
    KMatrix4x4 inverse;
    eye.Transform(viewTransform.GetInverse(inverse));
    eye.Homogenize();

    KVector3D centre;
    KVector3D position;
    GetCenter(centre);
    GetTranslation(position);
    // The centre comes without the object's translation, so that is added before the distance is
    // measured.
    const vector_3d offset = vector_3d(eye) - (vector_3d(centre) + position);
    // At distance 40 the factor is 0.5. The lower bound prevents a division by zero when the
    // camera sits on the centre and caps the factor at 20000.
    return 20.0f / std::max(offset.Length(), kMinCameraDistance);
}

void VCSelectedObject::OnRemoveWidget(K3DObject* object, DWidget* widget) {
    if (auto* sceneObject = dynamic_cast<VC3DObject*>(object))
        sceneObject->RemoveFromGroup(*widget);
}

std::unique_ptr<DWidget> VCSelectedObject::MakeScaleWidget(K3DObject* object) {
    auto* sceneObject = dynamic_cast<VC3DObject*>(object);
    if (sceneObject == nullptr) return nullptr;
    DBoundingBox box;
    box.min = box.max = {0.0f, 0.0f, 0.0f};
    object->GetBoundingBox(box);
    auto widget = std::make_unique<DScaleWidget>(box, fHandleId);
    // Sized before it is hung in, so it enters the group already built.
    UpdateScaleWidget(*widget);
    sceneObject->AddToGroup(*widget);
    return widget;
}

std::unique_ptr<DWidget> VCSelectedObject::MakeRotateWidget(K3DObject* object) {
    auto* sceneObject = dynamic_cast<VC3DObject*>(object);
    if (sceneObject == nullptr) return nullptr;
    // Computing the sphere needs a view; without a current one the step is skipped and
    // GetBoundingSphere is asked directly.
    if (K3DView* view = K3DView::GetCurrent()) sceneObject->ComputeBoundingSphere(view);
    DBoundingSphere sphere;
    sphere.origin = {0.0f, 0.0f, 0.0f};
    sphere.radius = 0.0f;
    object->GetBoundingSphere(sphere);
    auto widget = std::make_unique<DRotateWidget>(sphere, fHandleId);
    UpdateRotateWidget(*widget);
    sceneObject->InsertAfterRotation(*widget);
    return widget;
}

std::unique_ptr<DWidget> VCSelectedObject::MakeTranslateWidget(K3DObject* object) {
    auto* sceneObject = dynamic_cast<VC3DObject*>(object);
    if (sceneObject == nullptr) return nullptr;
    DBoundingBox box;
    box.min = box.max = {0.0f, 0.0f, 0.0f};
    object->GetBoundingBox(box);
    // No sizing step follows: UpdateWidget passes translate widgets over, so the outline does not
    // depend on the view factor.
    auto widget = std::make_unique<DTranslateWidget>(box, fHandleId);
    sceneObject->AddToGroup(*widget);
    return widget;
}
