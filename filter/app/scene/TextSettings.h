// The eight text settings of the main view and its field of view: how a
// value from a panel field (absolute) or a mouse drag (relative, in pixels)
// becomes the stored placement value, the limits it is held to, the value
// the panel shows, and the change code the view broadcasts.
//
// Slide, depth, width and height are clamped; the three rotations wrap into
// -180 to 180 with both ends kept. The panel shows width and height five
// times, and spacing fifty times, the stored value. A value that is not a
// finite number leaves the setting as it was.
#pragma once

#include <array>
#include <cstdint>

enum class TextSetting : std::uint8_t {
    kSlide,
    kSpacing,
    kRotate,
    kRevolve,
    kTilt,
    kWidth,
    kHeight,
    kDepth,
};

inline constexpr int kTextSettingCount = 8;

struct TextSettingRule {
    std::int32_t code;       // the change code the view broadcasts
    std::int16_t panelField; // the panel field that shows the value
    float shownFactor;       // shown value = stored value x factor
    float relativeStep;      // stored change per pixel of a drag
    bool wraps;              // a rotation: wrapped, not clamped
    float minimum, maximum;  // stored limits of a clamped setting
};

const TextSettingRule& RuleOf(TextSetting setting);

// The stored value after setting `value` (absolute: in the panel's unit;
// relative: pixels of a drag) over the stored `current`.
float NewTextSetting(TextSetting setting, float current, float value, bool absolute);
// The panel's value of a stored value.
float ShownTextSetting(TextSetting setting, float stored);
// The integer the view broadcasts: the shown value truncated towards zero.
std::int32_t BroadcastTextSetting(TextSetting setting, float stored);

// Degrees wrapped into -180 to 180 (180 and -180 stay as they are).
float WrapDegrees(float degrees);

// The camera's new field of view in degrees: absolute sets `value`, relative
// takes a drag of `value` pixels off the current one at half a degree per
// pixel; either is first widened by an aspect ratio above 1, then held to 25
// to 175. A non-finite value leaves the current one.
float NewFieldOfView(float current, float aspectRatio, float value, bool absolute);
