/*
 * Gives each 3D system style a wrapper that makes it with a fixed default or the caller's
 * argument, then owns it until destruction. The base class takes the new style, refuses null and
 * handles submission. The kinds add setters and getters that work directly on the owned style, so
 * a change shows in later submissions of the same wrapper. Refused calls surface as exceptions
 * through CheckStatus.
 */
#include "framework/DStyleObject.h"

#include "framework/DViewerObject.h"

DStyleObject::DStyleObject(TQ3StyleObject made) : fStyle(made) {
    // A throw here means the destructor never runs, so the destructor and Submit can use fStyle
    // without testing it for null.
    CheckNil(made);
}

DStyleObject::~DStyleObject() {
    Q3Object_Dispose(fStyle);
}

void DStyleObject::Submit(DViewerObject* viewer) {
    CheckNil(viewer);
    Submit(viewer->GetQ3Object());
}

void DStyleObject::Submit(TQ3ViewObject view) {
    CheckStatus(Q3Style_Submit(fStyle, view));
}

DHighlightStyle::DHighlightStyle(TQ3AttributeSet set) : DStyleObject(Q3HighlightStyle_New(set)) {}

namespace {
// A named constant because the constructor below needs an address to pass while its base is still
// being initialised.
constexpr TQ3SubdivisionStyleData kDefaultSubdivision{kQ3SubdivisionMethodConstant, 20.0f, 20.0f};
}

DSubdivisionStyle::DSubdivisionStyle()
    : DStyleObject(Q3SubdivisionStyle_New(&kDefaultSubdivision)) {}

void DSubdivisionStyle::SetData(const TQ3SubdivisionStyleData& data) {
    CheckStatus(Q3SubdivisionStyle_SetData(fStyle, &data));
}

void DSubdivisionStyle::GetData(TQ3SubdivisionStyleData& out) const {
    CheckStatus(Q3SubdivisionStyle_GetData(fStyle, &out));
}

DReceiveShadowsStyle::DReceiveShadowsStyle() : DStyleObject(Q3ReceiveShadowsStyle_New(kQ3True)) {}

void DReceiveShadowsStyle::Set(TQ3Boolean receives) {
    CheckStatus(Q3ReceiveShadowsStyle_Set(fStyle, receives));
}

void DReceiveShadowsStyle::Get(TQ3Boolean& out) const {
    CheckStatus(Q3ReceiveShadowsStyle_Get(fStyle, &out));
}

DInterpolationStyle::DInterpolationStyle()
    : DStyleObject(Q3InterpolationStyle_New(kQ3InterpolationStyleVertex)) {}

void DInterpolationStyle::Set(TQ3InterpolationStyle value) {
    CheckStatus(Q3InterpolationStyle_Set(fStyle, value));
}

void DInterpolationStyle::Get(TQ3InterpolationStyle& out) const {
    CheckStatus(Q3InterpolationStyle_Get(fStyle, &out));
}

DBackfacingStyle::DBackfacingStyle()
    : DStyleObject(Q3BackfacingStyle_New(kQ3BackfacingStyleBoth)) {}

void DBackfacingStyle::Set(TQ3BackfacingStyle value) {
    CheckStatus(Q3BackfacingStyle_Set(fStyle, value));
}

void DBackfacingStyle::Get(TQ3BackfacingStyle& out) const {
    CheckStatus(Q3BackfacingStyle_Get(fStyle, &out));
}

DFillStyle::DFillStyle() : DStyleObject(Q3FillStyle_New(kQ3FillStyleFilled)) {}

void DFillStyle::Set(TQ3FillStyle value) {
    CheckStatus(Q3FillStyle_Set(fStyle, value));
}

void DFillStyle::Get(TQ3FillStyle& out) const {
    CheckStatus(Q3FillStyle_Get(fStyle, &out));
}

// Decides which winding counts as the front, and so which faces DBackfacingStyle treats as back
// faces.
DOrientationStyle::DOrientationStyle()
    : DStyleObject(Q3OrientationStyle_New(kQ3OrientationStyleCounterClockwise)) {}

void DOrientationStyle::Set(TQ3OrientationStyle value) {
    CheckStatus(Q3OrientationStyle_Set(fStyle, value));
}

void DOrientationStyle::Get(TQ3OrientationStyle& out) const {
    CheckStatus(Q3OrientationStyle_Get(fStyle, &out));
}

// The identifier is fixed at construction, as the class has no setter; another identifier takes
// another wrapper.
DPickIDStyle::DPickIDStyle(std::uint32_t identifier)
    : DStyleObject(Q3PickIDStyle_New(identifier)) {}
