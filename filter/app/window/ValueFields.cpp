// The numeric value fields: transparency and intensity on the main dialog,
// the eight text values and the seven camera values of the numeric panel.
// Each is an editable drop-down list with an up-down control beside it; a
// pick, a step or typed text all end in SetFieldValue. The up-down has no
// buddy: before each step it is moved to the number its field shows, so the
// step starts from what the user sees however the field was last written.
//
// Typed text is checked as it comes: a number below a positive minimum (or
// above a negative maximum) may still grow into range and waits. Text that is
// not a number, or a number out of range, is refused: the value the field had
// before the typing began is applied and shown again (what the typing applied
// on the way, "50" of "500", goes), with a beep, and a number out of range is
// told in an alert naming the field's range, as the colour picker does.
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/window/Alerts.h"
#include "app/window/ControlSetup.h"
#include "app/window/DialogControls.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/RotationAngles.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class Apply {
    kTransparency,
    kIntensity,
    kSlide,
    kSpacing,
    kRotate,
    kRevolve,
    kTilt,
    kWidth,
    kHeight,
    kDepth,
    kMoveX,
    kMoveY,
    kTruck,
    kAngle,
    kRoll,
    kOrbitX,
    kOrbitY,
};

struct Field {
    int combo;
    int spin;
    Apply apply;
    const char* name; // as its label reads
};

constexpr Field kFields[] = {
    {ctl::kTransparency, ctl::kTransparencySpin, Apply::kTransparency, "Transparency"},
    {ctl::kIntensity, ctl::kIntensitySpin, Apply::kIntensity, "Intensity"},
    {ctl::kSlide, ctl::kSlideSpin, Apply::kSlide, "Slide"},
    {ctl::kSpacing, ctl::kSlideSpin + 1, Apply::kSpacing, "Spacing"},
    {ctl::kRotate, ctl::kSlideSpin + 2, Apply::kRotate, "Rotate"},
    {ctl::kRevolve, ctl::kSlideSpin + 3, Apply::kRevolve, "Revolve"},
    {ctl::kTilt, ctl::kSlideSpin + 4, Apply::kTilt, "Tilt"},
    {ctl::kWidth, ctl::kSlideSpin + 5, Apply::kWidth, "Width"},
    {ctl::kHeight, ctl::kSlideSpin + 6, Apply::kHeight, "Height"},
    {ctl::kDepth, ctl::kDepthSpin, Apply::kDepth, "Depth"},
    {ctl::kMoveX, ctl::kMoveXSpin, Apply::kMoveX, "Move X"},
    {ctl::kMoveY, ctl::kMoveYSpin, Apply::kMoveY, "Move Y"},
    {ctl::kTruck, ctl::kTruckSpin, Apply::kTruck, "Truck"},
    {ctl::kAngle, ctl::kAngleSpin, Apply::kAngle, "Angle"},
    {ctl::kRoll, ctl::kRollSpin, Apply::kRoll, "Roll"},
    {ctl::kOrbitX, ctl::kOrbitXSpin, Apply::kOrbitX, "Orbit X"},
    {ctl::kOrbitY, ctl::kOrbitYSpin, Apply::kOrbitY, "Orbit Y"},
};

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

const Field* FieldOf(int id) {
    for (const Field& f : kFields)
        if (f.combo == id || f.spin == id) return &f;
    return nullptr;
}

bool IsCamera(Apply a) {
    return a >= Apply::kMoveX;
}

// The eight text fields run in the order of the view's text settings.
bool IsText(Apply a) {
    return a >= Apply::kSlide && a <= Apply::kDepth;
}

TextSetting TextSettingOf(Apply a) {
    return static_cast<TextSetting>(static_cast<int>(a) - static_cast<int>(Apply::kSlide));
}

// The seven camera values as the numeric panel shows them, before rounding,
// in field order from move x to orbit y. The camera is asked for its field of
// view only when it is wanted.
struct CameraValues {
    float shown[7];

    explicit CameraValues(const VKestrelView& view, bool withAngle = true) {
        KMatrix4x4 scale, orbit, pan;
        view.GetTransforms(scale, orbit, pan);
        const RotationAngles a = RotationAnglesOf(orbit);
        float x = a.x * kDegreesPerRadian, z = a.z * kDegreesPerRadian;
        if (x < -0.5f) x += 360.0f;
        if (z < -0.5f) z += 360.0f;
        DAngleAspectCamera* camera = view.GetCamera();
        shown[0] = pan.Get(3, 0) * 5.0f;
        shown[1] = pan.Get(3, 1) * 5.0f;
        shown[2] = pan.Get(3, 2) * 5.0f;
        shown[3] = withAngle && camera != nullptr ? camera->GetFieldOfView() : 0.0f;
        shown[4] = z;
        shown[5] = x;
        shown[6] = a.y * kDegreesPerRadian + 90.0f;
    }
    float Of(Apply a) const { return shown[static_cast<int>(a) - static_cast<int>(Apply::kMoveX)]; }
};

// The turns step round from one end to the other.
bool Wraps(Apply a) {
    return a == Apply::kRotate || a == Apply::kRevolve || a == Apply::kTilt || a == Apply::kRoll ||
           a == Apply::kOrbitX || a == Apply::kOrbitY;
}

int Rounded(float v) {
    return static_cast<int>(std::floor(v + 0.5f));
}

// Writes the number into the field unless it already reads exactly that;
// the text is then selected and, when asked, the window beeps.
void WriteBack(HWND dialog, int field, int value, bool beep) {
    char text[256] = {};
    GetItemText(dialog, field, text, sizeof text);
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "%d", value);
    if (std::strcmp(text, wanted) == 0) return;
    SetDlgItemTextA(dialog, field, wanted);
    SendDlgItemMessageA(dialog, field, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    if (beep) MessageBeep(0);
}

// What typed text holds.
enum class Typed { kBlanks, kNoNumber, kNumber, kNumberAndText };

// A number past what an int holds reads as the int nearest to it, which no
// field's range takes.
Typed Classify(const char* text, int& value) {
    value = 0;
    if (text[0] == '\0') return Typed::kNoNumber;
    if (std::strcmp(text, "-") == 0) return Typed::kNumber;
    const auto blanks = [](const char* from) {
        while (std::isspace(static_cast<unsigned char>(*from))) ++from;
        return from;
    };
    char* end = nullptr;
    const long long read = std::strtoll(text, &end, 10);
    if (end == text) return *blanks(text) == '\0' ? Typed::kBlanks : Typed::kNoNumber;
    value = static_cast<int>(std::clamp<long long>(read, INT_MIN, INT_MAX));
    return *blanks(end) == '\0' ? Typed::kNumber : Typed::kNumberAndText;
}

// The whole number a field shows for the current value.
int ShownValue(const VKestrelView& v, Apply a) {
    float shown = 0.0f;
    if (a == Apply::kTransparency)
        shown = std::trunc(100.0f - v.GetOpacity());
    else if (a == Apply::kIntensity)
        shown = std::trunc(v.GetKestrelScene()->GetAmbientBrightness() * 100.0f);
    else if (IsText(a))
        shown = v.GetSetting(TextSettingOf(a));
    else
        shown = std::floor(CameraValues(v, a == Apply::kAngle).Of(a) + 0.5f);
    return static_cast<int>(shown);
}

} // namespace

void VKestrelWindow_Win::SetFieldValue(int field, float value, bool refresh) {
    const Field* f = FieldOf(field);
    if (f == nullptr) return;
    VKestrelView& v = *fView;
    switch (f->apply) {
    case Apply::kTransparency:
        v.SetOpacity(100.0f - value);
        break;
    case Apply::kIntensity:
        v.GetKestrelScene()->SetAmbientBrightness(value / 100.0f);
        break;
    default:
        if (IsText(f->apply))
            v.SetSetting(TextSettingOf(f->apply), value, true, true);
        else
            SetCameraValue(f->combo, value);
        break;
    }
    if (refresh) {
        HidePreview(false);
        Redraw();
    }
}

void VKestrelWindow_Win::SetCameraValue(int field, float value) {
    const Field* f = FieldOf(field);
    if (f == nullptr || !IsCamera(f->apply)) return;
    VKestrelView& v = *fView;
    fApplyingCameraValue = 1;
    KMatrix4x4 scale, orbit, pan;
    v.GetTransforms(scale, orbit, pan);
    const auto turn = [&](int axis, float& kept) {
        KMatrix4x4 rotation;
        rotation.SetAxisRotation(axis, (value - kept) * kRadiansPerDegree);
        v.ApplyTransform(K3DViewAdorner::kOrbit, K3DViewAdorner::kConcatenate, rotation, false);
        kept = value;
    };
    switch (f->apply) {
    case Apply::kMoveX:
    case Apply::kMoveY:
    case Apply::kTruck:
        pan.Set(3, static_cast<int>(f->apply) - static_cast<int>(Apply::kMoveX), value / 5.0f);
        v.SetTransforms(&scale, &orbit, &pan);
        break;
    case Apply::kAngle:
        v.SetFieldOfView(value, true, true);
        break;
    case Apply::kRoll:
        turn(2, fRoll);
        break;
    case Apply::kOrbitX:
        turn(0, fOrbitX);
        break;
    case Apply::kOrbitY:
        turn(1, fOrbitY);
        break;
    default:
        break;
    }
    fApplyingCameraValue = 0;
}

void VKestrelWindow_Win::OnValuePick(HWND dialog, int field) {
    fTypedField = 0;
    float value = 0.0f;
    GetComboSelectionFloat(dialog, field, value);
    SetFieldValue(field, value, true);
}

void VKestrelWindow_Win::OnValueDelta(HWND dialog, int spin, NMUPDOWN* notification) {
    const Field* f = FieldOf(spin);
    if (f == nullptr || notification == nullptr) return;
    fTypedField = 0;
    const auto range = static_cast<DWORD>(SendDlgItemMessageA(dialog, spin, UDM_GETRANGE, 0, 0));
    int low = static_cast<SHORT>(HIWORD(range));
    int high = static_cast<SHORT>(LOWORD(range));
    if (low > high) std::swap(low, high);
    const bool wraps =
        Wraps(f->apply) || (GetWindowLongA(GetItem(dialog, spin), GWL_STYLE) & UDS_WRAP) != 0;
    int value = AlignSpinWithField(dialog, spin, f->combo, ShownValue(*fView, f->apply)) +
                notification->iDelta;
    if (value < low)
        value = wraps ? high : low;
    else if (value > high)
        value = wraps ? low : high;
    SetFieldValue(f->combo, static_cast<float>(value), true);
    SetItemInt(dialog, f->combo, value);
}

void VKestrelWindow_Win::OnValueEdit(HWND dialog, int field, bool final) {
    const Field* f = FieldOf(field);
    if (f == nullptr) return;
    SendDlgItemMessageA(dialog, field, CB_SHOWDROPDOWN, FALSE, 0);
    int minimum = 0, maximum = 0;
    GetComboValueRange(dialog, field, minimum, maximum);
    char text[256] = {};
    GetItemText(dialog, field, text, sizeof text);
    // The first change of a typing: what the field held before it.
    if (fTypedField != f->combo) {
        fTypedField = f->combo;
        fValueBeforeTyping = ShownValue(*fView, f->apply);
    }
    int value = 0;
    const auto apply = [&](int v) {
        fApplyingTextValue = 1;
        SetFieldValue(field, static_cast<float>(v), true);
        fApplyingTextValue = 0;
    };
    switch (Classify(text, value)) {
    case Typed::kBlanks: {
        const int applied = minimum > 0 ? minimum : 0;
        apply(applied);
        if (final)
            RestoreFieldValue(dialog, field);
        else
            WriteBack(dialog, field, applied, false);
        break;
    }
    case Typed::kNumber:
        if (minimum == maximum || (value >= minimum && value <= maximum)) {
            apply(value);
            if (final)
                RestoreFieldValue(dialog, field);
            else if (std::strcmp(text, "-") != 0)
                WriteBack(dialog, field, value, true);
        } else if (!final && ((value > 0 && minimum > 0 && value < minimum) ||
                              (value < 0 && maximum < 0 && value > maximum))) {
            // More digits can still bring it into range.
        } else {
            RefuseTypedValue(dialog, field, true, value);
        }
        break;
    case Typed::kNoNumber:
        RefuseTypedValue(dialog, field, false, 0);
        break;
    case Typed::kNumberAndText:
        WriteBack(dialog, field, value, true);
        break;
    }
    if (final) fTypedField = 0;
}

void VKestrelWindow_Win::RefuseTypedValue(HWND dialog, int field, bool outOfRange, int typed) {
    const Field* f = FieldOf(field);
    if (f == nullptr) return;
    const int before = fTypedField == f->combo ? fValueBeforeTyping : ShownValue(*fView, f->apply);
    if (ShownValue(*fView, f->apply) != before) {
        fApplyingTextValue = 1;
        SetFieldValue(f->combo, static_cast<float>(before), true);
        fApplyingTextValue = 0;
    }
    // The field reads its value again before the alert takes the focus, so
    // that leaving the field for the alert finds nothing more to refuse.
    char shown[32];
    std::snprintf(shown, sizeof shown, "%d", before);
    SetDlgItemTextA(dialog, f->combo, shown);
    SendDlgItemMessageA(dialog, f->combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    MessageBeep(0);
    fTypedField = 0;
    if (!outOfRange) return;
    int minimum = 0, maximum = 0;
    GetComboValueRange(dialog, f->combo, minimum, maximum);
    ShowAlertText(
        FilledString(str::kValueOutOfRange, {f->name, std::to_string(minimum),
                                             std::to_string(maximum), std::to_string(typed)}),
        dialog);
}

void VKestrelWindow_Win::RestoreFieldValue(HWND dialog, int field) {
    const Field* f = FieldOf(field);
    if (f == nullptr) return;
    WriteBack(dialog, field, ShownValue(*fView, f->apply), true);
}

void VKestrelWindow_Win::RefreshTextFields(HWND panel, int field) {
    if (fApplyingTextValue || panel == nullptr) return;
    for (int id = ctl::kSlide; id <= ctl::kDepth; ++id) {
        if (field != -1 && field != id) continue;
        const float shown = fView->GetSetting(TextSettingOf(FieldOf(id)->apply));
        SetItemInt(panel, id, static_cast<int>(shown));
    }
}

void VKestrelWindow_Win::RefreshCameraFields(HWND panel) {
    if (panel == nullptr) return;
    const CameraValues camera(*fView);
    for (int id = ctl::kMoveX; id <= ctl::kOrbitY; ++id)
        SetItemInt(panel, id, Rounded(camera.Of(FieldOf(id)->apply)));
    fRoll = static_cast<float>(Rounded(camera.Of(Apply::kRoll)));
    fOrbitX = static_cast<float>(Rounded(camera.Of(Apply::kOrbitX)));
    fOrbitY = static_cast<float>(Rounded(camera.Of(Apply::kOrbitY)));
}

void VKestrelWindow_Win::KeepTextValues() {
    for (int i = 0; i < kTextFields; ++i) {
        const float value = fView->GetSetting(static_cast<TextSetting>(i));
        fKeptTextValues[static_cast<std::size_t>(i)] = {ctl::kSlide + i,
                                                        static_cast<std::int32_t>(value)};
    }
}

void VKestrelWindow_Win::ResetTextValues() {
    const bool suspended = IsRedrawSuspended();
    SetRedrawSuspended(true);
    for (const auto& kept : fKeptTextValues)
        if (kept[0] != 0) SetFieldValue(kept[0], static_cast<float>(kept[1]), false);
    SetRedrawSuspended(suspended);
    if (gNumericPanel) RefreshTextFields(gNumericPanel, -1);
    HidePreview(false);
    Redraw();
}

void VKestrelWindow_Win::ResetCameraValues() {
    HWND dialog = GetDialog();
    SetComboSelection(dialog, ctl::kViewCombo, 0);
    OnViewChanged(dialog, ctl::kViewCombo);
    SetComboSelection(dialog, ctl::kViewCombo, 0);
    if (gNumericPanel) RefreshCameraFields(gNumericPanel);
}
