// K3DViewAdorner: the three adorners of a 3D view (orbit, pan, scale) through
// which the user turns, moves and zooms the whole scene, and their combined
// transform, identity x scale x orbit x pan, which the scene is drawn under
// and which listeners are told (message 20003, the combined matrix) after
// every change. The adorners are attached to the view, without ownership, in
// the order pan, orbit, scale, and removed again when this goes.
#pragma once

#include <cstdint>

#include "framework/KAdorner.h"
#include "framework/KMatrix4x4.h"
#include "framework/WBroadcaster.h"

class K3DView;

// Told to the listeners after every change, with the combined transform.
inline constexpr std::uint32_t kMessageViewTransformChanged = 20003;

class K3DViewAdorner : public KBroadcaster {
public:
    enum Index : std::int16_t { kOrbit = 0, kPan = 1, kScale = 2 };
    enum Mode : std::int16_t { kConcatenate = 0, kReset = 1 };

    explicit K3DViewAdorner(K3DView* view);
    ~K3DViewAdorner() override;

    // Mode 0 concatenates the value to the adorner at the index (a matrix for
    // orbit and pan, a vector for scale), mode 1 resets it, other modes change
    // nothing; then the change is told and, with redraw, the view redrawn.
    void ApplyTransform(std::int16_t index, std::int16_t mode, const KMatrix4x4& value,
                        bool redraw);
    void ApplyTransform(std::int16_t index, std::int16_t mode, const KVector3D& value, bool redraw);
    // Resets all three, then sets those given (the scale takes the diagonal),
    // then tells the change once.
    void SetTransforms(const KMatrix4x4* scale, const KMatrix4x4* orbit, const KMatrix4x4* pan);
    void ResetAll();
    // Each adorner's own transform.
    void GetTransforms(KMatrix4x4& scale, KMatrix4x4& orbit, KMatrix4x4& pan) const;
    // identity x scale x orbit x pan.
    void GetViewTransform(KMatrix4x4& out) const;
    // Recomputes the combined transform and tells it (20003).
    void NotifyChanged();

    KAdorner* GetAdorner(std::int16_t index) const { return fAdorners[index]; }
    const KMatrix4x4& GetCombined() const { return fCombined; }
    K3DView* GetView() const { return fView; }

private:
    template <class Value>
    void Apply(std::int16_t index, std::int16_t mode, const Value& value, bool redraw);

    KAdorner* fAdorners[3] = {};
    K3DView* fView;
    KMatrix4x4 fCombined;
};
