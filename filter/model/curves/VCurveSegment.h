// A curve segment record (start and end parameter, four points) and the
// function objects that walk a list of them for a curve: the testoid passes
// every segment with a positive parameter span to the curve's segment hook,
// the functoid does nothing. The curve is the list walk's argument.
#pragma once

#include "framework/KList.h"
#include "framework/KVector3D.h"

class VCNurbsCurve;

class VCurveSegment : public KListEntry {
 public:
  double start = 0.0;
  double end = 0.0;
  KVector3D points[4];
};

class VCurveSegmentTestoid : public KListTestoid {
 public:
  // argument: the VCNurbsCurve whose hook receives the segment.
  bool operator()(KListEntry* entry, KListArgument argument) override;
};

class VCurveSegmentFunctoid : public KListFunctoid {
 public:
  void operator()(KListEntry*, KListArgument) override {}
};
