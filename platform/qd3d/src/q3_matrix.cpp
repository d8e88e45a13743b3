// Matrix and vector utilities in row-vector form (p' = p x M).
#include "q3_core.h"

#include <cmath>
#include <cstring>

namespace {

// Builds, combines and applies matrices for row vectors, so a product reads left to right and
// translation sits in row 3. The builders return the pointer they filled, which lets calls nest.
// Inputs are read before the result is written, so the result may be one of them; the composed
// rotations depend on this when they multiply m back into m. Pointers must be non-null except in
// the array transform, which checks its own.
void mx_identity(TQ3Matrix4x4 &m) {
    std::memset(&m, 0, sizeof m);
    for (int i = 0; i < 4; ++i)
        m.value[i][i] = 1.0f;
}

} // namespace

extern "C" {

TQ3Point2D *Q3Point2D_Set(TQ3Point2D *p, float x, float y) {
    p->x = x;
    p->y = y;
    return p;
}

TQ3Param2D *Q3Param2D_Set(TQ3Param2D *p, float u, float v) {
    p->u = u;
    p->v = v;
    return p;
}

TQ3Point3D *Q3Point3D_Set(TQ3Point3D *p, float x, float y, float z) {
    *p = {x, y, z};
    return p;
}

TQ3Vector3D *Q3Vector3D_Set(TQ3Vector3D *v, float x, float y, float z) {
    *v = {x, y, z};
    return v;
}

TQ3RationalPoint4D *Q3RationalPoint4D_Set(TQ3RationalPoint4D *p, float x, float y, float z, float w) {
    *p = {x, y, z, w};
    return p;
}

TQ3ColorRGB *Q3ColorRGB_Set(TQ3ColorRGB *c, float r, float g, float b) {
    *c = {r, g, b};
    return c;
}

TQ3ColorARGB *Q3ColorARGB_Set(TQ3ColorARGB *c, float a, float r, float g, float b) {
    *c = {a, r, g, b};
    return c;
}

TQ3Point2D *Q3PolarPoint_ToPoint2D(const TQ3PolarPoint *polar, TQ3Point2D *result) {
    float r = polar->r, theta = polar->theta;
    result->x = r * std::cos(theta);
    result->y = r * std::sin(theta);
    return result;
}

TQ3Vector3D *Q3Vector3D_Cross(const TQ3Vector3D *a, const TQ3Vector3D *b, TQ3Vector3D *result) {
    TQ3Vector3D r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *result = r;
    return result;
}

float Q3Vector3D_Dot(const TQ3Vector3D *a, const TQ3Vector3D *b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

float Q3Vector3D_Length(const TQ3Vector3D *v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// A zero vector is copied as it is instead of being divided by zero, so a caller that needs a unit
// result must rule it out first, as lt_direction does.
TQ3Vector3D *Q3Vector3D_Normalize(const TQ3Vector3D *v, TQ3Vector3D *result) {
    float length = Q3Vector3D_Length(v);
    if (length > 0.0f)
        *result = {v->x / length, v->y / length, v->z / length};
    else
        *result = *v;
    return result;
}

// Row 3 is left out, so a translation does not move a vector, and there is no divide by w.
TQ3Vector3D *Q3Vector3D_Transform(const TQ3Vector3D *v, const TQ3Matrix4x4 *m, TQ3Vector3D *result) {
    const auto &a = m->value;
    TQ3Vector3D r = {v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0], v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1],
                     v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2]};
    *result = r;
    return result;
}

TQ3Point3D *Q3Point3D_Transform(const TQ3Point3D *p, const TQ3Matrix4x4 *m, TQ3Point3D *result) {
    const auto &a = m->value;
    float x = p->x * a[0][0] + p->y * a[1][0] + p->z * a[2][0] + a[3][0];
    float y = p->x * a[0][1] + p->y * a[1][1] + p->z * a[2][1] + a[3][1];
    float z = p->x * a[0][2] + p->y * a[1][2] + p->z * a[2][2] + a[3][2];
    float w = p->x * a[0][3] + p->y * a[1][3] + p->z * a[2][3] + a[3][3];
    // With a last column of 0, 0, 0, 1, w is 1 and needs no divide. Otherwise a raw (4, 6, 8) with
    // w 2 comes out as (2, 3, 4). At w 0 the raw values are returned, since no finite point
    // exists.
    if (w != 0.0f && w != 1.0f) {
        x /= w;
        y /= w;
        z /= w;
    }
    *result = {x, y, z};
    return result;
}

TQ3Status Q3Point3D_To4DTransformArray(const TQ3Point3D *in, const TQ3Matrix4x4 *m, TQ3RationalPoint4D *out, TQ3Uns32 numPoints, TQ3Uns32 inStructSize, TQ3Uns32 outStructSize) {
    // Strides are in bytes and must each hold one whole point. A count of zero accepts any
    // strides, but the three pointers must still be non-null.
    if (!in || !m || !out || (numPoints > 0 && (inStructSize < sizeof(TQ3Point3D) || outStructSize < sizeof(TQ3RationalPoint4D)))) {
        q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    const auto &a = m->value;
    const char *src = reinterpret_cast<const char *>(in);
    char *dst = reinterpret_cast<char *>(out);
    for (TQ3Uns32 i = 0; i < numPoints; ++i) {
        TQ3Point3D p;
        // memcpy lets points sit at a stride that breaks float alignment. Each point is read
        // before its output is written, so in and out may be the same memory when both strides are
        // equal.
        std::memcpy(&p, src + size_t(i) * inStructSize, sizeof p);
        // w is stored, not divided out as in Q3Point3D_Transform, so the caller still has it.
        TQ3RationalPoint4D r = {p.x * a[0][0] + p.y * a[1][0] + p.z * a[2][0] + a[3][0],
                                p.x * a[0][1] + p.y * a[1][1] + p.z * a[2][1] + a[3][1],
                                p.x * a[0][2] + p.y * a[1][2] + p.z * a[2][2] + a[3][2],
                                p.x * a[0][3] + p.y * a[1][3] + p.z * a[2][3] + a[3][3]};
        std::memcpy(dst + size_t(i) * outStructSize, &r, sizeof r);
    }
    return kQ3Success;
}

TQ3Matrix3x3 *Q3Matrix3x3_SetIdentity(TQ3Matrix3x3 *m) {
    std::memset(m, 0, sizeof *m);
    for (int i = 0; i < 3; ++i)
        m->value[i][i] = 1.0f;
    return m;
}

TQ3Matrix4x4 *Q3Matrix4x4_SetIdentity(TQ3Matrix4x4 *m) {
    mx_identity(*m);
    return m;
}

TQ3Matrix4x4 *Q3Matrix4x4_Copy(const TQ3Matrix4x4 *m, TQ3Matrix4x4 *result) {
    *result = *m;
    return result;
}

TQ3Matrix4x4 *Q3Matrix4x4_Transpose(const TQ3Matrix4x4 *m, TQ3Matrix4x4 *result) {
    TQ3Matrix4x4 t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.value[i][j] = m->value[j][i];
    *result = t;
    return result;
}

// The result applies m1 first and then m2, as p x (m1 x m2) equals (p x m1) x m2.
TQ3Matrix4x4 *Q3Matrix4x4_Multiply(const TQ3Matrix4x4 *m1, const TQ3Matrix4x4 *m2, TQ3Matrix4x4 *result) {
    TQ3Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += m1->value[i][k] * m2->value[k][j];
            r.value[i][j] = s;
        }
    *result = r;
    return result;
}

// Gauss-Jordan elimination with partial pivoting, in double precision.
TQ3Matrix4x4 *Q3Matrix4x4_Invert(const TQ3Matrix4x4 *m, TQ3Matrix4x4 *result) {
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m->value[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest entry at or below the diagonal limits rounding error and gets past a
        // zero on the diagonal. With 0, 2, 0, 0 in the first column, rows 0 and 1 are swapped and
        // the new row 0 is scaled by 0.5.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // The limit is absolute, so very small entries count as singular too: a uniform scale of
        // 1e-13 is refused. result has not been touched yet and keeps its old contents.
        if (std::fabs(a[pivot][col]) < 1e-12) {
            q3_post(kQ3ErrorInvalidParameter);
            return nullptr;
        }
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[col][j]);
        double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] *= inv;
        for (int r = 0; r < 4; ++r)
            if (r != col && a[r][col] != 0.0) {
                // f is saved because the loop turns a[r][col] into zero on its way and later
                // columns still need the factor.
                double f = a[r][col];
                for (int j = 0; j < 8; ++j)
                    a[r][j] -= f * a[col][j];
            }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result->value[i][j] = static_cast<float>(a[i][j + 4]);
    return result;
}

TQ3Matrix4x4 *Q3Matrix4x4_SetTranslate(TQ3Matrix4x4 *m, float x, float y, float z) {
    mx_identity(*m);
    m->value[3][0] = x;
    m->value[3][1] = y;
    m->value[3][2] = z;
    return m;
}

TQ3Matrix4x4 *Q3Matrix4x4_SetScale(TQ3Matrix4x4 *m, float x, float y, float z) {
    mx_identity(*m);
    m->value[0][0] = x;
    m->value[1][1] = y;
    m->value[2][2] = z;
    return m;
}

// The angle is in radians, and a quarter turn takes +y to +z.
TQ3Matrix4x4 *Q3Matrix4x4_SetRotate_X(TQ3Matrix4x4 *m, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    mx_identity(*m);
    m->value[1][1] = c;
    m->value[1][2] = s;
    m->value[2][1] = -s;
    m->value[2][2] = c;
    return m;
}

// A quarter turn takes +z to +x and +x to -z, so the minus sign sits above the diagonal here,
// opposite to the X and Z forms.
TQ3Matrix4x4 *Q3Matrix4x4_SetRotate_Y(TQ3Matrix4x4 *m, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    mx_identity(*m);
    m->value[0][0] = c;
    m->value[0][2] = -s;
    m->value[2][0] = s;
    m->value[2][2] = c;
    return m;
}

TQ3Matrix4x4 *Q3Matrix4x4_SetRotate_Z(TQ3Matrix4x4 *m, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    mx_identity(*m);
    m->value[0][0] = c;
    m->value[0][1] = s;
    m->value[1][0] = -s;
    m->value[1][1] = c;
    return m;
}

TQ3Matrix4x4 *Q3Matrix4x4_SetRotate_XYZ(TQ3Matrix4x4 *m, float xAngle, float yAngle, float zAngle) {
    TQ3Matrix4x4 rx, ry, rz;
    Q3Matrix4x4_SetRotate_X(&rx, xAngle);
    Q3Matrix4x4_SetRotate_Y(&ry, yAngle);
    Q3Matrix4x4_SetRotate_Z(&rz, zAngle);
    // X is applied first, then Y, then Z. With quarter turns in X and Z, (0, 1, 0) goes to (0, 0,
    // 1) and stays there; with Z first it would end at (-1, 0, 0).
    Q3Matrix4x4_Multiply(&rx, &ry, m);
    return Q3Matrix4x4_Multiply(m, &rz, m);
}

// Rodrigues' rotation about a unit axis (counter-clockwise seen from the
// axis's positive end), moved to pass through origin.
TQ3Matrix4x4 *Q3Matrix4x4_SetRotateAboutAxis(TQ3Matrix4x4 *m, const TQ3Point3D *origin, const TQ3Vector3D *orientation, float angle) {
    TQ3Vector3D a;
    // The formula below holds for a unit axis only. orientation may have any length above zero,
    // but a zero vector passes through unchanged and gives no axis.
    Q3Vector3D_Normalize(orientation, &a);
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    TQ3Matrix4x4 r;
    mx_identity(r);
    // column-vector matrix R; the row-vector form is its transpose
    r.value[0][0] = t * a.x * a.x + c;
    r.value[1][0] = t * a.x * a.y - s * a.z;
    r.value[2][0] = t * a.x * a.z + s * a.y;
    r.value[0][1] = t * a.x * a.y + s * a.z;
    r.value[1][1] = t * a.y * a.y + c;
    r.value[2][1] = t * a.y * a.z - s * a.x;
    r.value[0][2] = t * a.x * a.z - s * a.y;
    r.value[1][2] = t * a.y * a.z + s * a.x;
    r.value[2][2] = t * a.z * a.z + c;
    TQ3Matrix4x4 to, back;
    // Origin is moved to zero, turned and moved back, so it stays fixed. A half turn about z
    // through (1, 0, 0) takes (3, 0, 0) to (2, 0, 0), then (-2, 0, 0), then (-1, 0, 0).
    Q3Matrix4x4_SetTranslate(&to, -origin->x, -origin->y, -origin->z);
    Q3Matrix4x4_SetTranslate(&back, origin->x, origin->y, origin->z);
    Q3Matrix4x4_Multiply(&to, &r, m);
    return Q3Matrix4x4_Multiply(m, &back, m);
}

TQ3Matrix4x4 *Q3Matrix4x4_SetRotateAboutPoint(TQ3Matrix4x4 *m, const TQ3Point3D *origin, float xAngle, float yAngle, float zAngle) {
    TQ3Matrix4x4 to, rot, back;
    Q3Matrix4x4_SetTranslate(&to, -origin->x, -origin->y, -origin->z);
    Q3Matrix4x4_SetRotate_XYZ(&rot, xAngle, yAngle, zAngle);
    Q3Matrix4x4_SetTranslate(&back, origin->x, origin->y, origin->z);
    Q3Matrix4x4_Multiply(&to, &rot, m);
    return Q3Matrix4x4_Multiply(m, &back, m);
}

TQ3Matrix4x4 *Q3Matrix4x4_SetRotateVectorToVector(TQ3Matrix4x4 *m, const TQ3Vector3D *v1, const TQ3Vector3D *v2) {
    TQ3Vector3D axis;
    Q3Vector3D_Cross(v1, v2, &axis);
    float sine = Q3Vector3D_Length(&axis);
    float cosine = Q3Vector3D_Dot(v1, v2);
    TQ3Point3D origin = {0.0f, 0.0f, 0.0f};
    // A tiny sine means the vectors are parallel and their cross product gives no usable axis, so
    // the sign of the cosine tells same from opposite. The fixed limits here and below suit unit
    // vectors.
    if (sine < 1e-7f) {
        if (cosine >= 0.0f)
            return Q3Matrix4x4_SetIdentity(m);
        // opposite: a half turn about any axis perpendicular to v1
        TQ3Vector3D other = std::fabs(v1->x) < 0.9f ? TQ3Vector3D{1.0f, 0.0f, 0.0f} : TQ3Vector3D{0.0f, 1.0f, 0.0f};
        // The helper must not be parallel to v1, or the axis would be zero: for v1 (1, 0, 0) the y
        // axis is chosen, giving (0, 0, 1).
        Q3Vector3D_Cross(v1, &other, &axis);
        return Q3Matrix4x4_SetRotateAboutAxis(m, &origin, &axis, 3.14159265358979f);
    }
    // Sine and cosine carry the same factor, the product of both lengths, and it cancels in atan2.
    // From +x to +y they are 1 and 0, a quarter turn about +z.
    return Q3Matrix4x4_SetRotateAboutAxis(m, &origin, &axis, std::atan2(sine, cosine));
}

} // extern "C"
