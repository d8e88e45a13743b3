/*
 * Samples a circle around a centre in one coordinate plane, feeds it to a polyline and closes it.
 */
#include "framework/WidgetRings.h"

#include <cmath>

#include "framework/DPolyLine.h"

void MakeWidgetRing(DPolyLine& line, int ring, const KVector3D& c, float r) {
    constexpr float kPi = 3.14159274f;
    constexpr float kStep = 2.0f * kPi / static_cast<float>(kWidgetRingVertices);
    for (std::uint32_t i = 0; i < kWidgetRingVertices; ++i) {
        // The last vertex, i = 31, stops one step short of a full turn, so the closing edge needs
        // no repeated vertex.
        const float t = static_cast<float>(i) * kStep;
        const float s = r * std::sin(t);
        const float k = r * std::cos(t);
        tuple_3d p(c.x, c.y, c.z, 1.0f);
        switch (ring) {
        case 1:
            p.x += s;
            p.y += k;
            break;
        case 2:
            p.y += s;
            p.z += k;
            break;
        default:
            p.x += k;
            p.z += s;
            break;
        }
        line.AddVertex(p, nullptr);
    }
    line.Create(true);
}
