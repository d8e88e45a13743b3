// q3_scene - the scene of q3_scene.h.
#include "q3_scene.h"

#include <cmath>

namespace q3scene {
namespace {

// Renders a fixed scene into a pixel buffer and works out by plain geometry what that picture
// should contain. Both render functions create a renderer and pass it to draw(), which builds the
// camera, parts and lights anew and submits them to a view. An Objects local to each render call
// owns what is built and releases it on every return path. project(), floor_point() and
// floor_colour() use no 3D objects; they agree with the picture because they share the header's
// constants with draw().
struct Objects {
  std::vector<TQ3Object> all;
  // Null is passed back but not stored, so callers can test the result and the destructor has only
  // real objects to dispose of.
  TQ3Object keep(TQ3Object o) {
    if (o) all.push_back(o);
    return o;
  }
  ~Objects() {
    // Newest first, so the view goes before the camera, context and lights it was given.
    for (auto it = all.rbegin(); it != all.rend(); ++it) Q3Object_Dispose(*it);
  }
};

// The set stays owned by objects; callers only lend it to the geometry they create.
TQ3AttributeSet colour_set(Objects &objects, const TQ3ColorRGB &c) {
  TQ3AttributeSet set = (TQ3AttributeSet)objects.keep(Q3AttributeSet_New());
  if (set) Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &c);
  return set;
}

TQ3GeometryObject floor_mesh(Objects &objects) {
  static TQ3Point3D points[4] = {{-6, 0, 4}, {6, 0, 4}, {6, 0, -14}, {-6, 0, -14}};
  // Both triangles run counter-clockwise seen from above, so the floor faces up, towards the
  // lights.
  static TQ3TriMeshTriangleData triangles[2] = {{{0, 1, 2}}, {{0, 2, 3}}};
  TQ3TriMeshData d = {};
  d.triMeshAttributeSet = colour_set(objects, kFloorColour);
  d.numTriangles = 2;
  d.triangles = triangles;
  d.numPoints = 4;
  d.points = points;
  // Written out by hand from the points above, so the two must change together.
  d.bBox = {{-6, 0, -14}, {6, 0, 4}, kQ3False};
  return objects.keep(Q3TriMesh_New(&d));
}

TQ3GeometryObject box_mesh(Objects &objects) {
  TQ3GeometryObject mesh = objects.keep(Q3Mesh_New());
  if (!mesh) return nullptr;
  TQ3MeshVertex v[8];
  for (int k = 0; k < 8; k++) {
    // Bit 0 of k picks x, bit 1 y and bit 2 z: corner 5 is (-1, 0, 0.5). The face table below
    // depends on this order.
    TQ3Vertex3D vertex = {{k & 1 ? -1.0f : -2.0f, k & 2 ? 1.0f : 0.0f, k & 4 ? 0.5f : -0.5f},
                          nullptr};
    v[k] = Q3Mesh_VertexNew(mesh, &vertex);
  }
  // Outward faces, counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  const TQ3ColorRGB colours[6] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.9f, 0.2f}, {0.2f, 0.2f, 0.9f},
                                  {0.9f, 0.9f, 0.2f}, {0.2f, 0.9f, 0.9f}, {0.9f, 0.2f, 0.9f}};
  for (int f = 0; f < 6; f++) {
    TQ3MeshVertex corners[4] = {v[faces[f][0]], v[faces[f][1]], v[faces[f][2]], v[faces[f][3]]};
    if (!Q3Mesh_FaceNew(mesh, 4, corners, colour_set(objects, colours[f]))) return nullptr;
  }
  return mesh;
}

TQ3GeometryObject frame(Objects &objects) {
  TQ3Vertex3D outer[4] = {
      {{1, 0, -2}, nullptr}, {{3, 0, -2}, nullptr}, {{3, 2, -2}, nullptr}, {{1, 2, -2}, nullptr}};
  // The hole runs clockwise where the outer contour runs counter-clockwise.
  TQ3Vertex3D hole[4] = {{{1.5f, 0.5f, -2}, nullptr},
                         {{1.5f, 1.5f, -2}, nullptr},
                         {{2.5f, 1.5f, -2}, nullptr},
                         {{2.5f, 0.5f, -2}, nullptr}};
  TQ3GeneralPolygonContourData contours[2] = {{4, outer}, {4, hole}};
  TQ3GeneralPolygonData d = {2, contours, kQ3GeneralPolygonShapeHintComplex,
                             colour_set(objects, kFrameColour)};
  return objects.keep(Q3GeneralPolygon_New(&d));
}

TQ3GeometryObject line(Objects &objects) {
  // The line lies 0.01 above the floor, so the two do not compete at equal depth.
  TQ3LineData d = {{{{-3, 0.01f, 3}, nullptr}, {{3, 0.01f, 3}, nullptr}},
                   colour_set(objects, kLineColour)};
  return objects.keep(Q3Line_New(&d));
}

TQ3GroupObject lights(Objects &objects) {
  TQ3GroupObject group = objects.keep(Q3LightGroup_New());
  const TQ3ColorRGB white = {1, 1, 1};
  TQ3LightData ambient = {kQ3True, kAmbient, white};
  // Only the point light below casts shadows; this one has them off.
  TQ3DirectionalLightData directional = {{kQ3True, kDirectional, white}, kQ3False, {0, -1, 0}};
  TQ3PointLightData point = {
      {kQ3True, kPointBrightness, white}, kQ3True, kQ3AttenuationTypeNone, kPointLight};
  TQ3LightObject made[3] = {Q3AmbientLight_New(&ambient), Q3DirectionalLight_New(&directional),
                            Q3PointLight_New(&point)};
  for (TQ3LightObject l : made) {
    if (!l) return nullptr;
    Q3Group_AddObject(group, l);
    // The group keeps its own reference to the light, so the local one can go at once.
    Q3Object_Dispose(l);
  }
  return group;
}

} // namespace

namespace {

// The scene drawn by a renderer into the picture.
bool draw(Objects &objects, TQ3RendererObject renderer, std::uint32_t width, std::uint32_t height,
          Picture *out) {
  out->width = width;
  out->height = height;
  out->pixels.assign((size_t)width * height, 0);
  TQ3PixmapDrawContextData pixmap = {};
  pixmap.drawContextData.clearImageMethod = kQ3ClearMethodWithColor;
  pixmap.drawContextData.clearImageColor = {0, 0, 0, 0};
  // The context draws straight into out->pixels, so the vector must not be resized until rendering
  // ends. Rows are packed, four bytes a pixel.
  pixmap.pixmap = {out->pixels.data(), width,           height,         width * 4, 32,
                   kQ3PixelTypeARGB32, kQ3EndianLittle, kQ3EndianLittle};
  TQ3DrawContextObject context = objects.keep(Q3PixmapDrawContext_New(&pixmap));
  TQ3ViewAngleAspectCameraData camera = {};
  camera.cameraData.placement = {kEye, kTarget, {0, 1, 0}};
  camera.cameraData.range = {0.5f, 100};
  camera.cameraData.viewPort = {{-1, 1}, 2, 2};
  camera.fov = kFieldOfView;
  camera.aspectRatioXToY = (float)width / (float)height;
  TQ3CameraObject cam = objects.keep(Q3ViewAngleAspectCamera_New(&camera));
  // The frame must stay last: the loop below draws parts 0 to 2 lit and part 3 unlit.
  TQ3GeometryObject parts[4] = {floor_mesh(objects), box_mesh(objects), line(objects),
                                frame(objects)};
  TQ3GroupObject light_group = lights(objects);
  TQ3ShaderObject lambert = objects.keep(Q3LambertIllumination_New());
  TQ3ShaderObject unlit = objects.keep(Q3NULLIllumination_New());
  TQ3ViewObject view = objects.keep(Q3View_New());
  // Creation failures are gathered here; whatever was made is released by the caller's Objects.
  if (!context || !cam || !light_group || !lambert || !unlit || !view) return false;
  for (TQ3GeometryObject g : parts)
    if (!g) return false;
  if (Q3View_SetRenderer(view, renderer) != kQ3Success ||
      Q3View_SetCamera(view, cam) != kQ3Success ||
      Q3View_SetDrawContext(view, context) != kQ3Success ||
      Q3View_SetLightGroup(view, light_group) != kQ3Success)
    return false;
  if (Q3View_StartRendering(view) != kQ3Success) return false;
  TQ3ViewStatus status;
  // A renderer may ask for another pass, and each pass needs the whole scene again, shaders
  // included.
  do {
    // An illumination shader governs what is submitted after it, so the order of these submissions
    // decides which parts are lit.
    Q3Object_Submit(lambert, view);
    for (int k = 0; k < 3; k++) Q3Object_Submit(parts[k], view);
    Q3Object_Submit(unlit, view);
    Q3Object_Submit(parts[3], view);
    status = Q3View_EndRendering(view);
  } while (status == kQ3ViewStatusRetraverse);
  return status == kQ3ViewStatusDone;
}

} // namespace

bool render(std::uint32_t width, std::uint32_t height, TQ3Uns32 flags, Picture *out) {
  Objects objects;
  TQ3RendererObject renderer = objects.keep(Q3Renderer_NewFromType(Q3Corvane_BR_GetRendererType()));
  if (!renderer || Q3Corvane_BR_SetConfigureFlags(renderer, flags) != kQ3Success) return false;
  return draw(objects, renderer, width, height, out);
}

bool render_interactive(std::uint32_t width, std::uint32_t height, Picture *out) {
  Objects objects;
  TQ3RendererObject renderer = objects.keep(Q3Renderer_NewFromType(kQ3RendererTypeInteractive));
  return renderer && draw(objects, renderer, width, height, out);
}

namespace {

// Unit axes at right angles; back points from the target to the eye, so the camera looks along
// -back.
struct Basis {
  double right[3], up[3], back[3];
};

// With the header's eye and target the view direction is (0, -2.5, -10), which gives back = (0,
// 0.243, 0.970) and right = (1, 0, 0). The eye must not be straight above or below the target, or
// right would have no length.
Basis camera_basis() {
  double f[3] = {kTarget.x - kEye.x, kTarget.y - kEye.y, kTarget.z - kEye.z};
  double n = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  Basis b;
  for (int k = 0; k < 3; k++) b.back[k] = -f[k] / n;
  // right = forward x up, up' = right x forward
  double fw[3] = {-b.back[0], -b.back[1], -b.back[2]}, up[3] = {0, 1, 0};
  b.right[0] = fw[1] * up[2] - fw[2] * up[1];
  b.right[1] = fw[2] * up[0] - fw[0] * up[2];
  b.right[2] = fw[0] * up[1] - fw[1] * up[0];
  // Forward and world up are not at right angles, so right comes out shorter than 1 and needs
  // scaling. up does not, being the product of two perpendicular unit vectors.
  n = std::sqrt(b.right[0] * b.right[0] + b.right[1] * b.right[1] + b.right[2] * b.right[2]);
  for (double &c : b.right) c /= n;
  b.up[0] = b.right[1] * fw[2] - b.right[2] * fw[1];
  b.up[1] = b.right[2] * fw[0] - b.right[0] * fw[2];
  b.up[2] = b.right[0] * fw[1] - b.right[1] * fw[0];
  return b;
}

// Pixels per unit of image plane at distance 1.
double focal(std::uint32_t width, std::uint32_t height) {
  // The field of view spans the smaller side: at 200 x 100 this is 50 / tan(0.45), about 103.5
  // pixels.
  double smaller = width < height ? width : height;
  return smaller / 2 / std::tan(kFieldOfView / 2.0);
}

} // namespace

// The point must lie in front of the eye, as the depth is a divisor. Whole results are pixel
// centres, hence the 0.5 taken off: at width 200 the camera's target lands at x = 99.5.
void project(const TQ3Point3D &p, std::uint32_t width, std::uint32_t height, float *x, float *y) {
  Basis b = camera_basis();
  double d[3] = {p.x - kEye.x, p.y - kEye.y, p.z - kEye.z};
  double cx = d[0] * b.right[0] + d[1] * b.right[1] + d[2] * b.right[2];
  double cy = d[0] * b.up[0] + d[1] * b.up[1] + d[2] * b.up[2];
  double depth = -(d[0] * b.back[0] + d[1] * b.back[1] + d[2] * b.back[2]);
  double f = focal(width, height);
  *x = (float)(width / 2.0 + f * cx / depth - 0.5);
  *y = (float)(height / 2.0 - f * cy / depth - 0.5);
}

// Undoes project() for points on the floor plane. The result is not limited to the floor mesh's
// edges.
TQ3Point3D floor_point(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                       std::uint32_t height) {
  Basis b = camera_basis();
  double f = focal(width, height);
  double cx = (x + 0.5 - width / 2.0) / f, cy = (height / 2.0 - (y + 0.5)) / f;
  double dir[3];
  for (int k = 0; k < 3; k++) dir[k] = cx * b.right[k] + cy * b.up[k] - b.back[k];
  // Solves eye height + t * dir[1] = 0, so the pixel must look below the horizon. Straight along
  // the view axis, t is 3 / 0.243 = 12.37 and the ray lands at z = -2.
  double t = -kEye.y / dir[1];
  return {(float)(kEye.x + t * dir[0]), 0, (float)(kEye.z + t * dir[2])};
}

TQ3ColorRGB floor_colour(const TQ3Point3D &p) {
  double l[3] = {kPointLight.x - p.x, kPointLight.y - p.y, kPointLight.z - p.z};
  // The floor's normal is +y, so the cosine is the height part of the unit vector to the light.
  double cosine = l[1] / std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
  // The directional light falls straight down and counts in full. Right under the point light the
  // cosine is 1, the sum is 1.1 and each channel comes to 0.88.
  double light = kAmbient + kDirectional + kPointBrightness * cosine;
  return {(float)(kFloorColour.r * light), (float)(kFloorColour.g * light),
          (float)(kFloorColour.b * light)};
}

} // namespace q3scene
