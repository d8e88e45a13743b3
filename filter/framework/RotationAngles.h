// The three angles about X, Y and Z (radians) of a rotation matrix made as
// Rx x Ry x Rz (points as row vectors, KMatrix4x4::SetRotation's order).
//
// With c = |(M[0][0], M[0][1])| = cos ay: ay = atan2(-M[0][2], c), az =
// atan2(M[0][1], M[0][0]) and ax = atan2(M[1][2], M[2][2]). The two-argument
// arc tangents keep full precision at every angle, so reading the angles
// back and making the matrix again does not drift (an arc sine or arc
// cosine near 1 would lose some 3e-4 radians in single precision). Near a
// quarter turn about Y (c <= 1e-5) only ax - az (or ax + az) is defined: az
// is taken as 0 and ax = atan2(-M[2][1], M[1][1]). The arithmetic is done in
// double precision; an angle that comes out as no number is 0.
#pragma once

#include "framework/KMatrix4x4.h"

struct RotationAngles {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

RotationAngles RotationAnglesOf(const KMatrix4x4& m);
