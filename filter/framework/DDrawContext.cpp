/*
 * Holds the default settings from which a subclass makes its draw context, then passes later
 * changes straight to that object. The pane and clear methods work on fObject, so a subclass must
 * have made it first.
 */
#include "framework/DDrawContext.h"

DDrawContext::DDrawContext() : fData{} {
    fData.clearImageMethod = kQ3ClearMethodWithColor;
    fData.clearImageColor = {1.0f, 1.0f, 1.0f, 1.0f};
    fData.paneState = kQ3False;
    fData.maskState = kQ3False;
    fData.doubleBufferState = kQ3True;
}

DDrawContext::~DDrawContext() {
    // A kind whose constructor failed leaves no object.
    if (fObject != nullptr) Q3Object_Dispose(fObject);
}

void DDrawContext::GetPane(TQ3Area* out) {
    CheckStatus(Q3DrawContext_GetPane(fObject, out));
}

void DDrawContext::SetPane(const TQ3Area* pane) {
    CheckStatus(Q3DrawContext_SetPane(fObject, pane));
}

void DDrawContext::SetClearColor(float r, float g, float b, float a) {
    // The colour record takes alpha first, unlike the argument order.
    const TQ3ColorARGB color{a, r, g, b};
    CheckStatus(Q3DrawContext_SetClearImageColor(fObject, &color));
}

void DDrawContext::SetClearWithColor(bool on) {
    fData.clearImageMethod = on ? kQ3ClearMethodWithColor : kQ3ClearMethodNone;
    CheckStatus(Q3DrawContext_SetClearImageMethod(fObject, fData.clearImageMethod));
}
