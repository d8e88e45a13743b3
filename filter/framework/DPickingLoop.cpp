/*
 * Finds what lies under a window point. Pick maps the point, makes a pick object, runs the
 * inherited loop and then chooses among the hits, leaving the result in fDistance, fPoint and
 * fMatrix. AcceptHit and HitChosen are the hooks through which a subclass steers the choice.
 */
#include "framework/DPickingLoop.h"

#include "framework/DHitData.h"
#include "framework/DObject.h"

DPickingLoop::DPickingLoop() = default;

DPickingLoop::~DPickingLoop() = default;

void DPickingLoop::StartPass() {
    DObject::CheckNil(fPickObject.get());
    CheckStatus(Q3View_StartPicking(View(), fPickObject->GetQ3Object()));
}

TQ3ViewStatus DPickingLoop::EndPass() {
    return Q3View_EndPicking(View());
}

void DPickingLoop::SubmitPass() {
    fViewer->SubmitScene();
}

void DPickingLoop::HitChosen(DHitData&) {}

bool DPickingLoop::AcceptHit(DHitData&) {
    return true;
}

std::uint32_t DPickingLoop::GetNumHits() const {
    DObject::CheckNil(fPickObject.get());
    return fPickObject->GetNumHits();
}

void DPickingLoop::Pick(const WPoint* points) {
    DObject::CheckNil(points);
    DObject::CheckNil(fViewer);
    WPoint chosen;
    const WPoint* q = fViewer->MapPoint(&chosen, points);
    DObject::CheckNil(q);
    fPickObject = std::make_unique<DPointPickObject>(*q);
    // The pick lives only during this call, also when it fails.
    struct Release {
        // A reference to the member, so leaving Pick by return or throw resets fPickObject itself.
        std::unique_ptr<DPickObject>& pick;
        ~Release() { pick.reset(); }
    } release{fPickObject};
    // With no accepted hit the distance stays 0, while fPoint and fMatrix keep their earlier
    // values.
    fDistance = 0.0f;
    Run();
    CollectHits();
}

void DPickingLoop::Take(const DHitData& hit) {
    fDistance = hit.GetDistance();
    hit.GetXYZ(fPoint);
    hit.GetLocalToWorldMatrix(fMatrix);
}

void DPickingLoop::CollectHits() {
    const std::uint32_t count = GetNumHits();
    if (count == 0) return;
    BeginHits();
    try {
        // When this finds nothing, the plain search below takes the nearest accepted hit, so
        // AcceptHit can be asked twice about the same hit.
        if (!ChooseBehindHandles(count)) {
            for (std::uint32_t i = 0; i < count; ++i) {
                DHitData hit;
                fPickObject->GetHit(i, hit);
                if (AcceptHit(hit)) {
                    Take(hit);
                    break;
                }
            }
        }
    } catch (std::int32_t) {
        // Pairs with BeginHits when a failure code is thrown.
        EndHits();
        throw;
    }
    EndHits();
}

bool DPickingLoop::ChooseBehindHandles(std::uint32_t count) {
    if (count <= 1) return false;
    DHitData first;
    for (std::uint32_t i = 0; i < count; ++i) {
        DHitData candidate;
        fPickObject->GetHit(i, candidate);
        // Read again into its own record because candidate is destroyed at the end of each round.
        if (i == 0) fPickObject->GetHit(0, first);
        // For hits handle, handle, face, HitChosen gets the first handle, but the point, distance
        // and matrix come from the face.
        if ((candidate.GetPickID() & kHandleBits) == 0 && AcceptHit(candidate)) {
            HitChosen(first);
            Take(candidate);
            return true;
        }
    }
    return false;
}
