/*
 * Keeps at most one widget for a selected object and swaps it when another kind is asked for. The
 * pick queries and widget makers here are empty defaults, so an entry shows handles only if a
 * subclass overrides the makers.
 */
#include "framework/K3DSelectedObject.h"

K3DSelectedObject::~K3DSelectedObject() = default;

bool K3DSelectedObject::GetPickedPart(std::uint16_t*) const {
    return false;
}

bool K3DSelectedObject::GetPickedHandle(std::uint16_t*) const {
    return false;
}

void K3DSelectedObject::HighlightRing(int, bool) {}
void K3DSelectedObject::ShowScaleGuides(const KVector3D&, bool) {}
void K3DSelectedObject::EditColor() {}
void K3DSelectedObject::UpdateWidget() {}
void K3DSelectedObject::OnRemoveWidget(K3DObject*, DWidget*) {}

std::unique_ptr<DWidget> K3DSelectedObject::MakeScaleWidget(K3DObject*) {
    return nullptr;
}

std::unique_ptr<DWidget> K3DSelectedObject::MakeRotateWidget(K3DObject*) {
    return nullptr;
}

std::unique_ptr<DWidget> K3DSelectedObject::MakeTranslateWidget(K3DObject*) {
    return nullptr;
}

std::unique_ptr<DWidget> K3DSelectedObject::MakeWidget(std::uint32_t, K3DObject*) {
    return nullptr;
}

// A widget of the requested kind is kept, not rebuilt. One of another kind is removed first, so
// asking for kNone just clears it. When a maker returns null the entry has no widget, and the next
// call tries again.
void K3DSelectedObject::SetWidgetKind(std::uint32_t kind) {
    if (fWidget != nullptr && fWidget->GetKind() != kind) RemoveWidget();
    if (fWidget != nullptr) return;
    switch (kind) {
    case DWidget::kNone:
        break;
    case DWidget::kScale:
        fWidget = MakeScaleWidget(fObject);
        break;
    case DWidget::kRotate:
        fWidget = MakeRotateWidget(fObject);
        break;
    case DWidget::kTranslate:
        fWidget = MakeTranslateWidget(fObject);
        break;
    default:
        fWidget = MakeWidget(kind, fObject);
        break;
    }
}

void K3DSelectedObject::RemoveWidget() {
    if (fWidget == nullptr) return;
    // The hook runs before the reset, while the widget it receives still exists.
    OnRemoveWidget(fObject, fWidget.get());
    fWidget.reset();
}

void K3DSelectedObject::ShowWidget(bool visible) {
    if (fWidget != nullptr) fWidget->SetVisible(visible);
}
