// The built-in textures, painted from periodic noise and cell patterns so
// that they tile without seams: every pattern repeats after the bitmap's
// side in both directions.
#include "app/resources/TextureBitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// This is the period of the patterns, not the size of the target: the painters take width and
// height separately, and a larger bitmap would show the pattern again every 128 pixels.
constexpr int kSide = kTextureBitmapSize;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Clamping t lets callers pass a raw ramp: the sunflower's (r - 0.35) / 0.55 is negative near the
// centre and simply yields the first colour.
Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Channels are rounded and clamped here, so shading can stay in doubles until the end. Red goes
// into the high position and the top byte stays 0: {58, 112, 205} becomes 0x003A70CD. A COLORREF
// has red and blue the other way round.
DWORD Pack(Rgb c) {
    auto byte = [](double v) { return static_cast<DWORD>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Relies on unsigned arithmetic wrapping at 32 bits. The same cell and seed give the same value,
// which is what lets neighbouring pixels and opposite edges agree.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// Uses the low 24 bits and divides by 2^24, so the result can be 0 but never reaches 1.
double Unit(std::uint32_t h) {
    return (h & 0xFFFFFFu) / double(0x1000000);
}

// The slope is zero at 0 and 1, which hides the lattice lines between noise cells. It expects t
// within 0 to 1 and does not clamp; Smooth(0.25) is 0.15625.
double Smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Value noise on a lattice of `period` cells across the bitmap; wraps.
double Noise(double x, double y, int period, std::uint32_t seed) {
    // Converts pixels to lattice cells: with period 4 a cell is 32 pixels, so x = 40.5 gives
    // 1.265625, that is cell 1 and a fraction of 0.265625.
    const double fx = x * period / kSide, fy = y * period / kSide;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double tx = Smooth(fx - x0), ty = Smooth(fy - y0);
    auto at = [&](int i, int j) {
        // Adding the period before the second remainder makes negative indices wrap as well: with
        // period 4, index 4 becomes 0 and -1 becomes 3, so the right edge blends into the left.
        const auto u = static_cast<std::uint32_t>(((i % period) + period) % period);
        const auto v = static_cast<std::uint32_t>(((j % period) + period) % period);
        return Unit(Hash(u, v, seed));
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Doubling a whole period keeps each octave seamless, and dividing by the summed weights keeps the
// result within 0 to 1. At least one octave is needed, otherwise this is 0 / 0. Period 4 with 5
// octaves ends at 64 cells, 2 pixels each.
double Fractal(double x, double y, int period, int octaves, std::uint32_t seed) {
    double sum = 0, weight = 0.5, total = 0;
    for (int o = 0; o < octaves; ++o, period *= 2, weight *= 0.5) {
        sum += weight * Noise(x, y, period, seed + static_cast<std::uint32_t>(o));
        total += weight;
    }
    return sum / total;
}

// The shortest offset between two coordinates on the wrapped bitmap.
double Wrapped(double d) {
    // An offset of 100 becomes -28, because the copy in the next tile is nearer; results lie
    // within -64 to 64.
    return d - kSide * std::round(d / kSide);
}

template <typename Shade>
void PaintEach(DWORD* pixels, INT width, INT height, Shade shade) {
    // Colours are sampled at pixel centres, hence the 0.5. Rows are packed without padding, so the
    // buffer must hold width x height entries.
    for (INT y = 0; y < height; ++y)
        for (INT x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = Pack(shade(x + 0.5, y + 0.5));
}

} // namespace

void PaintCloudsTexture(DWORD* pixels, INT width, INT height) {
    const Rgb sky{58, 112, 205}, haze{150, 185, 235}, cloud{250, 250, 252};
    PaintEach(pixels, width, height, [&](double x, double y) {
        const double n = Fractal(x, y, 4, 5, 11);
        // Noise up to 0.42 leaves clear sky and from 0.72 on gives full cloud; 0.57 lies halfway
        // and gives a cover of 0.5.
        const double cover = Smooth(std::clamp((n - 0.42) / 0.3, 0.0, 1.0));
        return Mix(Mix(sky, haze, Fractal(x, y, 2, 2, 12) * 0.6), cloud, cover);
    });
}

// Rosettes on a jittered grid of 4 x 4 cells: a dark broken ring around a
// slightly deeper centre, over a mottled tan coat.
void PaintLeopardTexture(DWORD* pixels, INT width, INT height) {
    constexpr int kCells = 4;
    constexpr double kCell = double(kSide) / kCells;
    const Rgb coat{214, 160, 78}, deep{176, 112, 46}, ring{46, 30, 18};
    PaintEach(pixels, width, height, [&](double x, double y) {
        Rgb c = Mix(coat, deep, Fractal(x, y, 8, 3, 21) * 0.5);
        const int cx = static_cast<int>(x / kCell), cy = static_cast<int>(y / kCell);
        double nearest = 1e9;
        double angle = 0;
        // Nine cells are enough: a centre lies between 0.2 and 0.8 of its cell, so the pixel's own
        // is at most about 1.13 cells away, while one two cells off is at least 1.2 away.
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const auto u = static_cast<std::uint32_t>((cx + i + kCells) % kCells);
                const auto v = static_cast<std::uint32_t>((cy + j + kCells) % kCells);
                const double px = (cx + i + 0.2 + 0.6 * Unit(Hash(u, v, 31))) * kCell;
                const double py = (cy + j + 0.2 + 0.6 * Unit(Hash(u, v, 32))) * kCell;
                const double dx = Wrapped(x - px), dy = Wrapped(y - py);
                const double d = std::hypot(dx, dy);
                if (d < nearest) {
                    nearest = d;
                    angle = std::atan2(dy, dx) + Unit(Hash(u, v, 33)) * 2 * kPi;
                }
            }
        // The base radius is 10.24 pixels, varied by 15 percent. Whole multiples of the angle,
        // here and for the gaps, avoid a step where atan2 jumps from pi to -pi.
        const double radius = kCell * 0.32 * (1.0 + 0.15 * std::sin(3 * angle));
        if (nearest < radius * 0.7) c = Mix(c, deep, 0.8);
        const double ringWidth = kCell * 0.09;
        const bool gap = std::sin(5 * angle) > 0.75;
        if (!gap && std::abs(nearest - radius) < ringWidth) c = ring;
        return c;
    });
}

// Glowing tubes on a dark ground: two sine waves, magenta and cyan, each
// with a white core and a soft halo.
void PaintNeonTexture(DWORD* pixels, INT width, INT height) {
    const Rgb ground{10, 6, 24}, magenta{255, 40, 200}, cyan{40, 230, 255}, core{255, 255, 255};
    PaintEach(pixels, width, height, [&](double x, double y) {
        Rgb c = ground;
        const struct {
            Rgb colour;
            double phase, level;
        } tubes[] = {{magenta, 0.0, 0.3}, {cyan, kPi, 0.7}};
        for (const auto& t : tubes) {
            // Two whole waves fit across the side, so the tube meets itself at the edge. It swings
            // 15.36 pixels around its level, 38.4 for the magenta one.
            const double centre =
                kSide * (t.level + 0.12 * std::sin(2 * kPi * x / kSide * 2 + t.phase));
            const double d = std::abs(Wrapped(y - centre));
            c = Mix(c, t.colour, std::exp(-d * d / 40.0));
            c = Mix(c, core, std::exp(-d * d / 2.0) * 0.8);
        }
        return c;
    });
}

// One flower per tile: a disc of seeds in the golden-angle spiral, then
// twenty-one petals, over leaf green.
void PaintSunflowerTexture(DWORD* pixels, INT width, INT height) {
    const Rgb leaf{52, 110, 40}, petal{255, 200, 20}, petalEdge{220, 140, 10};
    const Rgb disc{92, 52, 20}, seed{40, 22, 10};
    const double golden = kPi * (3.0 - std::sqrt(5.0));
    PaintEach(pixels, width, height, [&](double x, double y) {
        const double dx = Wrapped(x - kSide / 2.0), dy = Wrapped(y - kSide / 2.0);
        const double r = std::hypot(dx, dy) / (kSide / 2.0);
        const double a = std::atan2(dy, dx);
        Rgb c = Mix(leaf, Rgb{30, 80, 28}, Fractal(x, y, 8, 2, 41) * 0.6);
        // The absolute cosine of 10.5 times the angle peaks 21 times per turn, with petal tips
        // between 0.62 and 0.92 of the half side.
        const double petalLength = 0.62 + 0.3 * std::abs(std::cos(21.0 / 2.0 * a));
        if (r < petalLength) c = Mix(petal, petalEdge, (r - 0.35) / 0.55);
        if (r < 0.38) {
            c = disc;
            // Nearest seed of the spiral: seed k sits at radius sqrt(k / n).
            constexpr int kSeeds = 160;
            // Inverts the spiral's radius formula to find the seed number at this radius, so that
            // at most 25 seeds are tested per pixel: r = 0.19 gives k = 40 and seeds 28 to 52.
            const double k = (r / 0.38) * (r / 0.38) * kSeeds;
            for (int s = std::max(0, static_cast<int>(k) - 12);
                 s <= std::min(kSeeds, static_cast<int>(k) + 12); ++s) {
                const double sr = std::sqrt(s / double(kSeeds)) * 0.38 * (kSide / 2.0);
                const double sx = sr * std::cos(s * golden), sy = sr * std::sin(s * golden);
                if (std::hypot(dx - sx, dy - sy) < 1.6) c = seed;
            }
        }
        return c;
    });
}
