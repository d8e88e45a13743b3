// DPickingLoop: a click in the 3D view becomes a picking pass of the submit
// loop with a window-point pick; the hits (nearest first) are read into
// DHitData records and one is chosen through overridable hooks:
//
// - with several hits, the nearest accepted scene object behind any
//   selection handles (pick identifiers from 0x1000000 up) is chosen, and the
//   nearest hit of all goes to HitChosen;
// - with one hit, or when no scene object is accepted, the first accepted hit
//   of any kind is chosen, without HitChosen.
//
// The chosen hit's distance, point and local-to-world matrix stay until the
// next pick; a pick without hits runs no hook and leaves the distance 0.
// BeginHits and EndHits bracket the reading of the hits, also when a failure
// code is thrown in between.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/DPickObject.h"
#include "framework/DSubmitLoop.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"

class DHitData;

class DPickingLoop : public DSubmitLoop {
public:
    // Pick identifiers with any of these bits belong to selection handles.
    static constexpr std::uint32_t kHandleBits = 0xFF000000u;

    DPickingLoop();
    ~DPickingLoop() override;

    // A picking pass with the running pick ('q3Fl' when refused).
    void StartPass() override;
    TQ3ViewStatus EndPass() override;
    // The scene only: no styles in a picking pass.
    void SubmitPass() override;

    // Picks at the point the viewer's MapPoint chooses from points[0] (the
    // window point) and points[1] (the local point).
    virtual void Pick(const WPoint* points);
    // The nearest hit when a scene object behind handles was chosen.
    virtual void HitChosen(DHitData& hit);
    // Whether the hit may be chosen; every hit by default.
    virtual bool AcceptHit(DHitData& hit);
    virtual void BeginHits() {}
    virtual void EndHits() {}

    // Hits of the running pick.
    std::uint32_t GetNumHits() const;

    float GetDistance() const { return fDistance; }
    const KVector3D& GetPoint() const { return fPoint; }
    const KMatrix4x4& GetMatrix() const { return fMatrix; }

protected:
    void CollectHits();
    bool ChooseBehindHandles(std::uint32_t count);
    // The chosen hit's distance, point and matrix.
    void Take(const DHitData& hit);

    // The pick of the running Pick only.
    std::unique_ptr<DPickObject> fPickObject;
    float fDistance = 0.0f;
    KVector3D fPoint;
    KMatrix4x4 fMatrix;
};
