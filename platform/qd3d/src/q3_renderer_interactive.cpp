// The interactive renderer ('ctwn'): a z-buffered software renderer into
// the draw context's region.
//
// Per triangle: vertices go to world space (lighting happens there, with
// the light group's lights, which are world-space and unaffected by the
// pass's transforms) and to homogeneous window space; the triangle is
// clipped against the hither plane (frustum z = 0), divided by w and
// filled. Attribute values resolve vertex set > triangle or geometry set >
// the view's attribute state > defaults (diffuse and specular grey 0.5,
// specular control 4, ambient coefficient 1, opaque). The transparency
// colour is an opacity (1 = opaque); its mean is the pixel's alpha.
//
// Illumination: none or null = unlit diffuse colour; Lambert = ambient +
// diffuse terms; Phong adds the specular term. Back faces (seen from the
// side their winding says is the back) are removed with the remove style,
// otherwise lit with flipped normals. Flat interpolation lights a face
// once at its centroid with its face normal.
//
// With a texture shader (attribute or view state) whose texture is a
// 32-bit pixmap, the texel colour replaces the diffuse colour; surface UV
// comes from the vertices.
#include "q3_raster.h"
#include "q3_renderer_interactive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// Turns geometry handed over as public data into lit, clipped window-space primitives for the
// rasteriser functions. Starting a frame opens the draw region and fills the target, starting a
// pass gathers the lights, and ending or cancelling the pass closes the region; geometry methods
// draw nothing while it is closed. Each of them calls ir_begin before touching a vertex, which
// loads matrices and base attributes into the IrState shared through the private data. Vertices
// then pass through ir_vertex and on to ir_triangle, ir_segment or a direct pixel write. The
// metahandler at the end hands these functions out.
struct IrLight {
    TQ3ObjectType type;
    TQ3ColorRGB color; // brightness applied
    TQ3Vector3D toLight; // directional
    TQ3Point3D location;
    TQ3Vector3D direction; // spot
    // Cosines of angles measured from the spot's axis. cosHot is at least cosOuter, because the
    // hot angle is clamped to the outer one.
    float cosHot, cosOuter;
    TQ3AttenuationType attenuation;
    TQ3FallOffType fallOff;
};

// The initialisers are the lowest layer of attribute resolution: ir_overlay replaces just the
// values a set holds, so a value that no set supplies keeps its default. The shader is a plain
// handle, copied without taking a reference.
struct IrAttr {
    TQ3ColorRGB diffuse{0.5f, 0.5f, 0.5f};
    TQ3ColorRGB specular{0.5f, 0.5f, 0.5f};
    TQ3ColorRGB transparency{1, 1, 1};
    float specularControl = 4.0f;
    float ambient = 1.0f;
    TQ3Switch highlight = kQ3Off;
    TQ3ShaderObject shader = nullptr;
    bool hasNormal = false, hasUV = false;
    TQ3Vector3D normal{};
    TQ3Param2D uv{};
};

struct IrVertex {
    TQ3Point3D world;
    // Not yet divided by w, because clipping has to happen before the division.
    TQ3RationalPoint4D window; // homogeneous window coordinates
    IrAttr attr;
};

// Fields differ in lifetime: region and target are set up per frame, lights, ambient and textures
// are rebuilt per pass, and the fields from view onwards are overwritten as geometries arrive.
struct IrState {
    bool wireframe = false;
    TQ3XDrawRegion region = nullptr;
    bool started = false;
    RsTarget target;
    std::vector<IrLight> lights;
    TQ3ColorRGB ambient{};
    // Keyed by shader handle. Shaders whose texture cannot be used are kept too, with null pixels,
    // so they are not examined again for each triangle.
    std::unordered_map<TQ3Object, RsTexture> textures;
    // per geometry
    Q3View *view = nullptr;
    TQ3Matrix4x4 l2w{}, normalMatrix{};
    IrAttr base;
    // Holds the transformed points of a trimesh; keeping the vector between meshes reuses its
    // allocation.
    std::vector<IrVertex> scratch;
};

// The private data block holds just a pointer to the state, which ir_new allocates and ir_delete
// frees.
IrState *ir_state(void *priv) { return *static_cast<IrState **>(priv); }

TQ3Vector3D ir_sub(TQ3Point3D a, TQ3Point3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float ir_dot(TQ3Vector3D a, TQ3Vector3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TQ3Vector3D ir_cross(TQ3Vector3D a, TQ3Vector3D b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero-length vector comes back unchanged, which avoids dividing by zero but means callers
// cannot count on unit length.
TQ3Vector3D ir_norm(TQ3Vector3D a) {
    float l = std::sqrt(ir_dot(a, a));
    return l > 0 ? TQ3Vector3D{a.x / l, a.y / l, a.z / l} : a;
}

// Overlays the attributes a set holds.
void ir_overlay(IrAttr &a, TQ3AttributeSet set) {
    if (!set)
        return;
    TQ3Uns32 mask = Q3XAttributeSet_GetMask(set);
    if (!mask)
        return;
    // Attribute type t is bit t - 1 of the mask, so type 3 is tested with 1 << 2 = 4. Testing the
    // bit first saves a pointer lookup for values the set does not hold.
    auto get = [&](TQ3AttributeType t) { return (mask & (1u << (t - 1))) ? Q3XAttributeSet_GetPointer(set, t) : nullptr; };
    if (void *p = get(kQ3AttributeTypeDiffuseColor))
        std::memcpy(&a.diffuse, p, sizeof a.diffuse);
    if (void *p = get(kQ3AttributeTypeSpecularColor))
        std::memcpy(&a.specular, p, sizeof a.specular);
    if (void *p = get(kQ3AttributeTypeTransparencyColor))
        std::memcpy(&a.transparency, p, sizeof a.transparency);
    if (void *p = get(kQ3AttributeTypeSpecularControl))
        std::memcpy(&a.specularControl, p, sizeof(float));
    if (void *p = get(kQ3AttributeTypeAmbientCoefficient))
        std::memcpy(&a.ambient, p, sizeof(float));
    if (void *p = get(kQ3AttributeTypeHighlightState))
        std::memcpy(&a.highlight, p, sizeof a.highlight);
    if (void *p = get(kQ3AttributeTypeSurfaceShader))
        std::memcpy(&a.shader, p, sizeof a.shader);
    if (void *p = get(kQ3AttributeTypeNormal)) {
        std::memcpy(&a.normal, p, sizeof a.normal);
        a.hasNormal = true;
    }
    if (void *p = get(kQ3AttributeTypeSurfaceUV)) {
        std::memcpy(&a.uv, p, sizeof a.uv);
        a.hasUV = true;
    }
}

// Geometry-level attributes: the view's state, then the geometry's set.
void ir_begin(IrState *st, TQ3ViewObject view, TQ3AttributeSet own) {
    st->view = q3_view(view);
    // Perspective and orthographic views need different depth handling in the rasteriser, so the
    // choice is refreshed with each geometry.
    st->target.depthFromW = !st->view->orthographic;
    const Q3ViewState &s = q3_view_state(st->view);
    st->l2w = s.localToWorld;
    TQ3Matrix4x4 inv;
    // As in the matrices announced to renderers, identity replaces the inverse of a singular
    // matrix, so that normals still get a defined transform.
    if (!Q3Matrix4x4_Invert(&st->l2w, &inv))
        Q3Matrix4x4_SetIdentity(&inv);
    Q3Matrix4x4_Transpose(&inv, &st->normalMatrix);
    // Resets to the defaults first; otherwise colours of the previous geometry would leak into one
    // whose sets leave them out.
    st->base = IrAttr{};
    st->base.shader = s.surface;
    ir_overlay(st->base, s.attributes);
    ir_overlay(st->base, own);
    st->base.hasNormal = st->base.hasUV = false; // normals and UV belong to vertices
    // The highlight set goes on top of the geometry's own values, yet vertex sets are overlaid
    // later and still win over it.
    if (st->base.highlight == kQ3On && s.highlight)
        ir_overlay(st->base, s.highlight);
}

// Transforms in two steps, because lighting needs the world position and rasterising the window
// position. The caller passes attributes that are already resolved; a normal among them is taken
// to world space and brought back to unit length, since scaling changes it.
IrVertex ir_vertex(IrState *st, const TQ3Point3D &p, const IrAttr &attr) {
    IrVertex v;
    Q3Point3D_Transform(&p, &st->l2w, &v.world);
    Q3Point3D_To4DTransformArray(&v.world, &st->view->worldToWindow, &v.window, 1, sizeof(TQ3Point3D), sizeof(TQ3RationalPoint4D));
    v.attr = attr;
    if (attr.hasNormal) {
        TQ3Vector3D n;
        Q3Vector3D_Transform(&attr.normal, &st->normalMatrix, &n);
        v.attr.normal = ir_norm(n);
    }
    return v;
}

// Returns null when the shader is no texture shader or its texture cannot be used, and the caller
// then falls back to the diffuse colour. A returned pointer is valid until the cache is cleared at
// the start or end of a pass.
const RsTexture *ir_texture(IrState *st, TQ3ShaderObject shader) {
    if (!shader || !Q3Object_IsType(shader, kQ3SurfaceShaderTypeTexture))
        return nullptr;
    auto found = st->textures.find(shader);
    if (found != st->textures.end())
        return found->second.pixels ? &found->second : nullptr;
    RsTexture tex;
    TQ3TextureObject texture = nullptr;
    if (Q3TextureShader_GetTexture(shader, &texture) == kQ3Success && texture) {
        TQ3StoragePixmap pm{};
        if (Q3Texture_GetType(texture) == kQ3TextureTypePixmap && Q3PixmapTexture_GetPixmap(texture, &pm) == kQ3Success) {
            unsigned char *buffer = nullptr;
            TQ3Uns32 valid = 0, size = 0;
            // The buffer has to cover all rows: a 64 x 64 pixmap needs rowBytes of at least 256
            // and, at that value, 16384 valid bytes. The 64-bit product keeps large dimensions
            // from wrapping around and passing the test.
            if (pm.pixelSize == 32 && pm.width && pm.height && Q3MemoryStorage_GetBuffer(pm.image, &buffer, &valid, &size) == kQ3Success &&
                buffer && uint64_t(valid) >= uint64_t(pm.rowBytes) * pm.height && pm.rowBytes >= pm.width * 4) {
                tex.pixels = buffer; // the shader, held by the view state, keeps the storage alive
                tex.width = pm.width;
                tex.height = pm.height;
                tex.rowBytes = pm.rowBytes;
            }
            q3_release(pm.image);
        }
        Q3Object_Dispose(texture);
    }
    // Wrap is preset so that it remains in force if a boundary query fails.
    TQ3ShaderUVBoundary ub = kQ3ShaderUVBoundaryWrap, vb = kQ3ShaderUVBoundaryWrap;
    Q3Shader_GetUBoundary(shader, &ub);
    Q3Shader_GetVBoundary(shader, &vb);
    tex.clampU = ub == kQ3ShaderUVBoundaryClamp;
    tex.clampV = vb == kQ3ShaderUVBoundaryClamp;
    TQ3Matrix3x3 m, id;
    Q3Matrix3x3_SetIdentity(&id);
    // An identity transform is left out, so hasTransform is set just when the UVs really change.
    if (Q3Shader_GetUVTransform(shader, &m) == kQ3Success && std::memcmp(&m, &id, sizeof m) != 0) {
        tex.hasTransform = true;
        tex.transform = m;
    }
    // Elements of an unordered_map keep their address when it grows, so pointers to earlier
    // entries survive this insertion.
    auto &slot = st->textures[shader] = tex;
    return slot.pixels ? &slot : nullptr;
}

// Colour of a surface point (straight RGB) under the pass's lights.
TQ3ColorRGB ir_shade(IrState *st, const TQ3Point3D &p, TQ3Vector3D n, const IrAttr &a, TQ3ColorRGB diffuse) {
    const Q3ViewState &s = q3_view_state(st->view);
    TQ3ObjectType illumination = s.illumination ? Q3IlluminationShader_GetType(s.illumination) : kQ3IlluminationTypeNULL;
    if (st->wireframe || illumination == kQ3IlluminationTypeNULL)
        return diffuse;
    bool phong = illumination == kQ3IlluminationTypePhong;
    TQ3ColorRGB c{st->ambient.r * a.ambient * diffuse.r, st->ambient.g * a.ambient * diffuse.g, st->ambient.b * a.ambient * diffuse.b};
    // In an orthographic view the eye direction is the same for all points and comes from the
    // frustum matrix. If that matrix cannot be inverted, the direction stays zero and the specular
    // term vanishes.
    TQ3Vector3D toEye = st->view->orthographic ? TQ3Vector3D{0, 0, 0} : ir_norm(ir_sub(st->view->eye, p));
    if (st->view->orthographic) {
        TQ3Matrix4x4 w2f_inv;
        // the viewing direction: the world z axis of the frustum, reversed
        if (Q3Matrix4x4_Invert(&st->view->worldToFrustum, &w2f_inv))
            toEye = ir_norm({-w2f_inv.value[2][0], -w2f_inv.value[2][1], -w2f_inv.value[2][2]});
    }
    for (const IrLight &l : st->lights) {
        TQ3Vector3D L;
        float k = 1.0f;
        if (l.type == kQ3LightTypeDirectional) {
            L = l.toLight;
        } else {
            TQ3Vector3D d = ir_sub(l.location, p);
            float dist = std::sqrt(ir_dot(d, d));
            // A light exactly at the surface point has no direction; using the normal makes it
            // shine straight on, with the attenuation factor left at 1.
            L = dist > 0 ? TQ3Vector3D{d.x / dist, d.y / dist, d.z / dist} : n;
            if (l.attenuation == kQ3AttenuationTypeInverseDistance && dist > 0)
                k = 1.0f / dist;
            else if (l.attenuation == kQ3AttenuationTypeInverseDistanceSquared && dist > 0)
                k = 1.0f / (dist * dist);
            if (l.type == kQ3LightTypeSpot) {
                float cosA = -ir_dot(L, l.direction);
                // Outside the outer cone the light adds nothing. This test also covers equal
                // angles: when cosHot equals cosOuter, whatever passes it is already in the hot
                // spot, so the division below is never by zero.
                if (cosA < l.cosOuter)
                    continue;
                if (cosA < l.cosHot && l.fallOff != kQ3FallOffTypeNone) {
                    // f runs from 0 at the outer cone to 1 at the hot cone. With cosOuter 0.5,
                    // cosHot 1 and cosA 0.75 it is 0.5, which exponential fall-off turns into 0.25
                    // and cosine fall-off leaves at 0.5.
                    float f = (cosA - l.cosOuter) / (l.cosHot - l.cosOuter);
                    if (l.fallOff == kQ3FallOffTypeExponential)
                        f = f * f;
                    else if (l.fallOff == kQ3FallOffTypeCosine)
                        f = 0.5f - 0.5f * std::cos(f * 3.14159265f);
                    k *= f;
                }
            }
        }
        // Lights behind the surface are skipped entirely, so they leave no specular highlight
        // either.
        float nl = ir_dot(n, L);
        if (nl <= 0)
            continue;
        c.r += l.color.r * diffuse.r * nl * k;
        c.g += l.color.g * diffuse.g * nl * k;
        c.b += l.color.b * diffuse.b * nl * k;
        if (phong) {
            // Mirrors L about the normal: r = 2(n·L)n - L. With n = (0, 0, 1) and L = (0.6, 0,
            // 0.8), r is (-0.6, 0, 0.8), and the highlight peaks where the eye lies along r.
            TQ3Vector3D r{2 * nl * n.x - L.x, 2 * nl * n.y - L.y, 2 * nl * n.z - L.z};
            float rv = ir_dot(r, toEye);
            if (rv > 0) {
                float sp = std::pow(rv, a.specularControl) * k;
                c.r += l.color.r * a.specular.r * sp;
                c.g += l.color.g * a.specular.g * sp;
                c.b += l.color.b * a.specular.b * sp;
            }
        }
    }
    return c;
}

// Performs the perspective division and keeps 1/w for the rasteriser. Callers must make sure that
// w is positive.
RsVertex ir_rs(const TQ3RationalPoint4D &h, TQ3ColorRGB c, float alpha, TQ3Param2D uv) {
    float iw = 1.0f / h.w;
    return {h.x * iw, h.y * iw, h.z * iw, iw, c.r, c.g, c.b, alpha, uv.u, uv.v};
}

struct IrClipVertex {
    TQ3RationalPoint4D h;
    TQ3ColorRGB c;
    float alpha;
    TQ3Param2D uv;
};

// Interpolates homogeneous position, colour, alpha and UV by the same t, which is correct because
// this runs before the division by w.
IrClipVertex ir_lerp(const IrClipVertex &a, const IrClipVertex &b, float t) {
    auto l = [t](float x, float y) { return x + t * (y - x); };
    return {{l(a.h.x, b.h.x), l(a.h.y, b.h.y), l(a.h.z, b.h.z), l(a.h.w, b.h.w)},
            {l(a.c.r, b.c.r), l(a.c.g, b.c.g), l(a.c.b, b.c.b)},
            l(a.alpha, b.alpha),
            {l(a.uv.u, b.uv.u), l(a.uv.v, b.uv.v)}};
}

// Clips a convex polygon against the hither plane (z >= 0); at most n + 1
// vertices come out.
int ir_clip(const IrClipVertex *in, int n, IrClipVertex *out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const IrClipVertex &a = in[i], &b = in[(i + 1) % n];
        bool ina = a.h.z >= 0, inb = b.h.z >= 0;
        if (ina)
            out[m++] = a;
        // The edge crosses the plane where z is 0: with a.z = 3 and b.z = -1, t = 3 / 4 and z = 3
        // + 0.75 * -4 = 0. One end is negative and the other is not, so the divisor cannot be 0.
        if (ina != inb)
            out[m++] = ir_lerp(a, b, a.h.z / (a.h.z - b.h.z));
    }
    return m;
}

// Line counterpart of ir_clip. At most one end is moved, and t is measured from the hidden end:
// with z values -1 and 3 it is -1 / -4 = 0.25.
void ir_segment(IrState *st, IrClipVertex a, IrClipVertex b) {
    if (a.h.z < 0 && b.h.z < 0)
        return;
    if (a.h.z < 0)
        a = ir_lerp(a, b, a.h.z / (a.h.z - b.h.z));
    else if (b.h.z < 0)
        b = ir_lerp(b, a, b.h.z / (b.h.z - a.h.z));
    // The plane test alone does not guarantee a positive w, which ir_rs needs for its division.
    if (a.h.w <= 0 || b.h.w <= 0)
        return;
    rs_line(st->target, ir_rs(a.h, a.c, a.alpha, a.uv), ir_rs(b.h, b.c, b.alpha, b.uv));
}

float ir_alpha(const IrAttr &a) { return (a.transparency.r + a.transparency.g + a.transparency.b) / 3.0f; }

// Decides facing, lights the corners or the face, then draws it as edges, points or a fill.
// Lighting comes before clipping, so vertices created by the clip receive interpolated colours
// rather than being lit themselves.
void ir_triangle(IrState *st, const IrVertex &a, const IrVertex &b, const IrVertex &c) {
    const Q3ViewState &s = q3_view_state(st->view);
    // Counter-clockwise winding gives the front: (0,0,0), (1,0,0), (0,1,0) yields (0,0,1), which
    // faces an eye at positive z. Clockwise orientation negates it.
    TQ3Vector3D face = ir_norm(ir_cross(ir_sub(b.world, a.world), ir_sub(c.world, a.world)));
    if (s.orientation == kQ3OrientationStyleClockwise)
        face = {-face.x, -face.y, -face.z};
    TQ3Point3D centre{(a.world.x + b.world.x + c.world.x) / 3, (a.world.y + b.world.y + c.world.y) / 3, (a.world.z + b.world.z + c.world.z) / 3};
    // Just the sign of the dot product matters below, so this vector is not normalised.
    TQ3Vector3D toEye = ir_sub(st->view->eye, centre);
    if (st->view->orthographic) {
        TQ3Matrix4x4 inv;
        if (Q3Matrix4x4_Invert(&st->view->worldToFrustum, &inv))
            toEye = {-inv.value[2][0], -inv.value[2][1], -inv.value[2][2]};
    }
    // A triangle without area has a zero normal, counts as a back face here and disappears with
    // the remove style.
    bool front = ir_dot(face, toEye) > 0;
    if (!front && s.backfacing == kQ3BackfacingStyleRemove)
        return;
    // Applied to vertex normals as well as the face normal, so both sides of a surface are lit as
    // if seen from the front.
    float flip = front ? 1.0f : -1.0f;
    const RsTexture *tex = ir_texture(st, a.attr.shader);
    const IrVertex *vs[3] = {&a, &b, &c};
    IrClipVertex cv[3];
    bool flat = s.interpolation == kQ3InterpolationStyleNone;
    TQ3ColorRGB flatColour{};
    if (flat) {
        // Flat shading takes its attributes from the first vertex, so the order of the corners
        // decides the colour of the face.
        IrAttr fa = a.attr;
        TQ3ColorRGB d = tex ? TQ3ColorRGB{1, 1, 1} : fa.diffuse;
        flatColour = ir_shade(st, centre, {face.x * flip, face.y * flip, face.z * flip}, fa, d);
    }
    for (int i = 0; i < 3; ++i) {
        const IrAttr &at = vs[i]->attr;
        TQ3Vector3D n = at.hasNormal ? at.normal : face;
        n = {n.x * flip, n.y * flip, n.z * flip};
        // With a texture, white replaces the diffuse colour, so the vertex colour carries the
        // light and the surface colour is left to the texel.
        TQ3ColorRGB d = tex ? TQ3ColorRGB{1, 1, 1} : at.diffuse;
        cv[i] = {vs[i]->window, flat ? flatColour : ir_shade(st, vs[i]->world, n, at, d), ir_alpha(at), at.uv};
    }
    bool edges = st->wireframe || s.fill == kQ3FillStyleEdges;
    if (edges) {
        // Each edge is clipped by itself, so the plane's cut through the triangle does not show up
        // as an extra line.
        for (int i = 0; i < 3; ++i)
            ir_segment(st, cv[i], cv[(i + 1) % 3]);
        return;
    }
    if (s.fill == kQ3FillStylePoints) {
        for (const IrClipVertex &v : cv)
            if (v.h.z >= 0 && v.h.w > 0) {
                RsVertex r = ir_rs(v.h, v.c, v.alpha, v.uv);
                rs_pixel(st->target, rs_cell(r.x), rs_cell(r.y), r.z, r.invW, r.r, r.g, r.b, r.a);
            }
        return;
    }
    // One plane can add one vertex to a triangle, hence room for four. One corner in front of the
    // plane gives 3 vertices, two give 4, and none gives 0.
    IrClipVertex clipped[4];
    int n = ir_clip(cv, 3, clipped);
    if (n < 3)
        return;
    RsVertex r[4];
    for (int i = 0; i < n; ++i) {
        // If one vertex has no positive w, the whole triangle is dropped, because it cannot be
        // projected.
        if (clipped[i].h.w <= 0)
            return;
        r[i] = ir_rs(clipped[i].h, clipped[i].c, clipped[i].alpha, clipped[i].uv);
    }
    // The clipped polygon is convex, so a fan from vertex 0 covers it: four vertices give 0 1 2
    // and 0 2 3.
    for (int i = 1; i + 1 < n; ++i)
        rs_triangle(st->target, r[0], r[i], r[i + 1], flat, tex);
}

IrAttr ir_with(const IrAttr &base, TQ3AttributeSet set) {
    IrAttr a = base;
    ir_overlay(a, set);
    return a;
}

// --- methods ---------------------------------------------------------------

template <bool Wire> TQ3Status ir_new(TQ3Object, void *priv, const void *) {
    auto *st = new IrState();
    st->wireframe = Wire;
    *static_cast<IrState **>(priv) = st;
    return kQ3Success;
}

void ir_delete(TQ3Object, void *priv) {
    delete ir_state(priv);
    *static_cast<IrState **>(priv) = nullptr;
}

// Opens the region's image buffer for drawing and describes it in target. If a step fails before
// started is set, the geometry methods and ir_end_pass treat the frame as having nothing open.
TQ3Status ir_start_frame(TQ3ViewObject, void *priv, TQ3DrawContextObject dc) {
    IrState *st = ir_state(priv);
    TQ3DrawContextData data;
    if (Q3DrawContext_GetData(dc, &data) != kQ3Success || Q3XDrawContext_GetDrawRegion(dc, &st->region) != kQ3Success)
        return kQ3Failure;
    TQ3XDrawRegionDescriptor *desc = nullptr;
    void *image = nullptr;
    // The region is asked to clear the image just when the context clears with a colour; otherwise
    // the existing pixels stay.
    TQ3XDrawRegionServices services = data.clearImageMethod == kQ3ClearMethodWithColor ? kQ3XDrawRegionServicesClearFlag : kQ3XDrawRegionServicesNoneFlag;
    if (Q3XDrawRegion_StartAccessToImageBuffer(st->region, services, &desc, &image) != kQ3Success)
        return kQ3Failure;
    st->started = true;
    float sx = 0, sy = 0, ox = 0, oy = 0;
    Q3XDrawRegion_GetWindowScaleX(st->region, &sx);
    Q3XDrawRegion_GetWindowScaleY(st->region, &sy);
    Q3XDrawRegion_GetDeviceOffsetX(st->region, &ox);
    Q3XDrawRegion_GetDeviceOffsetY(st->region, &oy);
    st->target.image = static_cast<uint8_t *>(image);
    st->target.rowBytes = desc->rowBytes;
    st->target.pixelType = desc->pixelType;
    st->target.offsetX = int(ox);
    st->target.offsetY = int(oy);
    // never beyond the image
    st->target.width = std::min(int(sx), int(desc->width) - st->target.offsetX);
    st->target.height = std::min(int(sy), int(desc->height) - st->target.offsetY);
    // Comes last, because the target's dimensions have to be final before it is reset.
    rs_reset(st->target);
    return kQ3Success;
}

// Rebuilds the light list from the group, which may be null, leaving the scene without light.
// Lights that are switched off are skipped, and positions and directions are used as they stand,
// without the local matrix.
TQ3Status ir_start_pass(TQ3ViewObject, void *priv, TQ3CameraObject, TQ3GroupObject lightGroup) {
    IrState *st = ir_state(priv);
    st->lights.clear();
    st->textures.clear();
    st->ambient = {0, 0, 0};
    TQ3GroupPosition pos = nullptr;
    if (lightGroup)
        Q3Group_GetFirstPosition(lightGroup, &pos);
    for (; pos; Q3Group_GetNextPosition(lightGroup, &pos)) {
        TQ3Object light = nullptr;
        if (Q3Group_GetPositionObject(lightGroup, pos, &light) != kQ3Success || !light)
            continue;
        TQ3LightData ld{};
        if (Q3Object_IsType(light, kQ3ShapeTypeLight) && Q3Light_GetData(light, &ld) == kQ3Success && ld.isOn) {
            IrLight l{};
            l.type = Q3Light_GetType(light);
            l.color = {ld.color.r * ld.brightness, ld.color.g * ld.brightness, ld.color.b * ld.brightness};
            if (l.type == kQ3LightTypeAmbient) {
                // Ambient lights are summed into one colour and do not enter the list, so ir_shade
                // handles them once instead of per light.
                st->ambient.r += l.color.r;
                st->ambient.g += l.color.g;
                st->ambient.b += l.color.b;
            } else if (l.type == kQ3LightTypeDirectional) {
                TQ3DirectionalLightData d;
                Q3DirectionalLight_GetData(light, &d);
                // Stored negated, pointing from the surface towards the light, as the dot product
                // in ir_shade expects.
                l.toLight = ir_norm({-d.direction.x, -d.direction.y, -d.direction.z});
                st->lights.push_back(l);
            } else if (l.type == kQ3LightTypePoint) {
                TQ3PointLightData d;
                Q3PointLight_GetData(light, &d);
                l.location = d.location;
                l.attenuation = d.attenuation;
                st->lights.push_back(l);
            } else if (l.type == kQ3LightTypeSpot) {
                TQ3SpotLightData d;
                Q3SpotLight_GetData(light, &d);
                l.location = d.location;
                l.attenuation = d.attenuation;
                l.direction = ir_norm(d.direction);
                // A hot angle wider than the outer angle would turn the fall-off range around, so
                // it is cut back to the outer one.
                float outer = d.outerAngle, hot = std::min(d.hotAngle, d.outerAngle);
                l.cosOuter = std::cos(outer);
                l.cosHot = std::cos(hot);
                l.fallOff = d.fallOff;
                st->lights.push_back(l);
            }
        }
        // Gives back the reference obtained from the group, also for lights that were skipped.
        Q3Object_Dispose(light);
    }
    return kQ3Success;
}

// Closes the region if it is open. Clearing started makes a second call, such as a cancel after
// the end, harmless to the region, and stops later geometry from drawing.
TQ3ViewStatus ir_end_pass(TQ3ViewObject, void *priv) {
    IrState *st = ir_state(priv);
    if (st->started) {
        Q3XDrawRegion_End(st->region);
        st->started = false;
    }
    // The cached entries point into pixmap storage they do not own, so they must not outlive the
    // pass.
    st->textures.clear();
    return kQ3ViewStatusDone;
}

void ir_cancel(TQ3ViewObject, void *priv) { ir_end_pass(nullptr, priv); }

TQ3Status ir_triangle_method(TQ3ViewObject view, void *priv, TQ3GeometryObject, const void *data) {
    IrState *st = ir_state(priv);
    auto *d = static_cast<const TQ3TriangleData *>(data);
    // Geometry arriving while the region is closed, or without data, is ignored and reported as a
    // success; the other geometry methods do the same.
    if (!st->started || !d)
        return kQ3Success;
    ir_begin(st, view, d->triangleAttributeSet);
    IrVertex v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = ir_vertex(st, d->vertices[i].point, ir_with(st->base, d->vertices[i].attributeSet));
    ir_triangle(st, v[0], v[1], v[2]);
    return kQ3Success;
}

// Overlays element i of trimesh attribute arrays.
void ir_trimesh_overlay(IrAttr &a, const TQ3TriMeshAttributeData *types, TQ3Uns32 n, TQ3Uns32 i) {
    for (TQ3Uns32 t = 0; t < n; ++t) {
        const TQ3TriMeshAttributeData &at = types[t];
        if (!at.data || (at.attributeUseArray && !at.attributeUseArray[i]))
            continue;
        const char *base = static_cast<const char *>(at.data);
        switch (at.attributeType) {
        case kQ3AttributeTypeDiffuseColor: std::memcpy(&a.diffuse, base + i * sizeof(TQ3ColorRGB), sizeof(TQ3ColorRGB)); break;
        case kQ3AttributeTypeSpecularColor: std::memcpy(&a.specular, base + i * sizeof(TQ3ColorRGB), sizeof(TQ3ColorRGB)); break;
        case kQ3AttributeTypeTransparencyColor: std::memcpy(&a.transparency, base + i * sizeof(TQ3ColorRGB), sizeof(TQ3ColorRGB)); break;
        case kQ3AttributeTypeSpecularControl: std::memcpy(&a.specularControl, base + i * sizeof(float), sizeof(float)); break;
        case kQ3AttributeTypeAmbientCoefficient: std::memcpy(&a.ambient, base + i * sizeof(float), sizeof(float)); break;
        case kQ3AttributeTypeNormal:
            std::memcpy(&a.normal, base + i * sizeof(TQ3Vector3D), sizeof(TQ3Vector3D));
            a.hasNormal = true;
            break;
        case kQ3AttributeTypeSurfaceUV:
            std::memcpy(&a.uv, base + i * sizeof(TQ3Param2D), sizeof(TQ3Param2D));
            a.hasUV = true;
            break;
        default: break;
        }
    }
}

TQ3Status ir_trimesh_method(TQ3ViewObject view, void *priv, TQ3GeometryObject, const void *data) {
    IrState *st = ir_state(priv);
    auto *d = static_cast<const TQ3TriMeshData *>(data);
    if (!st->started || !d)
        return kQ3Success;
    ir_begin(st, view, d->triMeshAttributeSet);
    std::vector<IrVertex> &pts = st->scratch;
    pts.resize(d->numPoints);
    // Each point is transformed once, however many triangles share it.
    for (TQ3Uns32 i = 0; i < d->numPoints; ++i) {
        IrAttr a = st->base;
        ir_trimesh_overlay(a, d->vertexAttributeTypes, d->numVertexAttributeTypes, i);
        pts[i] = ir_vertex(st, d->points[i], a);
    }
    for (TQ3Uns32 t = 0; t < d->numTriangles; ++t) {
        const TQ3Uns32 *idx = d->triangles[t].pointIndices;
        // Triangles with an index beyond the points are skipped, while the rest of the mesh is
        // still drawn.
        if (idx[0] >= d->numPoints || idx[1] >= d->numPoints || idx[2] >= d->numPoints)
            continue;
        if (d->numTriangleAttributeTypes == 0) {
            ir_triangle(st, pts[idx[0]], pts[idx[1]], pts[idx[2]]);
            continue;
        }
        // triangle attributes sit between the mesh's and the vertices'
        IrVertex v[3];
        // The shared points were resolved without triangle attributes, so each corner is resolved
        // again as base, triangle, then vertex. World and window positions are reused.
        for (int k = 0; k < 3; ++k) {
            v[k] = pts[idx[k]];
            IrAttr a = st->base;
            ir_trimesh_overlay(a, d->triangleAttributeTypes, d->numTriangleAttributeTypes, t);
            // A triangle's normal is not used for lighting. Without a vertex normal, ir_triangle
            // takes the face normal from the winding.
            a.hasNormal = false;
            ir_trimesh_overlay(a, d->vertexAttributeTypes, d->numVertexAttributeTypes, idx[k]);
            v[k].attr = a;
            if (a.hasNormal) {
                TQ3Vector3D n;
                Q3Vector3D_Transform(&a.normal, &st->normalMatrix, &n);
                v[k].attr.normal = ir_norm(n);
            }
        }
        ir_triangle(st, v[0], v[1], v[2]);
    }
    return kQ3Success;
}

// Lines are not lit: they take the diffuse colour directly. Each vertex is transformed once and
// kept as the start of the next segment.
void ir_polyline(IrState *st, const TQ3Vertex3D *verts, TQ3Uns32 n) {
    IrClipVertex prev{};
    for (TQ3Uns32 i = 0; i < n; ++i) {
        IrVertex v = ir_vertex(st, verts[i].point, ir_with(st->base, verts[i].attributeSet));
        IrClipVertex cur{v.window, v.attr.diffuse, ir_alpha(v.attr), v.attr.uv};
        if (i > 0)
            ir_segment(st, prev, cur);
        prev = cur;
    }
}

TQ3Status ir_line_method(TQ3ViewObject view, void *priv, TQ3GeometryObject, const void *data) {
    IrState *st = ir_state(priv);
    auto *d = static_cast<const TQ3LineData *>(data);
    if (!st->started || !d)
        return kQ3Success;
    ir_begin(st, view, d->lineAttributeSet);
    ir_polyline(st, d->vertices, 2);
    return kQ3Success;
}

TQ3Status ir_polyline_method(TQ3ViewObject view, void *priv, TQ3GeometryObject, const void *data) {
    IrState *st = ir_state(priv);
    auto *d = static_cast<const TQ3PolyLineData *>(data);
    if (!st->started || !d)
        return kQ3Success;
    ir_begin(st, view, d->polyLineAttributeSet);
    if (!d->segmentAttributeSet) {
        ir_polyline(st, d->vertices, d->numVertices);
        return kQ3Success;
    }
    // The geometry's base is saved so that each segment starts from it; otherwise one segment's
    // values would carry over into the next. Four vertices use segment sets 0 to 2, and vertex
    // sets still win over them.
    IrAttr base = st->base;
    for (TQ3Uns32 i = 0; i + 1 < d->numVertices; ++i) {
        st->base = ir_with(base, d->segmentAttributeSet[i]);
        ir_polyline(st, d->vertices + i, 2);
    }
    return kQ3Success;
}

TQ3Status ir_point_method(TQ3ViewObject view, void *priv, TQ3GeometryObject, const void *data) {
    IrState *st = ir_state(priv);
    auto *d = static_cast<const TQ3PointData *>(data);
    if (!st->started || !d)
        return kQ3Success;
    ir_begin(st, view, d->pointAttributeSet);
    IrVertex v = ir_vertex(st, d->point, st->base);
    // Applies the visibility test that clipping does for larger shapes, before ir_rs divides by w.
    if (v.window.w > 0 && v.window.z >= 0) {
        RsVertex r = ir_rs(v.window, v.attr.diffuse, ir_alpha(v.attr), v.attr.uv);
        rs_pixel(st->target, rs_cell(r.x), rs_cell(r.y), r.z, r.invW, r.r, r.g, r.b, r.a);
    }
    return kQ3Success;
}

TQ3Status ir_marker_method(TQ3ViewObject view, void *priv, TQ3GeometryObject, const void *data) {
    IrState *st = ir_state(priv);
    auto *d = static_cast<const TQ3MarkerData *>(data);
    if (!st->started || !d)
        return kQ3Success;
    ir_begin(st, view, d->markerAttributeSet);
    IrVertex v = ir_vertex(st, d->location, st->base);
    if (v.window.w <= 0 || v.window.z < 0 || !d->bitmap.image)
        return kQ3Success;
    RsVertex r = ir_rs(v.window, v.attr.diffuse, ir_alpha(v.attr), v.attr.uv);
    int x0 = rs_cell(r.x), y0 = rs_cell(r.y);
    // Gives up on origins more than 1048576 pixels out before the offsets and bitmap positions are
    // added to them.
    if (x0 < -(1 << 20) || y0 < -(1 << 20) || x0 > (1 << 20) || y0 > (1 << 20))
        return kQ3Success;
    x0 += d->xOffset;
    y0 += d->yOffset;
    for (TQ3Uns32 y = 0; y < d->bitmap.height; ++y)
        for (TQ3Uns32 x = 0; x < d->bitmap.width; ++x) {
            // Eight pixels share a byte. For x = 10 this is byte 1 of the row and position 2 in
            // it, which is a shift by 5 in big-endian bit order and by 2 otherwise.
            TQ3Uns8 byte = d->bitmap.image[y * d->bitmap.rowBytes + x / 8];
            bool on = d->bitmap.bitOrder == kQ3EndianBig ? (byte >> (7 - x % 8)) & 1 : (byte >> (x % 8)) & 1;
            if (on)
                rs_pixel(st->target, x0 + int(x), y0 + int(y), 0.0f, INFINITY, r.r, r.g, r.b, r.a); // in front of all
        }
    return kQ3Success;
}

// Types without an entry yield null, which makes rd_submit_geometry decompose them into the
// triangles, polylines and points handled here.
TQ3XFunctionPointer ir_geometry(TQ3Int32 type) {
    switch (type) {
    case kQ3GeometryTypeTriangle: return reinterpret_cast<TQ3XFunctionPointer>(ir_triangle_method);
    case kQ3GeometryTypeTriMesh: return reinterpret_cast<TQ3XFunctionPointer>(ir_trimesh_method);
    case kQ3GeometryTypeLine: return reinterpret_cast<TQ3XFunctionPointer>(ir_line_method);
    case kQ3GeometryTypePolyLine: return reinterpret_cast<TQ3XFunctionPointer>(ir_polyline_method);
    case kQ3GeometryTypePoint: return reinterpret_cast<TQ3XFunctionPointer>(ir_point_method);
    case kQ3GeometryTypeMarker: return reinterpret_cast<TQ3XFunctionPointer>(ir_marker_method);
    default: return nullptr;
    }
}

// With a null buffer it reports the size needed, including the terminator: 12 for "Interactive". A
// shorter buffer gets a cut but terminated name, so size 5 yields "Inte" and a length of 5; size 0
// writes no characters.
template <bool Wire> TQ3Status ir_nickname(unsigned char *buffer, TQ3Uns32 size, TQ3Uns32 *length) {
    const char *name = Wire ? "WireFrame" : "Interactive";
    TQ3Uns32 n = TQ3Uns32(std::strlen(name) + 1);
    if (!length)
        return kQ3Failure;
    if (!buffer) {
        *length = n;
        return kQ3Success;
    }
    n = std::min(n, size);
    if (n) {
        std::memcpy(buffer, name, n);
        buffer[n - 1] = '\0';
    }
    *length = n;
    return kQ3Success;
}

// Has no work to do: the metahandler returns its address for the interactive variant and null for
// wireframe, so its presence is the answer.
void ir_is_interactive() {}

} // namespace

// Both variants share these methods. They differ in the flag ir_new stores, the nickname and the
// interactive marker.
TQ3XFunctionPointer ir_metahandler(TQ3XMethodType type, bool wireframe) {
    switch (type) {
    case kQ3XMethodTypeObjectNew: return wireframe ? reinterpret_cast<TQ3XFunctionPointer>(ir_new<true>) : reinterpret_cast<TQ3XFunctionPointer>(ir_new<false>);
    case kQ3XMethodTypeObjectDelete: return reinterpret_cast<TQ3XFunctionPointer>(ir_delete);
    case kQ3XMethodTypeRendererStartFrame: return reinterpret_cast<TQ3XFunctionPointer>(ir_start_frame);
    case kQ3XMethodTypeRendererStartPass: return reinterpret_cast<TQ3XFunctionPointer>(ir_start_pass);
    case kQ3XMethodTypeRendererEndPass: return reinterpret_cast<TQ3XFunctionPointer>(ir_end_pass);
    case kQ3XMethodTypeRendererCancel: return reinterpret_cast<TQ3XFunctionPointer>(ir_cancel);
    case kQ3XMethodTypeRendererSubmitGeometryMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(ir_geometry);
    case kQ3XMethodTypeRendererGetNickNameString:
        return wireframe ? reinterpret_cast<TQ3XFunctionPointer>(ir_nickname<true>) : reinterpret_cast<TQ3XFunctionPointer>(ir_nickname<false>);
    case kQ3XMethodTypeRendererIsInteractive: return wireframe ? nullptr : reinterpret_cast<TQ3XFunctionPointer>(ir_is_interactive);
    default: return nullptr;
    }
}

TQ3XFunctionPointer q3_interactive_metahandler(TQ3XMethodType type) { return ir_metahandler(type, false); }
