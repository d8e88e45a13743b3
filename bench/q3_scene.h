// q3_scene - a small scene built with the 3D system and rendered through
// the kernel's renderer class into a 32-bit ARGB pixmap cleared to
// transparent black, as the filter renders: a grey floor (a triangle mesh),
// a box with a colour per face (a mesh), an upright frame with a square hole
// (a general polygon, unlit), a green line, and ambient, directional and
// shadow-casting point lights, seen by a view angle aspect camera.
//
// The renderer must be registered and the kernel started by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "q3_corvane.h"

namespace q3scene {

// Where the scene's parts are, for callers that check the picture.
constexpr TQ3Point3D kEye = {0, 3, 10};
constexpr TQ3Point3D kTarget = {0, 0.5f, 0};
constexpr float kFieldOfView = 0.9f; // radians, across the smaller side
constexpr TQ3ColorRGB kFloorColour = {0.8f, 0.8f, 0.8f};
constexpr float kAmbient = 0.2f;                // white
constexpr float kDirectional = 0.3f;            // white, straight down
constexpr TQ3Point3D kPointLight = {-4, 3, -2}; // white, no fall-off
constexpr float kPointBrightness = 0.6f;
constexpr TQ3ColorRGB kFrameColour = {1, 0.5f, 0.25f}; // unlit
constexpr TQ3ColorRGB kLineColour = {0, 1, 0};
// The box spans x -2..-1, y 0..1, z -0.5..0.5; the frame stands at z = -2,
// x 1..3, y 0..2, with a hole x 1.5..2.5, y 0.5..1.5; the line runs along
// z = 3 at height 0.01 from x = -3 to 3.
constexpr TQ3Point3D kHoleCentre = {2, 1, -2};
constexpr TQ3Point3D kFrameBar = {1.25f, 1, -2};
// A floor point the box shades from the point light.
constexpr TQ3Point3D kInShadow = {-0.43f, 0, 0.857f};

struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels; // ARGB words, premultiplied, top row first
  std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[(size_t)y * width + x]; }
};

// Renders the scene with a new renderer of the registered class and the
// configure flags given (bit 0 shadows, bit 1 anti-aliasing, bit 2
// transparency). False when a 3D call fails.
bool render(std::uint32_t width, std::uint32_t height, TQ3Uns32 flags, Picture *out);
// The same scene, camera and pixmap through the 3D system's interactive
// renderer, as the filter's view draws.
bool render_interactive(std::uint32_t width, std::uint32_t height, Picture *out);

// The pixel (column, row) whose centre a world point projects to.
void project(const TQ3Point3D &p, std::uint32_t width, std::uint32_t height, float *x, float *y);
// The floor point (y = 0) seen through the centre of a pixel.
TQ3Point3D floor_point(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
// The floor's lit colour at a point without shadows, 0..1 per channel.
TQ3ColorRGB floor_colour(const TQ3Point3D &p);

} // namespace q3scene
