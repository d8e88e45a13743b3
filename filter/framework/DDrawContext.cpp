#include "framework/DDrawContext.h"

DDrawContext::DDrawContext() : data{} {
    data.clearImageMethod = kQ3ClearMethodWithColor;
    data.clearImageColor = {1.0f, 1.0f, 1.0f, 1.0f};
    data.paneState = kQ3False;
    data.maskState = kQ3False;
    data.doubleBufferState = kQ3True;
}

DDrawContext::~DDrawContext() {
    // A kind whose constructor failed leaves no object.
    if (object != nullptr) Q3Object_Dispose(object);
}

void DDrawContext::GetPane(TQ3Area* out) {
    CheckStatus(Q3DrawContext_GetPane(object, out));
}

void DDrawContext::SetPane(const TQ3Area* pane) {
    CheckStatus(Q3DrawContext_SetPane(object, pane));
}

void DDrawContext::SetClearColor(float r, float g, float b, float a) {
    const TQ3ColorARGB color{a, r, g, b};
    CheckStatus(Q3DrawContext_SetClearImageColor(object, &color));
}

void DDrawContext::SetClearWithColor(bool on) {
    data.clearImageMethod = on ? kQ3ClearMethodWithColor : kQ3ClearMethodNone;
    CheckStatus(Q3DrawContext_SetClearImageMethod(object, data.clearImageMethod));
}
