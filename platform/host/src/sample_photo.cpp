// emberline_sample: writes a small synthetic photograph as PNG (a dusk sky,
// a sun, hills and a lake with a little noise), RGB or with a transparency
// that fades towards the corners.
#include "host/image_size.h"
#include "host/ending_signals.h"
#include "host/output_files.h"
#include "host/png_io.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Hands back the status it is given, so main can return the call itself; status 0 prints on
// standard output, any other on standard error.
int usage(int status) {
    std::fprintf(status ? stderr : stdout,
                 "Usage: emberline_sample [--alpha] [--size WxH] OUTPUT.png\n"
                 "Writes a synthetic photograph (default 320x240, RGB; --alpha adds a transparency).\n");
    return status;
}

// Clamps before the cast, because converting a double that does not fit an unsigned char is
// undefined. The fraction is dropped: 254.9 gives 254.
unsigned char to_byte(double v) {
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

int main(int argc, char **argv) {
    host::TakeEndingSignals("emberline_sample");
    bool alpha = false;
    int width = 320, height = 240;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            return usage(0);
        if (arg == "--alpha") {
            alpha = true;
        } else if (arg == "--size" && i + 1 < argc) {
            unsigned w = 0, h = 0;
            // A --size with nothing after it does not get here; it ends as an unexpected argument.
            if (!host::ParseImageSize(argv[++i], w, h)) {
                std::fprintf(stderr, "emberline_sample: %s\n", host::kImageSizeRule);
                return 2;
            }
            width = int(w);
            height = int(h);
        } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
            out = arg;
        } else {
            std::fprintf(stderr, "emberline_sample: unexpected argument '%s'\n", arg.c_str());
            return usage(2);
        }
    }
    if (out.empty())
        return usage(2);
    if (!host::CheckOutput("emberline_sample", out))
        return 1;

    host::Image image(width, height, alpha ? 4 : 3);
    // A fixed seed makes the noise repeat from run to run for the same size.
    unsigned seed = 12345;
    const double horizon = 0.62 * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            double r, g, b;
            // Rows grow downwards, so a positive sum raises the skyline. At height 240 the horizon
            // is 148.8, and the left edge (u = 0) gives about 136.7.
            const double hill = horizon - height * (0.12 * std::sin(u * 7.0) + 0.06 * std::sin(u * 17.0 + 1.0));
            if (y < hill) {
                r = 40 + 200 * v;
                g = 50 + 110 * v;
                b = 120 - 40 * v;
                const double dx = u - 0.7, dy = v - 0.35;
                // Distance is in fractions of width and height, so at 320x240 the glow falls to
                // 1/e at 16 pixels sideways but 12 up or down.
                const double sun = std::exp(-(dx * dx + dy * dy) * 400.0);
                r += 200 * sun;
                g += 170 * sun;
                b += 90 * sun;
            } else if (y < horizon + 0.1 * height) {
                r = 30 + 40 * u;
                g = 70 + 30 * std::sin(u * 23.0);
                b = 40;
            } else {
                // The band above reaches a tenth of the height below the horizon, so depth starts
                // at about 0.26 here, not 0, and stays below 1.
                const double depth = (y - horizon) / (height - horizon);
                r = 30 + 60 * (1 - depth);
                g = 60 + 50 * (1 - depth);
                b = 110 + 60 * (1 - depth);
            }
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 23, as the low bits of such a generator repeat quickly, and maps
            // 0..255 to -4..4. One value serves all three channels, so the noise shifts
            // brightness, not hue.
            const double noise = static_cast<double>((seed >> 16) & 0xFF) / 255.0 * 8.0 - 4.0;
            unsigned char *p = image.Pixel(x, y);
            p[0] = to_byte(r + noise);
            p[1] = to_byte(g + noise);
            p[2] = to_byte(b + noise);
            if (alpha) {
                const double cx = u - 0.5, cy = v - 0.5;
                // Opaque up to 0.15 from the centre, where the factor reaches 1, and fully
                // transparent from 0.65; the corners lie at about 0.71.
                p[3] = to_byte(255.0 * (1.3 - 2.0 * std::sqrt(cx * cx + cy * cy)));
            }
        }
    }
    std::string error;
    if (!host::WritePng(out, image, error)) {
        std::fprintf(stderr, "emberline_sample: %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    return host::EndRun("emberline_sample", 0);
}
