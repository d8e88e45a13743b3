// Geometry in common: the attribute-set slot of every kind and the copy
// helpers the kinds share.
#include "q3_geometry_record.h"

#include <cstdlib>
#include <cstring>

bool gm_set_in(TQ3AttributeSet &dst, TQ3AttributeSet src) {
    dst = nullptr;
    if (!q3_valid_set_or_null(src))
        return false;
    dst = q3_ref(src);
    return true;
}

bool gm_vertex_in(TQ3Vertex3D &dst, const TQ3Vertex3D &src) {
    dst.point = src.point;
    return gm_set_in(dst.attributeSet, src.attributeSet);
}

void gm_vertex_out(TQ3Vertex3D &vertex) { q3_release(vertex.attributeSet); }

TQ3Vertex3D *gm_vertices_in(const TQ3Vertex3D *src, uint32_t n, bool *ok) {
    if (n == 0)
        return nullptr;
    if (!src) {
        *ok = false;
        return nullptr;
    }
    auto *out = static_cast<TQ3Vertex3D *>(std::calloc(n, sizeof(TQ3Vertex3D)));
    if (!out) {
        *ok = false;
        return nullptr;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (!gm_vertex_in(out[i], src[i])) {
            gm_vertices_out(out, i);
            *ok = false;
            return nullptr;
        }
    return out;
}

void gm_vertices_out(TQ3Vertex3D *&vertices, uint32_t n) {
    if (vertices)
        for (uint32_t i = 0; i < n; ++i)
            gm_vertex_out(vertices[i]);
    std::free(vertices);
    vertices = nullptr;
}

TQ3AttributeSet *gm_sets_in(const TQ3AttributeSet *src, uint32_t n, bool *ok) {
    if (!src || n == 0)
        return nullptr;
    auto *out = static_cast<TQ3AttributeSet *>(std::calloc(n, sizeof(TQ3AttributeSet)));
    if (!out) {
        *ok = false;
        return nullptr;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (!gm_set_in(out[i], src[i])) {
            gm_sets_out(out, i);
            *ok = false;
            return nullptr;
        }
    return out;
}

void gm_sets_out(TQ3AttributeSet *&sets, uint32_t n) {
    if (sets)
        for (uint32_t i = 0; i < n; ++i)
            q3_release(sets[i]);
    std::free(sets);
    sets = nullptr;
}

void *gm_bytes_in(const void *src, size_t n, bool *ok) {
    if (n == 0)
        return nullptr;
    if (!src) {
        *ok = false;
        return nullptr;
    }
    void *out = std::malloc(n);
    if (!out) {
        *ok = false;
        return nullptr;
    }
    std::memcpy(out, src, n);
    return out;
}

extern "C" {

TQ3ObjectType Q3Geometry_GetType(TQ3GeometryObject geometry) {
    return q3_check(geometry, kQ3ShapeTypeGeometry) ? geometry->cls->type : kQ3ObjectTypeInvalid;
}

TQ3Status Q3Geometry_GetAttributeSet(TQ3GeometryObject geometry, TQ3AttributeSet *attributeSet) {
    auto *g = q3_as<Q3Geometry>(geometry, kQ3ShapeTypeGeometry);
    if (!g || !attributeSet) {
        if (g)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    *attributeSet = q3_ref(*g->attribute_slot());
    return kQ3Success;
}

TQ3Status Q3Geometry_SetAttributeSet(TQ3GeometryObject geometry, TQ3AttributeSet attributeSet) {
    auto *g = q3_as<Q3Geometry>(geometry, kQ3ShapeTypeGeometry);
    if (!g || !q3_valid_set_or_null(attributeSet))
        return kQ3Failure;
    q3_assign(*g->attribute_slot(), attributeSet);
    return kQ3Success;
}

} // extern "C"
