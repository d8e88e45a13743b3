#include "framework/DStyleObject.h"

#include "framework/DViewerObject.h"

DStyleObject::DStyleObject(TQ3StyleObject made) : style(made) {
    CheckNil(made);
}

DStyleObject::~DStyleObject() {
    Q3Object_Dispose(style);
}

void DStyleObject::Submit(DViewerObject* viewer) {
    CheckNil(viewer);
    Submit(viewer->GetQ3Object());
}

void DStyleObject::Submit(TQ3ViewObject view) {
    CheckStatus(Q3Style_Submit(style, view));
}

DHighlightStyle::DHighlightStyle(TQ3AttributeSet set) : DStyleObject(Q3HighlightStyle_New(set)) {}

namespace {
constexpr TQ3SubdivisionStyleData kDefaultSubdivision{kQ3SubdivisionMethodConstant, 20.0f, 20.0f};
}

DSubdivisionStyle::DSubdivisionStyle() : DStyleObject(Q3SubdivisionStyle_New(&kDefaultSubdivision)) {}

void DSubdivisionStyle::SetData(const TQ3SubdivisionStyleData& data) {
    CheckStatus(Q3SubdivisionStyle_SetData(style, &data));
}

void DSubdivisionStyle::GetData(TQ3SubdivisionStyleData& out) const {
    CheckStatus(Q3SubdivisionStyle_GetData(style, &out));
}

DReceiveShadowsStyle::DReceiveShadowsStyle() : DStyleObject(Q3ReceiveShadowsStyle_New(kQ3True)) {}

void DReceiveShadowsStyle::Set(TQ3Boolean receives) {
    CheckStatus(Q3ReceiveShadowsStyle_Set(style, receives));
}

void DReceiveShadowsStyle::Get(TQ3Boolean& out) const {
    CheckStatus(Q3ReceiveShadowsStyle_Get(style, &out));
}

DInterpolationStyle::DInterpolationStyle() : DStyleObject(Q3InterpolationStyle_New(kQ3InterpolationStyleVertex)) {}

void DInterpolationStyle::Set(TQ3InterpolationStyle value) {
    CheckStatus(Q3InterpolationStyle_Set(style, value));
}

void DInterpolationStyle::Get(TQ3InterpolationStyle& out) const {
    CheckStatus(Q3InterpolationStyle_Get(style, &out));
}

DBackfacingStyle::DBackfacingStyle() : DStyleObject(Q3BackfacingStyle_New(kQ3BackfacingStyleBoth)) {}

void DBackfacingStyle::Set(TQ3BackfacingStyle value) {
    CheckStatus(Q3BackfacingStyle_Set(style, value));
}

void DBackfacingStyle::Get(TQ3BackfacingStyle& out) const {
    CheckStatus(Q3BackfacingStyle_Get(style, &out));
}

DFillStyle::DFillStyle() : DStyleObject(Q3FillStyle_New(kQ3FillStyleFilled)) {}

void DFillStyle::Set(TQ3FillStyle value) {
    CheckStatus(Q3FillStyle_Set(style, value));
}

void DFillStyle::Get(TQ3FillStyle& out) const {
    CheckStatus(Q3FillStyle_Get(style, &out));
}

DOrientationStyle::DOrientationStyle() : DStyleObject(Q3OrientationStyle_New(kQ3OrientationStyleCounterClockwise)) {}

void DOrientationStyle::Set(TQ3OrientationStyle value) {
    CheckStatus(Q3OrientationStyle_Set(style, value));
}

void DOrientationStyle::Get(TQ3OrientationStyle& out) const {
    CheckStatus(Q3OrientationStyle_Get(style, &out));
}

DPickIDStyle::DPickIDStyle(std::uint32_t identifier) : DStyleObject(Q3PickIDStyle_New(identifier)) {}
