// DLineObject: a straight line between two points, for the grid, the widgets'
// lines and the curve tools. A negative red means no colour of its own (the
// line takes the colour in force where it is drawn); otherwise the line
// carries that diffuse colour.
#pragma once

#include "framework/DGeometryObject.h"
#include "framework/KVector3D.h"

class DLineObject : public DGeometryObject {
public:
    // 'nilP' when no line is made.
    DLineObject(const TQ3Point3D* from, const TQ3Point3D* to, float r, float g, float b);
    // x, y, z of the vectors (w is not used).
    DLineObject(const KVector3D& from, const KVector3D& to, float r, float g, float b);

    // Both ends replaced; the attribute sets stay. 'q3Fl' when refused.
    void SetEnds(KVector3D from, KVector3D to);

private:
    void Make(const TQ3Point3D& from, const TQ3Point3D& to, float r, float g, float b);
};
