// The renderer side of a drawing pass: finding a renderer's methods and
// private data, announcing state through the four update metahandlers, and
// delivering geometry to the geometry method for its type, decomposed
// into triangles, polylines and points when the renderer has no method for
// the type itself.
#include "q3_decompose.h"
#include "q3_view.h"

#include <cstring>

namespace {

// Connects a view's current state and geometry to a renderer's function pointers, which are found
// through nested metahandlers. Local matrices, styles and shaders are copied into v->announced and
// passed by address, so the pointers stay valid after the call. rd_announce_all sends a full set
// of values and rd_announce_changes sends differences; both read the view's state, which must
// already be current. Geometry enters at rd_submit_geometry, which calls the method for the exact
// type or falls back to rd_decomposed. The order of this table fixes the slots of announced.from,
// so both must change together.
const TQ3AttributeType kAnnounced[] = {kQ3AttributeTypeAmbientCoefficient, kQ3AttributeTypeDiffuseColor,
                                       kQ3AttributeTypeSpecularColor,      kQ3AttributeTypeSpecularControl,
                                       kQ3AttributeTypeTransparencyColor,  kQ3AttributeTypeHighlightState,
                                       kQ3AttributeTypeSurfaceShader};

void *rd_value(TQ3AttributeSet set, TQ3AttributeType type) { return set ? Q3XAttributeSet_GetPointer(set, type) : nullptr; }

// Two absent values count as equal, and an absent one differs from a present one, so both gaining
// and losing an attribute are announced. A surface shader is compared by its handle, not by its
// contents.
bool rd_same_value(TQ3AttributeType type, const void *a, const void *b) {
    if (!a || !b)
        return a == b;
    Q3Class *cls = nullptr;
    uint32_t size = q3_element_size(type, &cls);
    return std::memcmp(a, b, size) == 0;
}

// Works on the copies in v->announced rather than on locals, so the addresses handed to the
// renderer outlive this call.
void rd_matrices(Q3View *v) {
    Q3Announced &a = v->announced;
    a.localToWorld = q3_view_state(v).localToWorld;
    TQ3Matrix4x4 inv;
    Q3Matrix4x4_Multiply(&a.localToWorld, &v->worldToFrustum, &a.localToFrustum);
    // A singular matrix, such as one that scales an axis to 0, has no inverse; identity stands in
    // so that the transpose below does not read an unset matrix.
    if (!Q3Matrix4x4_Invert(&a.localToWorld, &inv))
        Q3Matrix4x4_SetIdentity(&inv);
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: with x scaled
    // by 2, a normal's x is scaled by 0.5.
    Q3Matrix4x4_Transpose(&inv, &a.inverseTranspose);
    rd_update(v, kQ3XMethodTypeRendererUpdateMatrixMetaHandler, kQ3XMethodTypeRendererUpdateMatrixLocalToWorld, &a.localToWorld);
    rd_update(v, kQ3XMethodTypeRendererUpdateMatrixMetaHandler, kQ3XMethodTypeRendererUpdateMatrixLocalToWorldInverseTranspose, &a.inverseTranspose);
    rd_update(v, kQ3XMethodTypeRendererUpdateMatrixMetaHandler, kQ3XMethodTypeRendererUpdateMatrixLocalToFrustum, &a.localToFrustum);
}

// Compares the current value with the one in the set last announced for this slot. With always
// set, the renderer is told even when nothing changed. An attribute the current set lacks is sent
// as null.
void rd_attribute(Q3View *v, size_t index, bool always) {
    TQ3AttributeType type = kAnnounced[index];
    TQ3AttributeSet &held = v->announced.from[index];
    TQ3AttributeSet current = q3_view_state(v).attributes;
    const void *now = rd_value(current, type);
    if (!always && rd_same_value(type, rd_value(held, type), now))
        return;
    // The slot keeps the whole set the value came from, or null when the attribute is absent, as
    // the reference for the next comparison. rd_announced_release empties the slots.
    q3_assign(held, now ? current : nullptr);
    rd_update(v, kQ3XMethodTypeRendererUpdateAttributeMetaHandler, type, now);
}

// Public data of a geometry for its own method.
template <class D> TQ3Status rd_call(TQ3XRendererSubmitGeometryMethod m, Q3View *v, TQ3ViewObject view, TQ3GeometryObject g,
                                     TQ3Status (*get)(TQ3GeometryObject, D *), TQ3Status (*empty)(D *)) {
    D data{};
    if (get(g, &data) != kQ3Success)
        return kQ3Failure;
    // The data is valid just for this call, because empty gives back right afterwards what get
    // filled in. A method has to copy what it wants to keep.
    TQ3Status status = m(view, rd_private(v->renderer), g, &data);
    empty(&data);
    return status;
}

TQ3Status rd_native(TQ3XRendererSubmitGeometryMethod m, Q3View *v, TQ3GeometryObject g, TQ3ObjectType type) {
    TQ3ViewObject view = v;
    switch (type) {
    case kQ3GeometryTypePoint: return rd_call<TQ3PointData>(m, v, view, g, Q3Point_GetData, Q3Point_EmptyData);
    case kQ3GeometryTypeLine: return rd_call<TQ3LineData>(m, v, view, g, Q3Line_GetData, Q3Line_EmptyData);
    case kQ3GeometryTypePolyLine: return rd_call<TQ3PolyLineData>(m, v, view, g, Q3PolyLine_GetData, Q3PolyLine_EmptyData);
    case kQ3GeometryTypeTriangle: return rd_call<TQ3TriangleData>(m, v, view, g, Q3Triangle_GetData, Q3Triangle_EmptyData);
    case kQ3GeometryTypePolygon: return rd_call<TQ3PolygonData>(m, v, view, g, Q3Polygon_GetData, Q3Polygon_EmptyData);
    case kQ3GeometryTypeGeneralPolygon: return rd_call<TQ3GeneralPolygonData>(m, v, view, g, Q3GeneralPolygon_GetData, Q3GeneralPolygon_EmptyData);
    case kQ3GeometryTypeTriGrid: return rd_call<TQ3TriGridData>(m, v, view, g, Q3TriGrid_GetData, Q3TriGrid_EmptyData);
    case kQ3GeometryTypeTriMesh: return rd_call<TQ3TriMeshData>(m, v, view, g, Q3TriMesh_GetData, Q3TriMesh_EmptyData);
    case kQ3GeometryTypeBox: return rd_call<TQ3BoxData>(m, v, view, g, Q3Box_GetData, Q3Box_EmptyData);
    case kQ3GeometryTypeCone: return rd_call<TQ3ConeData>(m, v, view, g, Q3Cone_GetData, Q3Cone_EmptyData);
    case kQ3GeometryTypeEllipsoid: return rd_call<TQ3EllipsoidData>(m, v, view, g, Q3Ellipsoid_GetData, Q3Ellipsoid_EmptyData);
    case kQ3GeometryTypeMarker: return rd_call<TQ3MarkerData>(m, v, view, g, Q3Marker_GetData, Q3Marker_EmptyData);
    case kQ3GeometryTypeNURBCurve: return rd_call<TQ3NURBCurveData>(m, v, view, g, Q3NURBCurve_GetData, Q3NURBCurve_EmptyData);
    // Types without a case get a null data pointer, so their method has to read what it needs from
    // the geometry object itself.
    default: return m(view, rd_private(v->renderer), g, nullptr);
    }
}

// Hands a piece made by *_New to a method and drops it again.
template <class D> TQ3Status rd_piece(TQ3XRendererSubmitGeometryMethod m, Q3View *v, TQ3GeometryObject (*make)(const D *), const D &data) {
    // The method receives both the object and the structure it was built from, like a native
    // submission. If construction fails, the method is not called.
    TQ3GeometryObject piece = make(&data);
    if (!piece)
        return kQ3Failure;
    TQ3Status status = m(v, rd_private(v->renderer), piece, &data);
    Q3Object_Dispose(piece);
    return status;
}

// Standard attribute values of the pieces' sets as trimesh attribute arrays.
struct RdArrays {
    std::vector<TQ3TriMeshAttributeData> types;
    std::vector<std::vector<char>> data, use;
};

// Packs the sets into one array per attribute type, where element i belongs to sets[i]; types that
// no set holds are left out. Buffers are gathered first and pointed at in a second walk, so no
// pointer is taken while the lists still grow.
void rd_arrays(RdArrays &out, const std::vector<TQ3AttributeSet> &sets) {
    for (TQ3AttributeType type = kQ3AttributeTypeSurfaceUV; type <= kQ3AttributeTypeHighlightState; ++type) {
        if (type == kQ3AttributeTypeSurfaceTangent)
            continue;
        Q3Class *cls = nullptr;
        uint32_t size = q3_element_size(type, &cls);
        // Sets lacking the value keep zeroed bytes and a use flag of 0. If the first and last of
        // three sets hold a 12-byte colour, data has 36 bytes, bytes 12 to 23 stay zero, and use
        // is 1, 0, 1.
        std::vector<char> data(sets.size() * size), use(sets.size(), 0);
        bool any = false;
        for (size_t i = 0; i < sets.size(); ++i)
            if (const void *p = rd_value(sets[i], type)) {
                std::memcpy(&data[i * size], p, size);
                use[i] = 1;
                any = true;
            }
        if (!any)
            continue;
        out.data.push_back(std::move(data));
        out.use.push_back(std::move(use));
    }
    size_t k = 0;
    for (TQ3AttributeType type = kQ3AttributeTypeSurfaceUV; type <= kQ3AttributeTypeHighlightState; ++type) {
        if (type == kQ3AttributeTypeSurfaceTangent)
            continue;
        // Repeats the test of the first walk with the same types skipped, so k advances once per
        // stored buffer and stays in step with it.
        bool any = false;
        for (TQ3AttributeSet s : sets)
            any = any || rd_value(s, type);
        if (any) {
            out.types.push_back({type, out.data[k].data(), out.use[k].data()});
            ++k;
        }
    }
}

// The triangles as one triangle mesh.
TQ3Status rd_as_trimesh(TQ3XRendererSubmitGeometryMethod m, Q3View *v, const Q3Decomposed &d) {
    // Corners are not merged, so vsets runs parallel to points, and corners at one position can
    // carry different attributes. Two triangles give six points with indices 0 1 2 and 3 4 5.
    std::vector<TQ3Point3D> points;
    std::vector<TQ3AttributeSet> vsets, tsets;
    std::vector<TQ3TriMeshTriangleData> tris;
    for (const Q3DecTriangle &t : d.triangles) {
        TQ3TriMeshTriangleData td{};
        for (int k = 0; k < 3; ++k) {
            td.pointIndices[k] = TQ3Uns32(points.size());
            points.push_back(t.v[k].point);
            vsets.push_back(t.v[k].attributeSet);
        }
        tris.push_back(td);
        tsets.push_back(t.set);
    }
    // These own the arrays that data points into, so they must stay alive until rd_piece returns.
    RdArrays va, ta;
    rd_arrays(va, vsets);
    rd_arrays(ta, tsets);
    TQ3TriMeshData data{};
    data.numTriangles = TQ3Uns32(tris.size());
    data.triangles = tris.data();
    data.numTriangleAttributeTypes = TQ3Uns32(ta.types.size());
    data.triangleAttributeTypes = ta.types.empty() ? nullptr : ta.types.data();
    data.numPoints = TQ3Uns32(points.size());
    data.points = points.data();
    data.numVertexAttributeTypes = TQ3Uns32(va.types.size());
    data.vertexAttributeTypes = va.types.empty() ? nullptr : va.types.data();
    if (!points.empty()) {
        // Starting from a real point rather than from zero keeps the origin from being pulled into
        // the box.
        data.bBox.min = data.bBox.max = points[0];
        for (const TQ3Point3D &p : points) {
            data.bBox.min = {std::min(data.bBox.min.x, p.x), std::min(data.bBox.min.y, p.y), std::min(data.bBox.min.z, p.z)};
            data.bBox.max = {std::max(data.bBox.max.x, p.x), std::max(data.bBox.max.y, p.y), std::max(data.bBox.max.z, p.z)};
        }
    }
    return rd_piece<TQ3TriMeshData>(m, v, Q3TriMesh_New, data);
}

// Splits g at the view's subdivision style and sends each kind of piece to a method that takes it.
// Pieces without a method are dropped and no error is reported. A failing piece does not stop the
// ones after it, but it makes the final status a failure.
TQ3Status rd_decomposed(Q3View *v, TQ3GeometryObject g) {
    Q3Decomposed d;
    if (dc_decompose(g, q3_view_state(v).subdivision, d) != kQ3Success)
        return kQ3Failure;
    TQ3RendererObject r = v->renderer;
    TQ3XMethodType gm = kQ3XMethodTypeRendererSubmitGeometryMetaHandler;
    TQ3Status status = kQ3Success;
    if (!d.triangles.empty()) {
        if (auto tri = reinterpret_cast<TQ3XRendererSubmitGeometryMethod>(rd_sub_method(r, gm, kQ3GeometryTypeTriangle))) {
            for (const Q3DecTriangle &t : d.triangles) {
                TQ3TriangleData data{{t.v[0], t.v[1], t.v[2]}, t.set};
                if (rd_piece<TQ3TriangleData>(tri, v, Q3Triangle_New, data) != kQ3Success)
                    status = kQ3Failure;
            }
        } else if (auto mesh = reinterpret_cast<TQ3XRendererSubmitGeometryMethod>(rd_sub_method(r, gm, kQ3GeometryTypeTriMesh))) {
            status = rd_as_trimesh(mesh, v, d);
        }
    }
    if (!d.polylines.empty()) {
        auto poly = reinterpret_cast<TQ3XRendererSubmitGeometryMethod>(rd_sub_method(r, gm, kQ3GeometryTypePolyLine));
        auto line = reinterpret_cast<TQ3XRendererSubmitGeometryMethod>(rd_sub_method(r, gm, kQ3GeometryTypeLine));
        for (Q3DecPolyline &p : d.polylines) {
            if (poly) {
                TQ3PolyLineData data{TQ3Uns32(p.v.size()), p.v.data(), nullptr, p.set};
                if (rd_piece<TQ3PolyLineData>(poly, v, Q3PolyLine_New, data) != kQ3Success)
                    status = kQ3Failure;
            } else if (line) {
                // A polyline of n points becomes n - 1 lines, so four points give 0-1, 1-2 and
                // 2-3. Adding to i, instead of subtracting from the size, keeps an empty polyline
                // from wrapping around.
                for (size_t i = 0; i + 1 < p.v.size(); ++i) {
                    TQ3LineData data{{p.v[i], p.v[i + 1]}, p.set};
                    if (rd_piece<TQ3LineData>(line, v, Q3Line_New, data) != kQ3Success)
                        status = kQ3Failure;
                }
            }
        }
    }
    if (!d.points.empty())
        if (auto point = reinterpret_cast<TQ3XRendererSubmitGeometryMethod>(rd_sub_method(r, gm, kQ3GeometryTypePoint)))
            for (const Q3DecPoint &p : d.points) {
                TQ3PointData data{p.point, p.set};
                if (rd_piece<TQ3PointData>(point, v, Q3Point_New, data) != kQ3Success)
                    status = kQ3Failure;
            }
    return status;
}

} // namespace

TQ3XFunctionPointer rd_method(TQ3RendererObject renderer, TQ3XMethodType type) {
    return renderer && renderer->cls ? q3_class_method(renderer->cls, type) : nullptr;
}

// Looks up in two steps: the class method for metaType is itself a handler, which is then asked
// for the method for key. Null from either step means the renderer does not support it.
TQ3XFunctionPointer rd_sub_method(TQ3RendererObject renderer, TQ3XMethodType metaType, TQ3Int32 key) {
    auto handler = reinterpret_cast<TQ3XRendererSubMetaHandler>(rd_method(renderer, metaType));
    return handler ? handler(key) : nullptr;
}

void *rd_private(TQ3RendererObject renderer) {
    if (!renderer)
        return nullptr;
    // the leaf-most registered class with instance data
    for (Q3Class *c = renderer->cls; c; c = c->parent)
        for (auto &entry : renderer->privateData)
            if (entry.first == c)
                return entry.second;
    return nullptr;
}

// Announcements are optional, so a renderer without a method for the key is passed over silently.
void rd_update(Q3View *v, TQ3XMethodType metaType, TQ3Int32 key, const void *value) {
    auto method = reinterpret_cast<TQ3XRendererUpdateMethod>(rd_sub_method(v->renderer, metaType, key));
    if (method)
        method(v, rd_private(v->renderer), value);
}

void rd_announce_matrix(Q3View *v) { rd_matrices(v); }

void rd_announce_attributes(Q3View *v) {
    for (size_t i = 0; i < sizeof kAnnounced / sizeof kAnnounced[0]; ++i)
        rd_attribute(v, i, false);
}

void rd_announced_release(Q3View *v) {
    for (TQ3AttributeSet &held : v->announced.from)
        q3_release(held);
}

// Copies the style into v->announced first, so the renderer gets an address that does not depend
// on the view's state record. Keys without a case return before anything is sent.
void rd_announce_style(Q3View *v, TQ3Int32 key) {
    const Q3ViewState &s = q3_view_state(v);
    Q3Announced &a = v->announced;
    const void *value = nullptr;
    switch (key) {
    case kQ3StyleTypeBackfacing: a.backfacing = s.backfacing; value = &a.backfacing; break;
    case kQ3StyleTypeOrientation: a.orientation = s.orientation; value = &a.orientation; break;
    case kQ3StyleTypeInterpolation: a.interpolation = s.interpolation; value = &a.interpolation; break;
    case kQ3StyleTypeFill: a.fill = s.fill; value = &a.fill; break;
    case kQ3StyleTypeReceiveShadows: a.receiveShadows = s.receiveShadows; value = &a.receiveShadows; break;
    case kQ3StyleTypeAntiAlias: a.antiAlias = s.antiAlias; value = &a.antiAlias; break;
    case kQ3StyleTypeHighlight: a.highlight = s.highlight; value = &a.highlight; break;
    default: return;
    }
    rd_update(v, kQ3XMethodTypeRendererUpdateStyleMetaHandler, key, value);
}

// The renderer receives the address of the stored handle, not the handle itself, so a null shader
// arrives as a pointer to null.
void rd_announce_shader(Q3View *v, bool illumination) {
    const Q3ViewState &s = q3_view_state(v);
    Q3Announced &a = v->announced;
    if (illumination) {
        a.illumination = s.illumination;
        rd_update(v, kQ3XMethodTypeRendererUpdateShaderMetaHandler, kQ3XMethodTypeRendererUpdateShaderIllumination, &a.illumination);
    } else {
        a.surface = s.surface;
        rd_update(v, kQ3XMethodTypeRendererUpdateShaderMetaHandler, kQ3XMethodTypeRendererUpdateShaderSurface, &a.surface);
    }
}

// Assumes nothing about what the renderer already knows. The world-to-frustum matrix is sent here
// and has no comparison in rd_announce_changes, so a change to it needs this full announcement.
void rd_announce_all(Q3View *v) {
    rd_update(v, kQ3XMethodTypeRendererUpdateMatrixMetaHandler, kQ3XMethodTypeRendererUpdateMatrixWorldToFrustum, &v->worldToFrustum);
    rd_matrices(v);
    rd_announce_shader(v, true);
    rd_announce_shader(v, false);
    for (TQ3Int32 key : {kQ3StyleTypeBackfacing, kQ3StyleTypeOrientation, kQ3StyleTypeInterpolation, kQ3StyleTypeFill,
                         kQ3StyleTypeReceiveShadows, kQ3StyleTypeHighlight, kQ3StyleTypeAntiAlias})
        rd_announce_style(v, key);
    for (size_t i = 0; i < sizeof kAnnounced / sizeof kAnnounced[0]; ++i)
        rd_attribute(v, i, true);
}

// The two states serve to detect differences, but the values sent are read from the view itself.
// The view must therefore already be in the state described by to.
void rd_announce_changes(Q3View *v, const Q3ViewState &from, const Q3ViewState &to) {
    if (std::memcmp(&from.localToWorld, &to.localToWorld, sizeof(TQ3Matrix4x4)) != 0)
        rd_matrices(v);
    if (from.illumination != to.illumination)
        rd_announce_shader(v, true);
    if (from.surface != to.surface)
        rd_announce_shader(v, false);
    if (from.backfacing != to.backfacing)
        rd_announce_style(v, kQ3StyleTypeBackfacing);
    if (from.orientation != to.orientation)
        rd_announce_style(v, kQ3StyleTypeOrientation);
    if (from.interpolation != to.interpolation)
        rd_announce_style(v, kQ3StyleTypeInterpolation);
    if (from.fill != to.fill)
        rd_announce_style(v, kQ3StyleTypeFill);
    if (from.receiveShadows != to.receiveShadows)
        rd_announce_style(v, kQ3StyleTypeReceiveShadows);
    if (from.highlight != to.highlight)
        rd_announce_style(v, kQ3StyleTypeHighlight);
    if (std::memcmp(&from.antiAlias, &to.antiAlias, sizeof(TQ3AntiAliasStyleData)) != 0)
        rd_announce_style(v, kQ3StyleTypeAntiAlias);
    // Attributes are not compared between from and to: each slot remembers what was last sent, so
    // unchanged values stay quiet whichever state came before.
    rd_announce_attributes(v);
}

TQ3Status rd_submit_geometry(Q3View *v, TQ3GeometryObject g) {
    ++v->geometrySerial;
    TQ3ObjectType type = Q3Geometry_GetType(g);
    auto method = reinterpret_cast<TQ3XRendererSubmitGeometryMethod>(rd_sub_method(v->renderer, kQ3XMethodTypeRendererSubmitGeometryMetaHandler, type));
    if (method)
        return rd_native(method, v, g, type);
    // This also reports success when the renderer has no method for the resulting pieces, so
    // geometry it cannot draw is not an error in itself.
    return rd_decomposed(v, g);
}
