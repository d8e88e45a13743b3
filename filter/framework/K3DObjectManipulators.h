// The object manipulators beyond moving: rotate, scale and truck. Each picks
// on a button down (K3DTranslateManipulator::BeginObjectTrack) and works on
// the selection entry whose widget was hit.
//
// Rotate: the rings of the rotate widget turn the object about one of its
// axes (ring 1 Z, 2 X, 3 Y); a hit elsewhere on the widget turns it freely.
// The mouse is mapped onto the object's bounding sphere and every step turns
// the object by the angle between the previous and the current sphere point
// as seen from the centre.
//
// Scale: the corner boxes of the scale widget scale the object about its
// centre; each step multiplies its factors, axis by axis, by the ratio of
// the mouse's new to its previous offset from the centre in object space.
// An axis whose previous offset is (nearly) 0 keeps factor 1, so a flat
// object never loses an axis and factors stay finite and non-zero.
//
// Truck: vertical mouse motion moves the selection along the view's depth,
// expressed in the scene through the inverse of the view transform.
//
// The rotate and scale tools select and move objects when the button down
// misses every handle; their "only" variants do neither.
#pragma once

#include <cstdint>

#include "framework/K3DTranslateManipulator.h"
#include "framework/KMatrix4x4.h"
#include "qd3d.h"

class K3DSelectedObject;
class K3DSelection;

// The selection entry a drag works on. It is reached only while its
// selection has deleted no entry since the press: a deletion during the drag
// (the Delete key, a tool's own clearing, a rebuilt scene) ends the drag's
// hold on it, and the drag then changes nothing more.
class KHeldEntry {
public:
    // Holds the entry (null: none) of the selection as it stands now.
    void Hold(K3DSelectedObject* entry, const K3DSelection* selection);
    // The entry, or null when none is held or it may be gone.
    K3DSelectedObject* Get();
    // Whether the press took an entry, held still or lost since.
    bool WasTaken() const { return fTaken; }
    void Release() { *this = KHeldEntry(); }

private:
    K3DSelectedObject* fEntry = nullptr;
    const K3DSelection* fSelection = nullptr;
    std::uint32_t fRemovals = 0;
    bool fTaken = false;
};

class K3DRotateManipulator : public K3DTranslateManipulator {
public:
    bool Activate(WView* view) override;
    void Track(const KToolEvent& event, bool* changed) override;
    void MouseDown(const KToolEvent& event) override;
    void EndTrack(const KToolEvent& event, bool* changed) override;
    std::uint32_t GetWidgetKind() override;
    virtual bool SelectsOnMiss() { return true; }

    // The point of the entry's bounding sphere under the event point: the
    // front one, unless the back one is much nearer the last world point.
    void SphereHit(const KToolEvent& event, KVector3D& out);

    K3DSelectedObject* GetPickedEntry() { return fEntry.Get(); }
    std::uint16_t GetRingTag() const { return fRingTag; }
    bool IsOnRing() const { return fOnRing; }

private:
    bool fOnRing = false;
    KMatrix4x4 fUnusedMatrix;
    KHeldEntry fEntry;
    std::uint16_t fRingTag = 0;
    KVector3D fUnusedPoint;
};

class K3DRotateOnlyManipulator : public K3DRotateManipulator {
public:
    bool SelectsOnMiss() override { return false; }
};

class K3DScaleManipulator : public K3DTranslateManipulator {
public:
    bool Activate(WView* view) override;
    void Track(const KToolEvent& event, bool* changed) override;
    void MouseDown(const KToolEvent& event) override;
    // The last step; the entry is let go.
    void EndTrack(const KToolEvent& event, bool* changed) override;
    std::uint32_t GetWidgetKind() override;
    virtual bool SelectsOnMiss() { return true; }

    // The bounding-box corner a box tag (0 to 7) stands for; false outside.
    static bool CornerOfTag(const TQ3BoundingBox& box, std::uint16_t tag, KVector3D& out);
    // new / old per axis; 1 where |old| < 1e-5 or the ratio is not finite
    // or is 0.
    static float AxisFactor(float newOffset, float oldOffset);

    K3DSelectedObject* GetPickedEntry() { return fEntry.Get(); }
    bool IsOnBox() const { return fOnBox; }

private:
    bool fOnBox = false;
    KHeldEntry fEntry;
    KMatrix4x4 fInverseObject;
};

class K3DScaleOnlyManipulator : public K3DScaleManipulator {
public:
    bool SelectsOnMiss() override { return false; }
};

class K3DTruckManipulator : public K3DTranslateManipulator {
public:
    // Scene units along Z per world unit of vertical mouse motion.
    static constexpr float kTruckFactor = 10.0f;

    bool Activate(WView* view) override;
    void Track(const KToolEvent& event, bool* changed) override;
    void MouseDown(const KToolEvent& event) override;
    std::uint32_t GetWidgetKind() override;
};
