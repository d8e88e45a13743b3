// Every call of the stand-in's lights and transforms that takes a number,
// given NaN, +inf or -inf in each float it takes: a New answers nothing,
// a setter fails, and the object keeps what it had (its record, or the
// matrix it answers, compares equal byte for byte).
#include "q3_test_support.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using FiniteTest = Q3Test;

// Takes the record by value and patches the copy, so the shared sound constants stay sound. The
// offset is in bytes and must be that of a float.
template <class D>
D With(D d, size_t offset, float x) {
    std::memcpy(reinterpret_cast<char *>(&d) + offset, &x, sizeof x);
    return d;
}

// The offsets of the floats of a record of floats only.
template <class D>
std::vector<size_t> Floats() {
    std::vector<size_t> offsets;
    // One offset per 4 bytes: a TQ3Vector3D gives 0, 4 and 8. An enum or boolean in the record
    // would be taken for a float, so mixed records list their offsets by hand.
    for (size_t k = 0; k < sizeof(D) / sizeof(float); k++)
        offsets.push_back(k * sizeof(float));
    return offsets;
}

// Turns offsets within a nested record into offsets within the record that holds it, given where
// the nested one starts.
std::vector<size_t> Shifted(std::vector<size_t> offsets, size_t by) {
    for (size_t &o : offsets)
        o += by;
    return offsets;
}

// Appends b to a copy of a, keeping the order; duplicates are not removed, so an offset listed
// twice would be tested twice.
std::vector<size_t> Join(std::vector<size_t> a, const std::vector<size_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What an object holds, as bytes: a light's record of its kind, a
// transform's matrix.
std::string Snapshot(TQ3Object o) {
    // Comparing bytes instead of floats matters here: a stored NaN shows up as a change, and an
    // unchanged value compares equal whatever it is.
    auto bytes = [](const auto &d) { return std::string(reinterpret_cast<const char *>(&d), sizeof d); };
    // Transforms are sorted out first, because the light calls below apply only to lights. Their
    // matrix stands for the data it is computed from.
    if (Q3Object_IsType(o, kQ3ShapeTypeTransform)) {
        TQ3Matrix4x4 m{};
        Q3Transform_GetMatrix(o, &m);
        return bytes(m);
    }
    switch (Q3Light_GetType(o)) {
    case kQ3LightTypeDirectional: {
        TQ3DirectionalLightData d{};
        Q3DirectionalLight_GetData(o, &d);
        return bytes(d);
    }
    case kQ3LightTypePoint: {
        TQ3PointLightData d{};
        Q3PointLight_GetData(o, &d);
        return bytes(d);
    }
    case kQ3LightTypeSpot: {
        TQ3SpotLightData d{};
        Q3SpotLight_GetData(o, &d);
        return bytes(d);
    }
    // The ambient light ends up here: the common light record is all that is compared for it.
    default: {
        TQ3LightData d{};
        Q3Light_GetData(o, &d);
        return bytes(d);
    }
    }
}

// Sound base values. Each case spoils one float of a copy, so a refusal can be put down to that
// float alone.
const TQ3LightData kLight = {kQ3True, 1, {1, 1, 1}};
const TQ3DirectionalLightData kDirectional = {kLight, kQ3False, {0, 0, -1}};
const TQ3PointLightData kPoint = {kLight, kQ3False, kQ3AttenuationTypeNone, {0, 0, 5}};
// The hot angle 0.3 lies inside the outer angle 0.6. The angle rows use 0.2 and 0.7, which keep
// that order, so the angles give no other reason for a refusal.
const TQ3SpotLightData kSpot = {kLight, kQ3False, kQ3AttenuationTypeNone, {0, 0, 5}, {0, 0, -1},
                                0.3f,   0.6f,     kQ3FallOffTypeNone};
const TQ3Vector3D kVector = {1, 2, 3};
const TQ3Matrix4x4 kMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
const TQ3RotateTransformData kRotate = {kQ3AxisX, 0.5f};
const TQ3RotateAboutPointTransformData kAboutPoint = {kQ3AxisY, 0.5f, {1, 2, 3}};
// The axis is a unit vector, so only the spoiled float can make it unusable.
const TQ3RotateAboutAxisTransformData kAboutAxis = {{1, 2, 3}, {0, 0, 1}, 0.5f};
const TQ3Quaternion kQuaternion = {1, 0, 0, 0};

// Brightness and the three colour channels, 4 offsets in all; the on/off flag is not a float and
// is left out. Records that embed a light shift this list.
const std::vector<size_t> kLightFloats =
    Join({offsetof(TQ3LightData, brightness)}, Shifted(Floats<TQ3ColorRGB>(), offsetof(TQ3LightData, color)));

// One call under test. The typed arguments are hidden in the closure, so calls with different
// records can share one table.
struct Row {
    // Used only in the failure message.
    std::string name;
    std::vector<size_t> floats; // of the argument
    // With the argument's float at `offset` set to x: true when the call
    // is refused and the object keeps what it had.
    std::function<bool(size_t offset, float x)> refused;
};

// A New given the record base with one float spoiled.
template <class D>
Row New(const char *name, TQ3Object (*make)(const D *), const D &base, std::vector<size_t> floats) {
    // Capturing by value copies the record that base refers to, so the row stays usable after the
    // argument is gone.
    return {name, floats, [=](size_t offset, float x) {
                const D bad = With(base, offset, x);
                TQ3Object o = make(&bad);
                // An object that should not have been made is still disposed of, so a failing case
                // does not leak it.
                if (o)
                    Q3Object_Dispose(o);
                return o == nullptr;
            }};
}

// A setter of an object `made` anew, given the record base (by address
// or by value) with one float spoiled.
template <class D, class Arg>
Row Set(const char *name, std::function<TQ3Object()> made, TQ3Status (*set)(TQ3Object, Arg), const D &base,
        std::vector<size_t> floats) {
    // A fresh object is made for each case, so a value wrongly accepted once cannot affect the
    // next. The copy of base also matters, since some rows pass a temporary such as 1.0f.
    return {name, floats, [=](size_t offset, float x) {
                Q3Hold o(made());
                // Failing to make the object counts as not refused, so a broken factory is
                // reported and not passed over.
                if (!o.object)
                    return false;
                // Taken before the call, to be compared with the state after it.
                const std::string before = Snapshot(o);
                const D bad = With(base, offset, x);
                TQ3Status status;
                // Arg is deduced from the setter: records are passed by address, single floats by
                // value.
                if constexpr (std::is_pointer_v<Arg>)
                    status = set(o, &bad);
                else
                    status = set(o, bad);
                // Both halves are needed: a setter could report failure after storing part of the
                // record.
                return status == kQ3Failure && Snapshot(o) == before;
            }};
}

TEST_F(FiniteTest, EveryFloatOfALightOrTransformRefusesNaNAndInfinities) {
    // Factories, not objects, so that Set can build a new one for every case.
    auto ambient = [] { return Q3AmbientLight_New(&kLight); };
    auto directional = [] { return Q3DirectionalLight_New(&kDirectional); };
    auto point = [] { return Q3PointLight_New(&kPoint); };
    auto spot = [] { return Q3SpotLight_New(&kSpot); };
    // For a float passed by value, the argument is the float itself, at offset 0.
    const std::vector<size_t> one = {0};
    // 4 floats of the embedded light and 3 of the direction make 7.
    const std::vector<size_t> directional_floats =
        Join(Shifted(kLightFloats, offsetof(TQ3DirectionalLightData, lightData)),
             Shifted(Floats<TQ3Vector3D>(), offsetof(TQ3DirectionalLightData, direction)));
    const std::vector<size_t> point_floats = Join(Shifted(kLightFloats, offsetof(TQ3PointLightData, lightData)),
                                                  Shifted(Floats<TQ3Point3D>(), offsetof(TQ3PointLightData, location)));
    // 4 light floats, 3 each for location and direction, and the two angles make 12, so a single
    // spot light row runs 36 cases.
    const std::vector<size_t> spot_floats =
        Join(Join(Shifted(kLightFloats, offsetof(TQ3SpotLightData, lightData)),
                  Shifted(Floats<TQ3Point3D>(), offsetof(TQ3SpotLightData, location))),
             Join(Shifted(Floats<TQ3Vector3D>(), offsetof(TQ3SpotLightData, direction)),
                  {offsetof(TQ3SpotLightData, hotAngle), offsetof(TQ3SpotLightData, outerAngle)}));
    auto translate = [] { return Q3TranslateTransform_New(&kVector); };
    auto scale = [] { return Q3ScaleTransform_New(&kVector); };
    auto matrix = [] { return Q3MatrixTransform_New(&kMatrix); };
    auto rotate = [] { return Q3RotateTransform_New(&kRotate); };
    auto about_point = [] { return Q3RotateAboutPointTransform_New(&kAboutPoint); };
    auto about_axis = [] { return Q3RotateAboutAxisTransform_New(&kAboutAxis); };
    auto quaternion = [] { return Q3QuaternionTransform_New(&kQuaternion); };
    // The axis is an enum in this record, so the angle is named explicitly and only the point's
    // coordinates are generated.
    const std::vector<size_t> about_point_floats =
        Join({offsetof(TQ3RotateAboutPointTransformData, radians)},
             Shifted(Floats<TQ3Point3D>(), offsetof(TQ3RotateAboutPointTransformData, about)));
    // A named float, so that the record type of the angle rows is deduced as float.
    const float angle = 0.5f;
    // Adding a call means adding a row with the offsets of its floats. The setters common to all
    // lights are run on different kinds of light, and the snapshot then covers that kind's whole
    // record. Records made up of floats alone can use Floats(); the others need explicit offsets.
    const std::vector<Row> rows = {
        // Lights.
        New("Q3AmbientLight_New", Q3AmbientLight_New, kLight, kLightFloats),
        New("Q3DirectionalLight_New", Q3DirectionalLight_New, kDirectional, directional_floats),
        New("Q3PointLight_New", Q3PointLight_New, kPoint, point_floats),
        New("Q3SpotLight_New", Q3SpotLight_New, kSpot, spot_floats),
        Set("Q3Light_SetData", point, Q3Light_SetData, kLight, kLightFloats),
        Set("Q3Light_SetBrightness", spot, Q3Light_SetBrightness, 1.0f, one),
        Set("Q3Light_SetColor", ambient, Q3Light_SetColor, kLight.color, Floats<TQ3ColorRGB>()),
        Set("Q3AmbientLight_SetData", ambient, Q3AmbientLight_SetData, kLight, kLightFloats),
        Set("Q3DirectionalLight_SetData", directional, Q3DirectionalLight_SetData, kDirectional, directional_floats),
        Set("Q3DirectionalLight_SetDirection", directional, Q3DirectionalLight_SetDirection, kVector,
            Floats<TQ3Vector3D>()),
        Set("Q3PointLight_SetData", point, Q3PointLight_SetData, kPoint, point_floats),
        Set("Q3PointLight_SetLocation", point, Q3PointLight_SetLocation, kPoint.location, Floats<TQ3Point3D>()),
        Set("Q3SpotLight_SetData", spot, Q3SpotLight_SetData, kSpot, spot_floats),
        Set("Q3SpotLight_SetLocation", spot, Q3SpotLight_SetLocation, kSpot.location, Floats<TQ3Point3D>()),
        Set("Q3SpotLight_SetDirection", spot, Q3SpotLight_SetDirection, kVector, Floats<TQ3Vector3D>()),
        Set("Q3SpotLight_SetHotAngle", spot, Q3SpotLight_SetHotAngle, 0.2f, one),
        Set("Q3SpotLight_SetOuterAngle", spot, Q3SpotLight_SetOuterAngle, 0.7f, one),
        // Transforms.
        New("Q3TranslateTransform_New", Q3TranslateTransform_New, kVector, Floats<TQ3Vector3D>()),
        New("Q3ScaleTransform_New", Q3ScaleTransform_New, kVector, Floats<TQ3Vector3D>()),
        New("Q3MatrixTransform_New", Q3MatrixTransform_New, kMatrix, Floats<TQ3Matrix4x4>()),
        New("Q3RotateTransform_New", Q3RotateTransform_New, kRotate, {offsetof(TQ3RotateTransformData, radians)}),
        New("Q3RotateAboutPointTransform_New", Q3RotateAboutPointTransform_New, kAboutPoint, about_point_floats),
        New("Q3RotateAboutAxisTransform_New", Q3RotateAboutAxisTransform_New, kAboutAxis,
            Floats<TQ3RotateAboutAxisTransformData>()),
        New("Q3QuaternionTransform_New", Q3QuaternionTransform_New, kQuaternion, Floats<TQ3Quaternion>()),
        Set("Q3TranslateTransform_Set", translate, Q3TranslateTransform_Set, kVector, Floats<TQ3Vector3D>()),
        Set("Q3ScaleTransform_Set", scale, Q3ScaleTransform_Set, kVector, Floats<TQ3Vector3D>()),
        Set("Q3MatrixTransform_Set", matrix, Q3MatrixTransform_Set, kMatrix, Floats<TQ3Matrix4x4>()),
        Set("Q3RotateTransform_SetData", rotate, Q3RotateTransform_SetData, kRotate,
            {offsetof(TQ3RotateTransformData, radians)}),
        Set("Q3RotateAboutPointTransform_SetData", about_point, Q3RotateAboutPointTransform_SetData, kAboutPoint,
            about_point_floats),
        Set("Q3RotateAboutPointTransform_SetAboutPoint", about_point, Q3RotateAboutPointTransform_SetAboutPoint,
            kAboutPoint.about, Floats<TQ3Point3D>()),
        Set("Q3RotateAboutPointTransform_SetAngle", about_point, Q3RotateAboutPointTransform_SetAngle, angle, one),
        Set("Q3RotateAboutAxisTransform_SetData", about_axis, Q3RotateAboutAxisTransform_SetData, kAboutAxis,
            Floats<TQ3RotateAboutAxisTransformData>()),
        Set("Q3RotateAboutAxisTransform_SetOrigin", about_axis, Q3RotateAboutAxisTransform_SetOrigin, kAboutAxis.origin,
            Floats<TQ3Point3D>()),
        Set("Q3RotateAboutAxisTransform_SetOrientation", about_axis, Q3RotateAboutAxisTransform_SetOrientation,
            kAboutAxis.orientation, Floats<TQ3Vector3D>()),
        Set("Q3RotateAboutAxisTransform_SetAngle", about_axis, Q3RotateAboutAxisTransform_SetAngle, angle, one),
        Set("Q3QuaternionTransform_Set", quaternion, Q3QuaternionTransform_Set, kQuaternion, Floats<TQ3Quaternion>()),
    };
    // Failures are collected, not asserted one by one, so a single run lists every call and float
    // that was let through.
    std::vector<std::string> taken;
    int cases = 0;
    for (const Row &row : rows)
        for (size_t offset : row.floats)
            for (float x : {std::nanf(""), INFINITY, -INFINITY}) {
                // Counted for every case, passed or not, to give the message its total.
                cases++;
                if (!row.refused(offset, x))
                    taken.push_back(row.name + " float at " + std::to_string(offset) + " = " + std::to_string(x));
            }
    std::string lines;
    for (const std::string &line : taken)
        lines += line + "\n";
    // The offset and value in each line are enough to find the field concerned.
    EXPECT_TRUE(taken.empty()) << taken.size() << " of " << cases << " taken:\n" << lines;
    // The refused calls may leave an error pending, and reading it resets it.
    Q3Error_Get(nullptr);
}

} // namespace
