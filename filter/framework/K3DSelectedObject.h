// K3DSelectedObject: an entry of the selection. It stands for one selected
// scene object: every move, rotate, scale and query is forwarded to the
// object, so a manipulator applies a drag to the entries exactly as to the
// objects. The entry also owns the widget shown on the object while a
// manipulator is active and carries the widget requests of the manipulators
// (which part was pressed, highlight a ring, show the scale guides, rebuild).
//
// This generic entry builds no widgets (its make operations answer null);
// the scene's entry (VCSelectedObject) does.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/DWidget.h"
#include "framework/K3DObject.h"

class K3DSelectedObject : public K3DObject {
public:
    explicit K3DSelectedObject(K3DObject* object) : fObject(object) {}
    // The widget is not taken out of the object's group here: an entry that
    // made one removes it in its own destructor.
    ~K3DSelectedObject() override;

    K3DObject* GetObject() const { return fObject; }
    DWidget* GetWidget() const { return fWidget.get(); }

    // Forwarded to the object.
    void Translate(const KVector3D& delta) override { fObject->Translate(delta); }
    void GetTranslationMatrix(KMatrix4x4& out) const override {
        fObject->GetTranslationMatrix(out);
    }
    void GetRotationMatrix(KMatrix4x4& out) const override { fObject->GetRotationMatrix(out); }
    void GetScaleMatrix(KMatrix4x4& out) const override { fObject->GetScaleMatrix(out); }
    void GetTransform(KMatrix4x4& out, std::int32_t mode) const override {
        fObject->GetTransform(out, mode);
    }
    void GetBoundingBox(TQ3BoundingBox& out) const override { fObject->GetBoundingBox(out); }
    void SetScale(const KVector3D& factors) override { fObject->SetScale(factors); }
    void SetRotation(const KVector3D& angles) override { fObject->SetRotation(angles); }
    void Scale(const KVector3D& factors) override { fObject->Scale(factors); }
    void GetBoundingSphere(TQ3BoundingSphere& out) const override {
        fObject->GetBoundingSphere(out);
    }
    void GetCenter(KVector3D& out) const override { fObject->GetCenter(out); }
    void RotateAboutAxis(const KVector3D& axis, float radians) override {
        fObject->RotateAboutAxis(axis, radians);
    }
    void GetScaleFactors(KVector3D& out) const override { fObject->GetScaleFactors(out); }
    void GetTranslation(KVector3D& out) const override { fObject->GetTranslation(out); }

    // The part code / handle index of the last hit on the widget; false when
    // the hit named none (nothing is written then). Null pointers allowed.
    virtual bool GetPickedPart(std::uint16_t* code) const;
    virtual bool GetPickedHandle(std::uint16_t* index) const;
    virtual void HighlightRing(int ringCode, bool on);
    virtual void ShowScaleGuides(const KVector3D& direction, bool show);
    virtual void EditColor();
    // Rebuilds the widget for the current view.
    virtual void UpdateWidget();

    // Replaces the widget by one of the kind (DWidget kinds): a widget of
    // another kind is removed first, one of the same kind stays.
    void SetWidgetKind(std::uint32_t kind);
    // Takes the widget out of the object and deletes it.
    void RemoveWidget();
    // Shows or hides the widget, when there is one.
    void ShowWidget(bool visible);

protected:
    virtual void OnRemoveWidget(K3DObject* object, DWidget* widget);
    virtual std::unique_ptr<DWidget> MakeScaleWidget(K3DObject* object);
    virtual std::unique_ptr<DWidget> MakeRotateWidget(K3DObject* object);
    virtual std::unique_ptr<DWidget> MakeTranslateWidget(K3DObject* object);
    virtual std::unique_ptr<DWidget> MakeWidget(std::uint32_t kind, K3DObject* object);

private:
    std::unique_ptr<DWidget> fWidget;
    K3DObject* fObject;
};
