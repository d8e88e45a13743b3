#include "framework/DGridObject.h"

#include <cmath>

#include "framework/DLineObject.h"

namespace {

float& Axis(tuple_3d& t, int axis) {
    return axis == 0 ? t.x : axis == 1 ? t.y : t.z;
}

} // namespace

DGridObject::DGridObject() {
    Build(false);
}

DGridObject::DGridObject(const tuple_3d& first, const tuple_3d& second, float divisions)
    : fFirst(first), fSecond(second), fDivisions(divisions) {
    Build(false);
}

void DGridObject::SetExtent(const tuple_3d& first, const tuple_3d& second, float divisions) {
    Empty();
    fFirst = first;
    fSecond = second;
    fDivisions = divisions;
    Build(true);
}

void DGridObject::SetPlaneMode(std::int32_t mode) {
    fPlaneMode = mode;
    Empty();
    Build(false);
}

void DGridObject::Build(bool heightFromFirst) {
    SetDiffuseColor(kGridGrey, kGridGrey, kGridGrey);
    // The plane's first axis a, second axis b and normal n.
    int a = 0;
    int b = 0;
    int n = 0;
    switch (fPlaneMode) {
    case 0:
        a = 0, b = 1, n = 2;
        break;
    case 1:
        a = 0, b = 2, n = 1;
        break;
    case 2:
        a = 1, b = 2, n = 0;
        break;
    default:
        return;
    }
    const float ea = std::fabs(Axis(fSecond, a) - Axis(fFirst, a));
    const float eb = std::fabs(Axis(fSecond, b) - Axis(fFirst, b));
    const float cell = (ea < eb ? ea : eb) / fDivisions;
    // Without a cell the line loops would never end.
    if (!(cell > 0.0f) || !std::isfinite(cell)) return;
    const float half = fDivisions * cell / 2.0f;

    tuple_3d from;
    tuple_3d to;
    Axis(from, n) = Axis(to, n) = heightFromFirst ? Axis(fFirst, n) : 0.0f;
    // A cell too small to move t any more ends the walk as well.
    const auto addLine = [&](float t) {
        Add(DLineObject(KVector3D(from), KVector3D(to), -1.0f, -1.0f, -1.0f));
        return t + cell != t;
    };
    // Lines along the second axis, then along the first.
    for (float t = Axis(fFirst, a) - half; t <= Axis(fSecond, a) + half; t += cell) {
        Axis(from, a) = Axis(to, a) = t;
        Axis(from, b) = Axis(fFirst, b) - half;
        Axis(to, b) = Axis(fSecond, b) + half;
        if (!addLine(t)) break;
    }
    for (float t = Axis(fFirst, b) - half; t <= Axis(fSecond, b) + half; t += cell) {
        Axis(from, b) = Axis(to, b) = t;
        Axis(from, a) = Axis(fFirst, a) - half;
        Axis(to, a) = Axis(fSecond, a) + half;
        if (!addLine(t)) break;
    }
}
