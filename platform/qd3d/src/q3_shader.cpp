// Shaders (illumination and texture surface shaders, with UV transform
// and boundaries) and pixmap textures over storage.
#include "q3_storage.h"

namespace {

// Holds the state of illumination and texture shaders in one record type and that of pixmap
// textures in another. Setters resolve the object against the class they need and test their
// arguments before they write, so a refused call leaves the old state in place. A texture shader
// refers to a texture, which in turn refers to a storage object holding the pixels; both links are
// counted references, dropped by the destructors.
struct Q3Shader : Q3Shape {
    // All zeros until sh_new writes the identity, so shaders must be created through sh_new.
    TQ3Matrix3x3 uvTransform{};
    TQ3ShaderUVBoundary uBoundary = kQ3ShaderUVBoundaryWrap;
    TQ3ShaderUVBoundary vBoundary = kQ3ShaderUVBoundaryWrap;
    TQ3TextureObject texture = nullptr; // texture shaders
    ~Q3Shader() override { q3_release(texture); }
};

// Describes the pixels but does not hold them; it owns one reference to the storage in
// pixmap.image.
struct Q3PixmapTexture : OpaqueTQ3Object {
    TQ3StoragePixmap pixmap{};
    ~Q3PixmapTexture() override { q3_release(pixmap.image); }
};

// The type passed in sets how narrow the check is: the UV calls ask for a shader of any kind, the
// texture calls for a texture shader.
Q3Shader *sh_get(TQ3ShaderObject shader, TQ3ObjectType type) { return q3_as<Q3Shader>(shader, type); }

TQ3ShaderObject sh_new(TQ3ObjectType type) {
    Q3Shader *s = q3_make<Q3Shader>(type);
    if (s)
        Q3Matrix3x3_SetIdentity(&s->uvTransform);
    return s;
}

bool sh_boundary_ok(TQ3ShaderUVBoundary b) {
    if (b == kQ3ShaderUVBoundaryWrap || b == kQ3ShaderUVBoundaryClamp)
        return true;
    q3_post(kQ3ErrorInvalidParameter);
    return false;
}

// A pixmap whose storage covers its rows.
bool tx_pixmap_ok(const TQ3StoragePixmap *p) {
    if (!p) {
        q3_post(kQ3ErrorNULLParameter);
        return false;
    }
    Q3MemoryStorage *s = q3_storage(p->image);
    // The products are taken in 64 bits so that large sizes cannot wrap. For width 3 at 24 bits a
    // row needs 72 bits, so rowBytes must be at least 9; with rowBytes 12 and height 4 the storage
    // must hold 48 valid bytes, padding of the last row included.
    bool ok = s && p->width > 0 && p->height > 0 &&
              (p->pixelSize == 32 || p->pixelSize == 24 || p->pixelSize == 16 || p->pixelSize == 8) &&
              uint64_t(p->rowBytes) * 8 >= uint64_t(p->width) * p->pixelSize &&
              uint64_t(p->rowBytes) * p->height <= s->validSize;
    // This error stands for a bad layout only; it is not posted when the storage lookup itself
    // failed.
    if (s && !ok)
        q3_post(kQ3ErrorInvalidData);
    return ok;
}

} // namespace

extern "C" {

TQ3ObjectType Q3Shader_GetType(TQ3ShaderObject shader) { return q3_type_below(shader, kQ3ShapeTypeShader); }

TQ3Status Q3Shader_GetUVTransform(TQ3ShaderObject shader, TQ3Matrix3x3 *uvTransform) {
    Q3Shader *s = sh_get(shader, kQ3ShapeTypeShader);
    if (!s || !q3_nonnull(uvTransform))
        return kQ3Failure;
    *uvTransform = s->uvTransform;
    return kQ3Success;
}

TQ3Status Q3Shader_SetUVTransform(TQ3ShaderObject shader, const TQ3Matrix3x3 *uvTransform) {
    Q3Shader *s = sh_get(shader, kQ3ShapeTypeShader);
    if (!s || !q3_nonnull(uvTransform) || !q3_finite(*uvTransform))
        return kQ3Failure;
    s->uvTransform = *uvTransform;
    return kQ3Success;
}

TQ3Status Q3Shader_GetUBoundary(TQ3ShaderObject shader, TQ3ShaderUVBoundary *uBoundary) {
    Q3Shader *s = sh_get(shader, kQ3ShapeTypeShader);
    if (!s || !q3_nonnull(uBoundary))
        return kQ3Failure;
    *uBoundary = s->uBoundary;
    return kQ3Success;
}

TQ3Status Q3Shader_SetUBoundary(TQ3ShaderObject shader, TQ3ShaderUVBoundary uBoundary) {
    Q3Shader *s = sh_get(shader, kQ3ShapeTypeShader);
    if (!s || !sh_boundary_ok(uBoundary))
        return kQ3Failure;
    s->uBoundary = uBoundary;
    return kQ3Success;
}

TQ3Status Q3Shader_GetVBoundary(TQ3ShaderObject shader, TQ3ShaderUVBoundary *vBoundary) {
    Q3Shader *s = sh_get(shader, kQ3ShapeTypeShader);
    if (!s || !q3_nonnull(vBoundary))
        return kQ3Failure;
    *vBoundary = s->vBoundary;
    return kQ3Success;
}

TQ3Status Q3Shader_SetVBoundary(TQ3ShaderObject shader, TQ3ShaderUVBoundary vBoundary) {
    Q3Shader *s = sh_get(shader, kQ3ShapeTypeShader);
    if (!s || !sh_boundary_ok(vBoundary))
        return kQ3Failure;
    s->vBoundary = vBoundary;
    return kQ3Success;
}

TQ3ObjectType Q3IlluminationShader_GetType(TQ3ShaderObject shader) { return q3_type_below(shader, kQ3ShaderTypeIllumination); }
TQ3ShaderObject Q3PhongIllumination_New(void) { return sh_new(kQ3IlluminationTypePhong); }
TQ3ShaderObject Q3LambertIllumination_New(void) { return sh_new(kQ3IlluminationTypeLambert); }
TQ3ShaderObject Q3NULLIllumination_New(void) { return sh_new(kQ3IlluminationTypeNULL); }

TQ3ObjectType Q3SurfaceShader_GetType(TQ3SurfaceShaderObject shader) { return q3_type_below(shader, kQ3ShaderTypeSurface); }

TQ3ShaderObject Q3TextureShader_New(TQ3TextureObject texture) {
    if (!q3_check(texture, kQ3SharedTypeTexture))
        return nullptr;
    // The cast holds because sh_new makes a Q3Shader whatever type it is given.
    Q3Shader *s = static_cast<Q3Shader *>(sh_new(kQ3SurfaceShaderTypeTexture));
    if (s)
        s->texture = q3_ref(texture);
    return s;
}

// The texture comes back with a reference of its own, which the caller must release.
TQ3Status Q3TextureShader_GetTexture(TQ3ShaderObject shader, TQ3TextureObject *texture) {
    Q3Shader *s = sh_get(shader, kQ3SurfaceShaderTypeTexture);
    if (!s || !q3_nonnull(texture))
        return kQ3Failure;
    *texture = q3_ref(s->texture);
    return kQ3Success;
}

TQ3Status Q3TextureShader_SetTexture(TQ3ShaderObject shader, TQ3TextureObject texture) {
    Q3Shader *s = sh_get(shader, kQ3SurfaceShaderTypeTexture);
    if (!s || !q3_check(texture, kQ3SharedTypeTexture))
        return kQ3Failure;
    q3_assign(s->texture, texture);
    return kQ3Success;
}

TQ3ObjectType Q3Texture_GetType(TQ3TextureObject texture) { return q3_type_below(texture, kQ3SharedTypeTexture); }

TQ3Status Q3Texture_GetWidth(TQ3TextureObject texture, TQ3Uns32 *width) {
    // Width and height are kept only in the pixmap record, so the lookup asks for that class
    // rather than for any texture.
    auto *t = q3_as<Q3PixmapTexture>(texture, kQ3TextureTypePixmap);
    if (!t || !q3_nonnull(width))
        return kQ3Failure;
    *width = t->pixmap.width;
    return kQ3Success;
}

TQ3Status Q3Texture_GetHeight(TQ3TextureObject texture, TQ3Uns32 *height) {
    auto *t = q3_as<Q3PixmapTexture>(texture, kQ3TextureTypePixmap);
    if (!t || !q3_nonnull(height))
        return kQ3Failure;
    *height = t->pixmap.height;
    return kQ3Success;
}

TQ3TextureObject Q3PixmapTexture_New(const TQ3StoragePixmap *pixmap) {
    if (!tx_pixmap_ok(pixmap))
        return nullptr;
    auto *t = q3_make<Q3PixmapTexture>(kQ3TextureTypePixmap);
    if (t) {
        t->pixmap = *pixmap;
        // The struct copy brought over a bare image pointer; this makes it a counted reference.
        // The pixels are shared with the caller's storage, not copied.
        t->pixmap.image = q3_ref(pixmap->image);
    }
    return t;
}

TQ3Status Q3PixmapTexture_GetPixmap(TQ3TextureObject texture, TQ3StoragePixmap *pixmap) {
    auto *t = q3_as<Q3PixmapTexture>(texture, kQ3TextureTypePixmap);
    if (!t || !q3_nonnull(pixmap))
        return kQ3Failure;
    *pixmap = t->pixmap;
    // The caller gets its own reference to the image and must release it.
    pixmap->image = q3_ref(t->pixmap.image);
    return kQ3Success;
}

TQ3Status Q3PixmapTexture_SetPixmap(TQ3TextureObject texture, const TQ3StoragePixmap *pixmap) {
    auto *t = q3_as<Q3PixmapTexture>(texture, kQ3TextureTypePixmap);
    if (!t || !tx_pixmap_ok(pixmap))
        return kQ3Failure;
    // The new reference is taken before the old one is released, so setting a pixmap over the same
    // storage cannot drop its count to zero: it goes 1, 2, 1 instead of 1, 0.
    TQ3StorageObject old = t->pixmap.image;
    t->pixmap = *pixmap;
    t->pixmap.image = q3_ref(pixmap->image);
    q3_release(old);
    return kQ3Success;
}

} // extern "C"
