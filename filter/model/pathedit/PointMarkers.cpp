/*
 * Creates the QuickDraw 3D objects behind the path editor's point markers. Each Create passes its
 * own bitmap and colour to MakeMarker, which builds an attribute set with the diffuse colour,
 * fills in the marker data and hands the new marker to the base class through Adopt. The classes
 * differ in nothing but picture and colour, so a change of state in the editor means a marker of
 * another class.
 */
#include "model/pathedit/PointMarkers.h"

#include "framework/DScopedReference.h"

void DBitmapMarker::MakeMarker(float x, float y, float z, const unsigned char* rows, float r,
                               float g, float b) {
  // The marker copies the bitmap and keeps its own reference to the set.
  DScopedReference colour(Q3AttributeSet_New());
  CheckNil(colour.Get());
  const TQ3ColorRGB diffuse{r, g, b};
  CheckStatus(Q3AttributeSet_Add(colour.Get(), kQ3AttributeTypeDiffuseColor, &diffuse));
  TQ3MarkerData data{};
  data.location = {x, y, z};
  data.xOffset = -3;
  data.yOffset = -3;
  // The picture is 8 pixels wide and high with one byte per row. TQ3Bitmap holds a non-const
  // pointer, hence the cast; the rows are only read.
  data.bitmap = {const_cast<unsigned char*>(rows), 8, 8, 1, kQ3EndianBig};
  data.markerAttributeSet = colour.Get();
  Adopt(Q3Marker_New(&data));
}

namespace {

constexpr unsigned char kHollowSquare[8] = {0xFF, 0xFF, 0xFF, 0xE7, 0xE7, 0xFF, 0xFF, 0xFF};
constexpr unsigned char kCornerTicks[8] = {0xC0, 0xA0, 0x60, 0x00, 0x00, 0x06, 0x05, 0x03};
constexpr unsigned char kFilledSquare[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr unsigned char kThickPlus[8] = {0x3C, 0x3C, 0xFF, 0xFF, 0xFF, 0xFF, 0x3C, 0x3C};
constexpr unsigned char kDiamond[8] = {0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18};

} // namespace

void DNURBSCtrlPointMarker::Create(float x, float y, float z) {
  MakeMarker(x, y, z, kHollowSquare, 0.0f, 0.0f, 1.0f);
}

void DBezierHandleMarker::Create(float x, float y, float z) {
  MakeMarker(x, y, z, kCornerTicks, kHandleColour[0], kHandleColour[1], kHandleColour[2]);
}

void DBezierUnSelMarker::Create(float x, float y, float z) {
  MakeMarker(x, y, z, kFilledSquare, 0.0f, 0.0f, 1.0f);
}

void DBezierSelMarker::Create(float x, float y, float z) {
  MakeMarker(x, y, z, kThickPlus, kHandleColour[0], kHandleColour[1], kHandleColour[2]);
}

void DBezierCtHndMarker::Create(float x, float y, float z) {
  MakeMarker(x, y, z, kDiamond, kHandleColour[0], kHandleColour[1], kHandleColour[2]);
}
