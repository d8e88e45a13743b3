// The three angles about X, Y and Z (radians) of a rotation matrix made as
// Rx x Ry x Rz (points as row vectors, KMatrix4x4::SetRotation's order).
//
// ay comes from M[0][2] = -sin ay, az and ax from M[0][0] = cos ay cos az and
// M[2][2] = cos ax cos ay, each signed by its partner element (M[0][1],
// M[1][2]). Near a quarter turn about Y (|cos ay| <= 1e-5) only ax - az (or
// ax + az) is defined: az is taken as 0 and ax from M[1][1] = cos ax, signed
// against M[2][1] = -sin ax. A cosine or sine pushed just past 1 by rounding
// counts as 1, and an angle that still comes out as no number is 0. Each
// angle is kept as a float the moment it is computed; the sign tests are
// formed in double precision.
#pragma once

#include "framework/KMatrix4x4.h"

struct RotationAngles {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

RotationAngles RotationAnglesOf(const KMatrix4x4& m);
