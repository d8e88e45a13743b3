// The feedback the curve tools show around the anchor they work on: the
// incoming handle, the anchor and the outgoing handle as markers, with the
// two handle lines between them.
#pragma once

#include <memory>

#include "framework/DLineObject.h"
#include "framework/KVector3D.h"
#include "model/pathedit/PointMarkers.h"

class CurveFeedback {
 public:
  // Made at the three points.
  CurveFeedback(const KVector3D& in, const KVector3D& anchor, const KVector3D& out);
  void MoveTo(const KVector3D& in, const KVector3D& anchor, const KVector3D& out);
  // The five objects, markers first: in, anchor, out, line in-anchor,
  // line anchor-out.
  DObject* const* Objects() const { return fObjects; }
  static constexpr int kObjectCount = 5;

 private:
  DBezierCtHndMarker fIn;
  DBezierSelMarker fAnchor;
  DBezierCtHndMarker fOut;
  DLineObject fInLine;
  DLineObject fOutLine;
  DObject* fObjects[kObjectCount];
};
