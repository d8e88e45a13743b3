// The twelve workspace records as the window reads and writes them, and their
// stored byte layouts (little-endian, packed field by field).
//
// Each record has a fixed stored size; Pack writes exactly that many bytes
// and Unpack reads them, whatever the in-memory types weigh. The stored
// bytes are followed by a 32-bit sum of the bytes taken as signed 8-bit
// values, which the workspace checks when it reads them back.
#pragma once

#include "framework/KMatrix4x4.h"

#include <array>
#include <cstddef>
#include <cstdint>

// "App": format word, stored flag and the application's options.
struct WorkspaceApp {
    static constexpr std::size_t kSize = 12;
    static constexpr std::uint16_t kFormatWord = 1011;
    std::uint16_t formatWord = kFormatWord;
    std::uint8_t storedFlag = 0; // 1 in every workspace the window writes
    std::uint8_t linkFlag = 0;   // the side colour follows the face colour
    float lightIconSize = 3.0f;  // 2 small, 3 medium, 4 large
    std::uint8_t toolTips = 1;
};

// "Model": reserved bytes that nothing interprets; kept as read.
struct WorkspaceModel {
    static constexpr std::size_t kSize = 264;
    std::array<std::uint8_t, kSize> reserved{};
};

// "Model Position": the text model's placement (stored, not restored).
struct WorkspaceModelPosition {
    static constexpr std::size_t kSize = 96;
    std::array<float, 4> translation{};
    KMatrix4x4 matrix{0.0f};
    std::array<float, 4> scale{};
};

// "Camera": the view's camera and its adorner transforms. The record's four
// vector slots carry no meaning and are written as (0, 0, 0, 1).
struct WorkspaceCamera {
    static constexpr std::size_t kSize = 284;
    static constexpr std::int32_t kNoView = -1;
    float aspectRatio = 0.0f;
    float fieldOfView = 0.0f; // degrees, times the aspect ratio when that is over 1
    KMatrix4x4 scaleTransform{0.0f};
    KMatrix4x4 panTransform{0.0f};
    KMatrix4x4 orbitTransform{0.0f};
    std::int32_t viewIndex = kNoView; // 1 to 7 when a camera position was stored
};

// "Lighting": up to five lights in storing order, and the ambient light.
struct WorkspaceLighting {
    static constexpr std::size_t kSize = 152;
    static constexpr int kMaxLights = 5;
    std::int16_t count = 0;
    std::array<std::array<float, 4>, kMaxLights> positions{};
    std::array<std::array<float, 3>, kMaxLights> colors{};
    std::int16_t ambientIntensity = 80; // percent
    std::array<std::uint16_t, 3> ambientColor{65535, 65535, 65535};
};

// "Font": 1-based index in the font list, -1 when none was stored.
struct WorkspaceFont {
    static constexpr std::size_t kSize = 4;
    std::int32_t index = -1;
};

// "Paths": 1-based index in the path combo box (1 Line ... 8 Vortex, 10 and
// up the custom paths).
struct WorkspacePaths {
    static constexpr std::size_t kSize = 4;
    // The path chosen: 1 to 8 an analytic kind, kCustomPathBase + n custom
    // path n of the custom paths file.
    static constexpr std::int32_t kCustomPathBase = 9;
    std::int32_t index = 1;
};

// "Text": transparency, surface, colours and the text itself.
struct WorkspaceText {
    static constexpr std::size_t kSize = 276;
    static constexpr std::size_t kTextField = 256;
    std::int32_t transparency = 0; // percent
    std::int32_t surface = 1;      // 1 Color, 3 to 6 built-in textures, 8 custom
    std::array<std::uint16_t, 3> faceColor{0, 26214, 65535};
    std::array<std::uint16_t, 3> sideColor{0, 0, 34952};
    std::array<char, kTextField> text{"Quintara 3D"}; // always NUL-terminated
};

// "Text Alignment": the eight text values in the dialog's units.
struct WorkspaceTextAlignment {
    static constexpr std::size_t kSize = 32;
    float slide = 50.0f;
    float revolve = 0.0f;
    float rotate = 0.0f;
    float tilt = 0.0f;
    float width = 10.0f;
    float height = 10.0f;
    float spacing = 0.0f;
    float depth = 4.0f;
};

// "Switches": the display switches.
struct WorkspaceSwitches {
    static constexpr std::size_t kSize = 8;
    std::uint8_t grid = 1;
    std::uint8_t backgroundImage = 1;
    std::uint8_t lights = 1;
    std::uint8_t text = 1;
    std::uint8_t path = 1;
};

// "Rendering": 1-based index in the final-render combo box, 0 when none was
// selected at storing, -1 when no choice was stored.
struct WorkspaceRendering {
    static constexpr std::size_t kSize = 4;
    std::int16_t renderer = -1;
};

// "Analytic Prefs": the two parameters of each path combo index 0 to 8, in
// dialog units.
struct WorkspaceAnalyticPrefs {
    static constexpr std::size_t kSize = 72;
    static constexpr int kKinds = 9;
    std::array<std::array<std::int32_t, 2>, kKinds> parameters{{
        {0, 0},   // no path kind
        {0, 0},   // Line
        {40, 60}, // Ellipse
        {30, 80}, // Wave
        {45, 66}, // Decaying Wave
        {40, 73}, // Bump
        {40, 40}, // Helix
        {11, 33}, // Spherical Helix
        {12, 27}, // Vortex
    }};
};

// Stored bytes of each record: Pack writes T::kSize bytes, Unpack reads them.
// Unpacking clamps what only the sum guards: the light count to 0..5 and the
// text to a terminated string.
void Pack(const WorkspaceApp& r, std::uint8_t* bytes);
void Unpack(WorkspaceApp& r, const std::uint8_t* bytes);
void Pack(const WorkspaceModel& r, std::uint8_t* bytes);
void Unpack(WorkspaceModel& r, const std::uint8_t* bytes);
void Pack(const WorkspaceModelPosition& r, std::uint8_t* bytes);
void Unpack(WorkspaceModelPosition& r, const std::uint8_t* bytes);
void Pack(const WorkspaceCamera& r, std::uint8_t* bytes);
void Unpack(WorkspaceCamera& r, const std::uint8_t* bytes);
void Pack(const WorkspaceLighting& r, std::uint8_t* bytes);
void Unpack(WorkspaceLighting& r, const std::uint8_t* bytes);
void Pack(const WorkspaceFont& r, std::uint8_t* bytes);
void Unpack(WorkspaceFont& r, const std::uint8_t* bytes);
void Pack(const WorkspacePaths& r, std::uint8_t* bytes);
void Unpack(WorkspacePaths& r, const std::uint8_t* bytes);
void Pack(const WorkspaceText& r, std::uint8_t* bytes);
void Unpack(WorkspaceText& r, const std::uint8_t* bytes);
void Pack(const WorkspaceTextAlignment& r, std::uint8_t* bytes);
void Unpack(WorkspaceTextAlignment& r, const std::uint8_t* bytes);
void Pack(const WorkspaceSwitches& r, std::uint8_t* bytes);
void Unpack(WorkspaceSwitches& r, const std::uint8_t* bytes);
void Pack(const WorkspaceRendering& r, std::uint8_t* bytes);
void Unpack(WorkspaceRendering& r, const std::uint8_t* bytes);
void Pack(const WorkspaceAnalyticPrefs& r, std::uint8_t* bytes);
void Unpack(WorkspaceAnalyticPrefs& r, const std::uint8_t* bytes);
