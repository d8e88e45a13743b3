// Internal: how geometry objects keep their data.
//
// Each kind (except the mesh) stores its public data record, deep-copied:
// arrays malloc'd, one reference held for every attribute set named. One
// copy function per kind serves New/SetData (copy in) and GetData (copy
// out, new references), and one empty function serves EmptyData and the
// object's destruction. A copy that meets bad data releases what it made
// and fails, so New answers null and SetData leaves the object unchanged.
#ifndef QD3D_SRC_Q3_GEOMETRY_RECORD_H
#define QD3D_SRC_Q3_GEOMETRY_RECORD_H

#include "q3_core.h"

bool gm_set_in(TQ3AttributeSet &dst, TQ3AttributeSet src);
bool gm_vertex_in(TQ3Vertex3D &dst, const TQ3Vertex3D &src);
void gm_vertex_out(TQ3Vertex3D &vertex);
// Arrays: null source with n > 0 fails; *ok cleared on failure.
TQ3Vertex3D *gm_vertices_in(const TQ3Vertex3D *src, uint32_t n, bool *ok);
void gm_vertices_out(TQ3Vertex3D *&vertices, uint32_t n);
// An optional array of sets: a null source gives null.
TQ3AttributeSet *gm_sets_in(const TQ3AttributeSet *src, uint32_t n, bool *ok);
void gm_sets_out(TQ3AttributeSet *&sets, uint32_t n);
void *gm_bytes_in(const void *src, size_t n, bool *ok);

// Per data record: its type, copy and empty functions and the member that
// holds the geometry's own attribute set.
template <class D> struct Q3GeomTraits;

template <class D> struct Q3GeomRec : Q3Geometry {
    D data{};
    ~Q3GeomRec() override { Q3GeomTraits<D>::empty(data); }
    TQ3AttributeSet *attribute_slot() override { return &(data.*Q3GeomTraits<D>::slot); }
};

template <class D> TQ3GeometryObject gm_new(const D *data) {
    if (!data) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    D copy{};
    if (!Q3GeomTraits<D>::copy(*data, copy)) {
        q3_post(kQ3ErrorInvalidData);
        return nullptr;
    }
    auto *geometry = q3_make<Q3GeomRec<D>>(Q3GeomTraits<D>::type);
    if (!geometry) {
        Q3GeomTraits<D>::empty(copy);
        return nullptr;
    }
    geometry->data = copy;
    return geometry;
}

template <class D> Q3GeomRec<D> *gm_rec(TQ3GeometryObject geometry) {
    return q3_as<Q3GeomRec<D>>(geometry, Q3GeomTraits<D>::type);
}

template <class D> TQ3Status gm_get(TQ3GeometryObject geometry, D *data) {
    auto *rec = gm_rec<D>(geometry);
    if (!rec || !data) {
        if (rec)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    D copy{};
    if (!Q3GeomTraits<D>::copy(rec->data, copy))
        return kQ3Failure;
    *data = copy;
    return kQ3Success;
}

template <class D> TQ3Status gm_set(TQ3GeometryObject geometry, const D *data) {
    auto *rec = gm_rec<D>(geometry);
    if (!rec || !data) {
        if (rec)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    D copy{};
    if (!Q3GeomTraits<D>::copy(*data, copy)) {
        q3_post(kQ3ErrorInvalidData);
        return kQ3Failure;
    }
    Q3GeomTraits<D>::empty(rec->data);
    rec->data = copy;
    return kQ3Success;
}

template <class D> TQ3Status gm_empty(D *data) {
    if (!data) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    Q3GeomTraits<D>::empty(*data);
    return kQ3Success;
}

// The C entries of one kind: New, GetData, SetData, EmptyData.
#define Q3_GEOMETRY_ENTRIES(Prefix, D)                                                        \
    TQ3GeometryObject Prefix##_New(const D *data) { return gm_new<D>(data); }                 \
    TQ3Status Prefix##_GetData(TQ3GeometryObject g, D *data) { return gm_get<D>(g, data); }    \
    TQ3Status Prefix##_SetData(TQ3GeometryObject g, const D *data) { return gm_set<D>(g, data); } \
    TQ3Status Prefix##_EmptyData(D *data) { return gm_empty<D>(data); }

#endif
