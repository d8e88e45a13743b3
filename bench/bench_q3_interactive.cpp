// The interactive renderer drawing 10 000 lit, Gouraud-shaded triangles
// into a 640 x 480 ARGB32 pixmap (the filter redraws its view on every
// mouse move): one full frame per iteration, clear included.
#include "qd3d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Owns the library session, the pixel buffer and the objects of one picture; the constructor sets
// everything up and Frame draws it as often as wanted. It must not be copied, since each copy
// would dispose the same objects and call Q3Exit again.
struct Scene {
    // The pixmap context is given this buffer's address, so the vector must not be resized while
    // the scene lives.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight);
    TQ3ViewObject view = nullptr;
    TQ3GroupObject lights = nullptr, model = nullptr;
    TQ3CameraObject camera = nullptr;
    TQ3DrawContextObject context = nullptr;

    // A wavy sheet of columns x rows cells, two triangles each, filling
    // most of the window; or the same triangles as separate objects.
    enum Kind { kTriMesh, kTriangles, kTriGrid };
    Scene(int columns, int rows, Kind kind) {
        Q3Initialize();
        TQ3ViewAngleAspectCameraData cam{};
        // From z = 3 with a field of view of 1 radian the view is 2 * 3 * tan(0.5) = 3.28 units
        // high at z = 0, so the sheet, 2.4 high, covers about 73 percent of it.
        cam.cameraData.placement = {{0, 0, 3}, {0, 0, 0}, {0, 1, 0}};
        cam.cameraData.range = {0.5f, 20};
        cam.cameraData.viewPort = {{-1, 1}, 2, 2};
        cam.fov = 1.0f;
        // The cast keeps the quotient at 1.33; whole numbers would give 1.
        cam.aspectRatioXToY = float(kWidth) / kHeight;
        camera = Q3ViewAngleAspectCamera_New(&cam);
        TQ3PixmapDrawContextData dc{};
        dc.drawContextData.clearImageMethod = kQ3ClearMethodWithColor;
        // A row is 640 * 4 = 2 560 bytes with no padding, matching the vector of 32-bit pixels.
        dc.pixmap = {pixels.data(), kWidth, kHeight, kWidth * 4, 32, kQ3PixelTypeARGB32, kQ3EndianLittle, kQ3EndianLittle};
        context = Q3PixmapDrawContext_New(&dc);
        lights = Q3LightGroup_New();
        TQ3LightData ambient{kQ3True, 0.2f, {1, 1, 1}};
        // Shines down and away from the camera, onto the side of the sheet that faces it; the lamp
        // stands on that side too.
        TQ3DirectionalLightData sun{{kQ3True, 1, {1, 1, 1}}, kQ3False, {1, -1, -2}};
        TQ3PointLightData lamp{{kQ3True, 0.5f, {1, 0.9f, 0.8f}}, kQ3True, kQ3AttenuationTypeNone, {-1, 1, 2}};
        for (TQ3Object l : {Q3AmbientLight_New(&ambient), Q3DirectionalLight_New(&sun), Q3PointLight_New(&lamp)}) {
            // The group keeps a reference of its own, so the creator's is dropped at once; the
            // same holds for the objects added to the model below.
            Q3Group_AddObject(lights, l);
            Q3Object_Dispose(l);
        }
        view = Q3View_New();
        Q3View_SetRendererByType(view, kQ3RendererTypeInteractive);
        Q3View_SetCamera(view, camera);
        Q3View_SetDrawContext(view, context);
        Q3View_SetLightGroup(view, lights);

        std::vector<TQ3Point3D> points;
        std::vector<TQ3Vector3D> normals;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                float x = -1.6f + 3.2f * float(c) / float(columns), y = -1.2f + 2.4f * float(r) / float(rows);
                float z = 0.1f * std::sin(3 * x) * std::cos(3 * y);
                points.push_back({x, y, z});
                // The surface normal (-dz/dx, -dz/dy, 1) of the wave above, where 0.3 is the
                // height 0.1 times the frequency 3. At x = y = 0 it is (-0.3, 0, 1).
                TQ3Vector3D n{-0.3f * std::cos(3 * x) * std::cos(3 * y), 0.3f * std::sin(3 * x) * std::sin(3 * y), 1};
                normals.push_back(n);
            }
        std::vector<TQ3TriMeshTriangleData> triangles;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Points are stored row by row, columns + 1 to a row: with 100 columns, row 1
                // starts at a = 101, b = 102, d = 202, e = 203.
                TQ3Uns32 a = TQ3Uns32(r * (columns + 1) + c), b = a + 1, d = a + TQ3Uns32(columns) + 1, e = d + 1;
                triangles.push_back({{a, b, e}});
                triangles.push_back({{a, e, d}});
            }
        model = Q3DisplayGroup_New();
        TQ3ColorRGB diffuse{0.8f, 0.5f, 0.2f};
        TQ3AttributeSet colour = Q3AttributeSet_New();
        Q3AttributeSet_Add(colour, kQ3AttributeTypeDiffuseColor, &diffuse);
        TQ3ShaderObject phong = Q3PhongIllumination_New();
        // Shader and colour go in before any geometry, because the group is submitted in order and
        // they apply to what follows them.
        Q3Group_AddObject(model, phong);
        Q3Group_AddObject(model, colour);
        Q3Object_Dispose(phong);
        Q3Object_Dispose(colour);
        if (kind == kTriMesh) {
            TQ3TriMeshAttributeData normalArray{kQ3AttributeTypeNormal, normals.data(), nullptr};
            TQ3TriMeshData data{};
            data.numTriangles = TQ3Uns32(triangles.size());
            data.triangles = triangles.data();
            data.numPoints = TQ3Uns32(points.size());
            data.points = points.data();
            data.numVertexAttributeTypes = 1;
            data.vertexAttributeTypes = &normalArray;
            TQ3GeometryObject mesh = Q3TriMesh_New(&data);
            Q3Group_AddObject(model, mesh);
            Q3Object_Dispose(mesh);
        } else if (kind == kTriGrid) {
            std::vector<TQ3Vertex3D> vertices;
            for (size_t i = 0; i < points.size(); ++i) {
                TQ3AttributeSet s = Q3AttributeSet_New();
                Q3AttributeSet_Add(s, kQ3AttributeTypeNormal, &normals[i]);
                vertices.push_back({points[i], s});
            }
            // Sizes are in vertices, not cells: 50 x 100 cells make 51 x 101, in the same row
            // order as points.
            TQ3TriGridData data{TQ3Uns32(rows + 1), TQ3Uns32(columns + 1), vertices.data(), nullptr, nullptr};
            TQ3GeometryObject grid = Q3TriGrid_New(&data);
            Q3Group_AddObject(model, grid);
            Q3Object_Dispose(grid);
            for (auto &v : vertices)
                Q3Object_Dispose(v.attributeSet);
        } else {
            // One set per point, shared by the triangles that meet there, so 10 000 triangles use
            // 5 151 sets.
            std::vector<TQ3AttributeSet> sets;
            for (const TQ3Vector3D &n : normals) {
                TQ3AttributeSet s = Q3AttributeSet_New();
                Q3AttributeSet_Add(s, kQ3AttributeTypeNormal, &n);
                sets.push_back(s);
            }
            for (const TQ3TriMeshTriangleData &t : triangles) {
                TQ3TriangleData d{};
                for (int k = 0; k < 3; ++k)
                    d.vertices[k] = {points[t.pointIndices[k]], sets[t.pointIndices[k]]};
                TQ3GeometryObject tri = Q3Triangle_New(&d);
                Q3Group_AddObject(model, tri);
                Q3Object_Dispose(tri);
            }
            for (TQ3AttributeSet s : sets)
                Q3Object_Dispose(s);
        }
    }
    ~Scene() {
        // Everything is released before Q3Exit, and the pixels outlive the context because members
        // are destroyed after this body.
        for (TQ3Object o : {view, lights, model, camera, context})
            Q3Object_Dispose(o);
        Q3Exit();
    }
    void Frame() {
        Q3View_StartRendering(view);
        // The renderer may ask for another pass over the model, so submission repeats until it no
        // longer does.
        do
            Q3DisplayGroup_Submit(model, view);
        while (Q3View_EndRendering(view) == kQ3ViewStatusRetraverse);
    }
};

void BM_Interactive10kTrianglesTriMesh(benchmark::State &state) {
    Scene scene(100, 50, Scene::kTriMesh);
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.pixels.data());
    }
    // 100 x 50 cells of two triangles; change this number together with the scene's size.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Interactive10kTrianglesTriMesh)->Unit(benchmark::kMillisecond);

void BM_Interactive10kTriangleObjects(benchmark::State &state) {
    // The group holds 10 000 separate geometries here, so a frame includes the cost of submitting
    // each one.
    Scene scene(100, 50, Scene::kTriangles);
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Interactive10kTriangleObjects)->Unit(benchmark::kMillisecond);

// A triangle grid, which the renderer receives decomposed into triangles.
void BM_Interactive10kTrianglesTriGrid(benchmark::State &state) {
    // Normals come through one attribute set per vertex, not through a single array as with the
    // trimesh.
    Scene scene(100, 50, Scene::kTriGrid);
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Interactive10kTrianglesTriGrid)->Unit(benchmark::kMillisecond);

} // namespace
