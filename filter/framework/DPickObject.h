// DPickObject and DPointPickObject: a 3D system pick, and the window-point
// pick with which a click finds what lies under the cursor. Picks sort their
// hits near to far, ask for every detail (pick identifier, hit path, object,
// local-to-world matrix, hit point, distance) and return all hits.
#pragma once

#include <cstdint>

#include "framework/DObject.h"
#include "framework/WPoint.h"

class DHitData;

class DPickObject : public DObject {
public:
    // Every detail the pick asks for.
    static constexpr TQ3PickDetail kAllDetails = 0x3F;

    ~DPickObject() override;
    TQ3Object GetQ3Object() const override { return fPick; }

    // Each throws 'q3Fl' when the 3D system refuses.
    std::uint32_t GetNumHits() const;
    // Hit index into the record, which is cleared first. A hit without both
    // its object and its path leaves the record cleared; otherwise it holds
    // the object, path (which it owns), matrix, pick identifier and, when the
    // pick reports them, the hit point and distance.
    void GetHit(std::uint32_t index, DHitData& hit) const;
    void AddDetails(TQ3PickDetail mask);

    const TQ3PickData& GetPickData() const { return fPickData; }

protected:
    DPickObject();

    TQ3PickObject fPick = nullptr;
    TQ3PickData fPickData;
};

// A window-point pick at (h, v) with vertex and edge tolerances of 2 pixels.
class DPointPickObject : public DPickObject {
public:
    // 'nilP' when no pick is made.
    explicit DPointPickObject(WPoint p);
};
