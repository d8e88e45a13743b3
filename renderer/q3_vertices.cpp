/* q3_vertices.cpp - the per-vertex arrays of the primitive builders and
 * the attribute sets of a geometry (q3_vertices.h). */
#include "q3_vertices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

// Gathers a geometry's vertices into parallel arrays that are handed to the kernel as vertex
// properties. The arrays are allocated first, then q3_values_of picks each vertex's attributes and
// q3_vertex_fill writes them, using the style state's current colour and UV transform, so
// q3_style_current_values must have run before. Missing normals can be filled in and the order
// reversed before q3_vertex_properties lists the arrays. The last two functions merge attribute
// sets and return a new set that the caller disposes of.
bool q3_vertices_alloc(Q3Vertices *v, CtNat32 count) {
  *v = Q3Vertices{};
  v->count = count;
  // With no vertices one element is still allocated, because calloc may answer null for size zero
  // and that would look like a lack of memory.
  size_t n = count ? count : 1;
  v->world = (CtFloat *)calloc(n * 3, sizeof(CtFloat));
  v->colour = (CtFloat *)calloc(n * 3, sizeof(CtFloat));
  v->normal = (CtFloat *)calloc(n * 3, sizeof(CtFloat));
  v->uv = (CtFloat *)calloc(n * 2, sizeof(CtFloat));
  v->given_normal = (CtNat8 *)calloc(n, 1);
  if (v->world && v->colour && v->normal && v->uv && v->given_normal) return true;
  // Arrays that were not obtained are null, which free accepts.
  q3_vertices_free(v);
  return false;
}

void q3_vertices_free(Q3Vertices *v) {
  free(v->world);
  free(v->colour);
  free(v->normal);
  free(v->uv);
  free(v->given_normal);
  *v = Q3Vertices{};
}

// Earlier sets win, attribute by attribute. The result points into the sets, so they must outlive
// it.
Q3VertexValues q3_values_of(const TQ3AttributeSet *sets, int count) {
  Q3VertexValues values = {};
  const TQ3Param2D *surface_uv = nullptr;
  for (int k = 0; k < count; k++) {
    TQ3AttributeSet set = sets[k];
    if (!set) continue;
    if (!values.colour)
      values.colour =
          (const TQ3ColorRGB *)Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeDiffuseColor);
    if (!values.normal)
      values.normal = (const TQ3Vector3D *)Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeNormal);
    /* Shading UV before surface UV, set by set. */
    if (!values.uv && !surface_uv) {
      // A surface UV in an earlier set stops the search, so it beats a shading UV in a later one.
      values.uv = (const TQ3Param2D *)Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeShadingUV);
      if (!values.uv)
        surface_uv = (const TQ3Param2D *)Q3XAttributeSet_GetPointer(set, kQ3AttributeTypeSurfaceUV);
    }
  }
  if (!values.uv) values.uv = surface_uv;
  return values;
}

void q3_vertex_fill(Q3Vertices *v, CtNat32 k, const TQ3Point3D &position,
                    const Q3VertexValues &values, const Q3StyleState *style) {
  CtFloat *w = v->world + 3 * k, *c = v->colour + 3 * k;
  w[0] = position.x;
  w[1] = position.y;
  w[2] = position.z;
  const TQ3ColorRGB &colour = values.colour ? *values.colour : style->current.diffuse_colour;
  c[0] = colour.r;
  c[1] = colour.g;
  c[2] = colour.b;
  v->given_normal[k] = values.normal != nullptr;
  if (values.normal) {
    CtFloat *n = v->normal + 3 * k;
    n[0] = values.normal->x;
    n[1] = values.normal->y;
    n[2] = values.normal->z;
    v->normals = CV_TRUE;
  }
  CtFloat *t = v->uv + 2 * k;
  if (values.uv) {
    CtFloat u = values.uv->u, vv = values.uv->v;
    if (style->uv_transform_active) {
      const CtFloat *m = style->uv_transform;
      // The UV is a row vector times the matrix: with scale 2 and translation 0.5 in u, u = 0.25
      // becomes 0.5 + 0.5 = 1.
      CtFloat u2 = m[0] * u + m[3] * vv + m[6];
      CtFloat v2 = m[1] * u + m[4] * vv + m[7];
      u = u2;
      vv = v2;
    }
    t[0] = u;
    // Flips v after the transform: 0.25 becomes 0.75.
    t[1] = 1.0f - vv;
    v->texcoords = CV_TRUE;
  } else {
    t[0] = t[1] = 0.0f;
  }
}

// Fills gaps only. It does not set normals, so the array is passed on only if some vertex brought
// its own.
void q3_vertex_default_normal(Q3Vertices *v, CtNat32 k, const CtFloat normal[3]) {
  if (v->given_normal[k]) return;
  memcpy(v->normal + 3 * k, normal, 3 * sizeof(CtFloat));
}

// Sums over the edges (Newell's method), so concave or slightly bent loops work too. The unit
// square (0,0), (1,0), (1,1), (0,1) sums to z = 2, twice its area, and gives (0, 0, 1).
void q3_loop_normal(const CtFloat *world, const CtNat32 *indices, CtNat32 count, CtFloat out[3]) {
  double n[3] = {0, 0, 0};
  for (CtNat32 i = 0; i < count; i++) {
    const CtFloat *a = world + 3 * (indices ? indices[i] : i);
    const CtFloat *b = world + 3 * (indices ? indices[(i + 1) % count] : (i + 1) % count);
    n[0] += ((double)a[1] - b[1]) * ((double)a[2] + b[2]);
    n[1] += ((double)a[2] - b[2]) * ((double)a[0] + b[0]);
    n[2] += ((double)a[0] - b[0]) * ((double)a[1] + b[1]);
  }
  double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Loops without area get +z; written this way, the test also catches NaN.
  if (!(length > 0)) {
    out[0] = out[1] = 0;
    out[2] = 1;
    return;
  }
  for (int k = 0; k < 3; k++) out[k] = (CtFloat)(n[k] / length);
}

template <int N>
static void q3_reverse(CtFloat *a, CtNat32 count) {
  for (CtNat32 i = 0, j = count ? count - 1 : 0; i < j; i++, j--)
    for (int k = 0; k < N; k++) std::swap(a[N * i + k], a[N * j + k]);
}

// All arrays turn together so that each vertex keeps its values. Normals change place, not
// direction.
void q3_vertices_reverse(Q3Vertices *v, CtNat32 count) {
  q3_reverse<3>(v->world, count);
  q3_reverse<3>(v->colour, count);
  q3_reverse<3>(v->normal, count);
  q3_reverse<2>(v->uv, count);
  for (CtNat32 i = 0, j = count ? count - 1 : 0; i < j; i++, j--)
    std::swap(v->given_normal[i], v->given_normal[j]);
}

// Returns how many entries were filled, at most four. The data points at v's arrays, so v must not
// be freed before they are used.
CtNat32 q3_vertex_properties(const Q3Vertices *v, bool colours, CtProp props[4], CtData data[4]) {
  CtNat32 n = 0;
  props[n] = CV_PROP_VERT_WORLD;
  CvDataSetFloatPtr(&data[n++], v->world);
  if (colours) {
    props[n] = CV_PROP_VERT_COLOUR;
    CvDataSetFloatPtr(&data[n++], v->colour);
  }
  if (v->normals) {
    props[n] = CV_PROP_VERT_NORMAL;
    CvDataSetFloatPtr(&data[n++], v->normal);
  }
  if (v->texcoords) {
    props[n] = CV_PROP_VERT_TEXCOORDS;
    CvDataSetFloatPtr(&data[n++], v->uv);
  }
  return n;
}

TQ3AttributeSet q3_inherit(TQ3AttributeSet parent, TQ3AttributeSet child) {
  TQ3AttributeSet set = Q3AttributeSet_New();
  if (!set) return nullptr;
  if (Q3AttributeSet_Inherit(parent, child, set) != kQ3Success) {
    Q3Object_Dispose(set);
    return nullptr;
  }
  return set;
}

TQ3AttributeSet q3_geometry_set(TQ3ViewObject view, TQ3AttributeSet own) {
  TQ3AttributeSet current = nullptr;
  Q3View_GetAttributeSetState(view, &current);
  TQ3AttributeSet set = q3_inherit(current, own);
  if (current) Q3Object_Dispose(current);
  return set;
}
