/*
 * Collects vertices in the inline array, then in a vector, and hands them to the 3D system as one
 * contiguous array. Vertices() picks the store by whether the vector is empty, while fCount is the
 * count for either store.
 */
#include "framework/DPolyLine.h"

#include "framework/FailureCodes.h"

DPolyLine::DPolyLine(std::int32_t) {}

void DPolyLine::Append(const TQ3Vertex3D& vertex) {
    if (fCount < kInlineVertices) {
        fInline[fCount++] = vertex;
        return;
    }
    // The 263rd vertex first copies the 262 inline ones over, because the geometry data takes a
    // single array pointer. The vector then holds fCount elements, and reserving 524 puts off the
    // next reallocation.
    if (fOverflow.empty()) {
        fOverflow.reserve(2 * kInlineVertices);
        fOverflow.assign(fInline.begin(), fInline.end());
    }
    fOverflow.push_back(vertex);
    ++fCount;
}

void DPolyLine::AddVertex(const tuple_3d& p, TQ3AttributeSet set) {
    Append({{p.x, p.y, p.z}, set});
}

TQ3PolyLineData DPolyLine::Data() {
    return {fCount, Vertices(), nullptr, nullptr};
}

void DPolyLine::Create(bool close) {
    if (fGeometry != nullptr) {
        Update();
        return;
    }
    // The closing copy is stored and counted, so four corners leave GetCount() at 5.
    if (close && fCount > 0) Append(Vertices()[0]);
    const TQ3PolyLineData data = Data();
    Adopt(Q3PolyLine_New(&data));
}

void DPolyLine::Update() {
    const TQ3PolyLineData data = Data();
    CheckStatus(Q3PolyLine_SetData(fGeometry, &data));
}

void DPolyLine::GetVertex(std::uint32_t index, KVector3D& out) const {
    FailUnless(index < fCount);
    const TQ3Point3D& p = Vertices()[index].point;
    out.Set(p.x, p.y, p.z, 1.0f);
}

void DPolyLine::SetVertexPoint(std::uint32_t index, const KVector3D& p) {
    FailUnless(index < fCount);
    Vertices()[index].point = {p.x, p.y, p.z};
}

void DPolyLine::Clear() {
    fCount = 0;
    // Emptying the vector also switches Vertices() back to the inline array, where Append starts
    // again at slot 0.
    fOverflow.clear();
}
