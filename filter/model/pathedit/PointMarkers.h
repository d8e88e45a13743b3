// The point markers of the path editor: 8 x 8 bitmap markers with a fixed
// picture and colour each, drawn with their top left corner 3 pixels left of
// and above the marked point.
//   DNURBSCtrlPointMarker  blue square with a hole   feedback of the curve tools
//   DBezierHandleMarker    two corner ticks          (no editing operation makes it)
//   DBezierUnSelMarker     blue filled square        anchor, not selected
//   DBezierSelMarker       thick plus                selected anchor
//   DBezierCtHndMarker     diamond                   handle, interior point
#pragma once

#include "framework/DMarkerObject.h"

// The shared layout: `rows` are the bitmap's 8 rows, top first, leftmost
// pixel in the high bit; (r, g, b) the diffuse colour.
class DBitmapMarker : public DMarkerObject {
 protected:
  DBitmapMarker() = default;
  void MakeMarker(float x, float y, float z, const unsigned char* rows, float r, float g, float b);
};

#define CV_POINT_MARKER_CLASS(Name)                             \
  class Name : public DBitmapMarker {                           \
   public:                                                      \
    Name() = default;                                           \
    explicit Name(const KVector3D& p) { CreateAt(p); }          \
    Name(float x, float y, float z) { Create(x, y, z); }        \
    Name(float x, float y, float z, float) { Create(x, y, z); } \
    void Create(float x, float y, float z) override;            \
  };

CV_POINT_MARKER_CLASS(DNURBSCtrlPointMarker)
CV_POINT_MARKER_CLASS(DBezierHandleMarker)
CV_POINT_MARKER_CLASS(DBezierSelMarker)
CV_POINT_MARKER_CLASS(DBezierCtHndMarker)
CV_POINT_MARKER_CLASS(DBezierUnSelMarker)

#undef CV_POINT_MARKER_CLASS

// The colour of selected anchors, handles, handle lines and tool feedback.
inline constexpr float kHandleColour[3] = {0.8f, 0.2f, 0.6f};
