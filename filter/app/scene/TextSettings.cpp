// Limits, steps and change codes of the main view's text settings.
#include "app/scene/TextSettings.h"

#include "framework/FailureCodes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStep = 0.125f;
constexpr float kRotationStep = 0.0625f;
constexpr float kWidthFactor = 5.0f;
constexpr float kSpacingFactor = 50.0f;
// A drag moves spacing twenty times slower than the other settings.
constexpr float kSpacingStep = kStep / 20.0f;
// The limits are derived from the shown range of 100: width and height stop at 20 stored, spacing
// at 2.
constexpr float kScaleLimit = 100.0f / kWidthFactor;
constexpr float kSpacingLimit = 100.0f / kSpacingFactor;
constexpr float kMinimumFieldOfView = 25.0f;
constexpr float kMaximumFieldOfView = 175.0f;

// Indexed directly by TextSetting, so the rows must stay in the order of the enumeration; nothing
// checks this. For wrapping rows the minimum and maximum are not read.
constexpr std::array<TextSettingRule, kTextSettingCount> kRules{{
    {FourCharCode("nMvM"), 1109, 1.0f, kStep, false, 0.0f, 100.0f}, // slide
    {FourCharCode("nSpM"), 1110, kSpacingFactor, kSpacingStep, false, -kSpacingLimit,
     kSpacingLimit},                                                              // spacing
    {FourCharCode("nRtM"), 1111, 1.0f, kRotationStep, true, -180.0f, 180.0f},     // rotate
    {FourCharCode("nRvM"), 1112, 1.0f, kRotationStep, true, -180.0f, 180.0f},     // revolve
    {FourCharCode("nRlM"), 1113, 1.0f, kRotationStep, true, -180.0f, 180.0f},     // tilt
    {FourCharCode("nWtM"), 1114, kWidthFactor, kStep, false, 0.01f, kScaleLimit}, // width
    {FourCharCode("nHtM"), 1115, kWidthFactor, kStep, false, 0.01f, kScaleLimit}, // height
    {FourCharCode("nDpM"), 1116, 1.0f, kStep, false, 0.0f, 100.0f},               // depth
}};

} // namespace

const TextSettingRule& RuleOf(TextSetting setting) {
    return kRules[static_cast<std::size_t>(setting)];
}

// Both ends survive: 540 is reduced to 180 and stays there, while -190 becomes 170.
float WrapDegrees(float degrees) {
    // fmod first, so that a huge value cannot keep the loops below going;
    // it changes no result of theirs.
    float d = std::fmod(degrees, 360.0f);
    while (d < -180.0f) d += 360.0f;
    while (d > 180.0f) d -= 360.0f;
    return d;
}

float NewTextSetting(TextSetting setting, float current, float value, bool absolute) {
    if (!std::isfinite(value)) return current;
    const TextSettingRule& rule = RuleOf(setting);
    // Only an absolute value is in the panel's unit: a width of 50 is stored as 10, whereas a drag
    // of 8 pixels adds 1 to the stored width.
    const float v = absolute ? value / rule.shownFactor : current + rule.relativeStep * value;
    return rule.wraps ? WrapDegrees(v) : std::clamp(v, rule.minimum, rule.maximum);
}

float ShownTextSetting(TextSetting setting, float stored) {
    return stored * RuleOf(setting).shownFactor;
}

std::int32_t BroadcastTextSetting(TextSetting setting, float stored) {
    // Truncation happens after scaling, so a stored width of 1.5 is sent as 7, not as 5.
    return static_cast<std::int32_t>(ShownTextSetting(setting, stored));
}

float NewFieldOfView(float current, float aspectRatio, float value, bool absolute) {
    if (!std::isfinite(value)) return current;
    float v = absolute ? value : current;
    // Widening comes before the clamp: an absolute 60 at aspect ratio 1.5 gives 90, and 150 gives
    // 225, which is held to 175.
    if (aspectRatio > 1.0f) v *= aspectRatio;
    if (!absolute) v -= value / 2.0f;
    return std::clamp(v, kMinimumFieldOfView, kMaximumFieldOfView);
}
