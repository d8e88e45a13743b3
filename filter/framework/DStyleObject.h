// DStyleObject and its kinds: each wrapper owns one 3D system style made with
// the value the filter wants by default, and submits it into a view in front
// of the geometry it is to affect. A wrapper keeps no copy of the value: Get
// always asks the 3D system.
#pragma once

#include <cstdint>

#include "framework/DObject.h"

class DViewerObject;

class DStyleObject : public DShapeObject {
public:
    ~DStyleObject() override;
    TQ3Object GetQ3Object() const override { return fStyle; }

    // Throws 'q3Fl' when the view refuses it (outside a pass, for one).
    void Submit(DViewerObject* viewer);
    void Submit(TQ3ViewObject view);

protected:
    // Takes over a style just made; null throws 'nilP'.
    explicit DStyleObject(TQ3StyleObject made);

    TQ3StyleObject fStyle;
};

class DHighlightStyle : public DStyleObject {
public:
    // The style keeps its own reference of the set (null allowed).
    explicit DHighlightStyle(TQ3AttributeSet set);
};

// Constant subdivision, 20 by 20, until SetData.
class DSubdivisionStyle : public DStyleObject {
public:
    DSubdivisionStyle();
    void SetData(const TQ3SubdivisionStyleData& data);
    void GetData(TQ3SubdivisionStyleData& out) const;
};

// Receives shadows until Set(kQ3False).
class DReceiveShadowsStyle : public DStyleObject {
public:
    DReceiveShadowsStyle();
    void Set(TQ3Boolean receives);
    void Get(TQ3Boolean& out) const;
};

// Vertex interpolation until Set.
class DInterpolationStyle : public DStyleObject {
public:
    DInterpolationStyle();
    void Set(TQ3InterpolationStyle value);
    void Get(TQ3InterpolationStyle& out) const;
};

// Both sides drawn until Set.
class DBackfacingStyle : public DStyleObject {
public:
    DBackfacingStyle();
    void Set(TQ3BackfacingStyle value);
    void Get(TQ3BackfacingStyle& out) const;
};

// Filled until Set.
class DFillStyle : public DStyleObject {
public:
    DFillStyle();
    void Set(TQ3FillStyle value);
    void Get(TQ3FillStyle& out) const;
};

// Counter-clockwise front faces until Set.
class DOrientationStyle : public DStyleObject {
public:
    DOrientationStyle();
    void Set(TQ3OrientationStyle value);
    void Get(TQ3OrientationStyle& out) const;
};

// Gives the geometry submitted after it this pick identifier.
class DPickIDStyle : public DStyleObject {
public:
    explicit DPickIDStyle(std::uint32_t identifier);
};
