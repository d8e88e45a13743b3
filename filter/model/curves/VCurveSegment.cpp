/*
 * Filters segment records during a list walk and passes the span length and points of those with
 * positive length to the curve's hook.
 */
#include "VCurveSegment.h"

#include "VCNurbsCurve.h"

bool VCurveSegmentTestoid::operator()(KListEntry* entry, KListArgument argument) {
  auto* segment = dynamic_cast<VCurveSegment*>(entry);
  if (!segment || !(segment->end - segment->start > 0.0)) return false;
  if (auto* curve = reinterpret_cast<VCNurbsCurve*>(argument))
    curve->SetSegmentHook(segment->end - segment->start, segment->points);
  return true;
}
