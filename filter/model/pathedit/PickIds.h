// Pick ids of path points: ((point number + 1) << 24) + model id, so the
// high byte of a hit names the point (0: the model itself, no point). Only
// numbers 0 to 254 fit; a point beyond them is drawn under the model's plain
// id, so a press on it names no point rather than an earlier one.
#pragma once

#include <cstdint>

#include "framework/VCModel.h"

inline constexpr int32_t kMaxPickablePoint = 254;

inline uint32_t PointPickId(uint32_t modelId, int32_t point) {
  if (point < 0 || point > kMaxPickablePoint) return modelId;
  return (static_cast<uint32_t>(point + 1) << 24) + modelId;
}

// The point a pick id names, -1 for none.
inline int32_t PickedPoint(uint32_t pickId) { return static_cast<int32_t>(pickId >> 24) - 1; }

// A press on a point drawn over the model's own curve hits both; the scene's
// picker then chooses the hit without a point (ids with a high byte are
// passed over as handles) and hands the nearest hit to the model. When that
// hit names a point of this model and the chosen one names none, the point
// is what the press named.
inline void AdoptPointHit(VCModel& model, uint32_t modelId, uint32_t hitId) {
  if ((hitId & 0xFFFFFFu) != modelId || PickedPoint(hitId) < 0) return;
  if (PickedPoint(model.GetPickedId()) < 0 && (model.GetPickedId() & 0xFFFFFFu) == modelId)
    model.SetPickedId(hitId);
}
