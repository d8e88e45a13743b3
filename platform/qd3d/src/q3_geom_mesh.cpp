// Mesh geometry: vertices, faces made of contours (the first the outline,
// the others holes), and attribute sets on the mesh, each vertex, each face
// and each corner (a vertex as part of one face).
//
// Vertices and faces are kept in creation order; a vertex's index is its
// place in that order. Handles are pointers to the parts themselves, each
// carrying its owner so a handle from another mesh is refused.
#include "q3_geometry_record.h"

#include <map>
#include <memory>

// Builds and edits a mesh in memory and walks its parts. The mesh owns its vertices and faces, a
// face owns its contours, and contours point at vertices without owning them; because each part is
// a separate heap object, its address serves as the caller's handle and survives growth of the
// vectors. Vertices must be created first, then faces from them, and a face can then be turned
// into a hole of another. Most edits first check that the handle's owner is the mesh passed in.
// Walking uses a First call that fills an iterator and Next calls that advance its index.
struct OpaqueTQ3MeshFace;
// The index is fixed at creation, which holds because no function here removes or reorders
// vertices; code that did so would have to renumber them. The struct does not release its set
// itself: the mesh destructor does.
struct OpaqueTQ3MeshVertex {
    TQ3Point3D point{};
    TQ3AttributeSet set = nullptr;
    uint32_t index = 0;
    TQ3Object owner = nullptr;
};

// The vertices are borrowed from the mesh, and one vertex may appear in many contours. The face
// pointer must be updated whenever a contour moves to another face.
struct OpaqueTQ3MeshContour {
    std::vector<OpaqueTQ3MeshVertex *> vertices;
    OpaqueTQ3MeshFace *face = nullptr;
};

struct OpaqueTQ3MeshFace {
    std::vector<std::unique_ptr<OpaqueTQ3MeshContour>> contours;
    TQ3AttributeSet set = nullptr;
    // Keyed by vertex for the whole face, so a vertex used by two contours of one face has a
    // single corner set. A vertex without an entry has no corner set.
    std::map<OpaqueTQ3MeshVertex *, TQ3AttributeSet> corners;
    TQ3Object owner = nullptr;

    // The face holds one reference to its own set and one for each corner entry. The vertices used
    // as keys are not touched.
    ~OpaqueTQ3MeshFace() {
        q3_release(set);
        for (auto &corner : corners)
            q3_release(corner.second);
    }
};

namespace {

struct Q3Mesh : Q3Geometry {
    std::vector<std::unique_ptr<OpaqueTQ3MeshVertex>> vertices;
    std::vector<std::unique_ptr<OpaqueTQ3MeshFace>> faces;
    TQ3AttributeSet meshSet = nullptr;

    ~Q3Mesh() override {
        // Faces release their sets in their own destructor, whereas vertex sets must be released
        // by the loop that follows.
        faces.clear();
        for (auto &vertex : vertices)
            q3_release(vertex->set);
        q3_release(meshSet);
    }
    // Gives the base class the address of the mesh-wide set, so that generic attribute code can
    // both read and replace it.
    TQ3AttributeSet *attribute_slot() override { return &meshSet; }
};

Q3Mesh *ms_mesh(TQ3GeometryObject mesh) { return q3_as<Q3Mesh>(mesh, kQ3GeometryTypeMesh); }

// The owner is read through the handle, so it must be null or point to a live vertex. A null mesh
// is refused too, which lets callers pass the result of ms_mesh unchecked.
bool ms_vertex_ok(Q3Mesh *mesh, TQ3MeshVertex vertex) {
    if (mesh && vertex && vertex->owner == mesh)
        return true;
    q3_post(kQ3ErrorInvalidParameter);
    return false;
}

// Same test for faces. A face absorbed by Q3Mesh_FaceToContour no longer exists, and its handle
// must not be passed here.
bool ms_face_ok(Q3Mesh *mesh, TQ3MeshFace face) {
    if (mesh && face && face->owner == mesh)
        return true;
    q3_post(kQ3ErrorInvalidParameter);
    return false;
}

// Looks through holes as well as the outline, comparing addresses; two vertices at the same
// coordinates remain different.
bool ms_face_has_vertex(TQ3MeshFace face, TQ3MeshVertex vertex) {
    for (auto &contour : face->contours)
        for (auto *v : contour->vertices)
            if (v == vertex)
                return true;
    return false;
}

// Shared by the vertex, face and corner getters; the caller receives a reference of its own.
TQ3Status ms_get_set(TQ3AttributeSet held, TQ3AttributeSet *out) {
    if (!out) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    *out = q3_ref(held);
    return kQ3Success;
}

// The new set is checked before the slot changes, so a refused set leaves the old one in place.
// Null clears the slot.
TQ3Status ms_put_set(TQ3AttributeSet &slot, TQ3AttributeSet set) {
    if (!q3_valid_set_or_null(set))
        return kQ3Failure;
    q3_assign(slot, set);
    return kQ3Success;
}

} // namespace

extern "C" {

TQ3GeometryObject Q3Mesh_New(void) { return q3_make<Q3Mesh>(kQ3GeometryTypeMesh); }

TQ3MeshVertex Q3Mesh_VertexNew(TQ3GeometryObject mesh, const TQ3Vertex3D *vertex) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!m || !vertex || !q3_valid_set_or_null(vertex->attributeSet)) {
        if (m && !vertex)
            q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    auto v = std::make_unique<OpaqueTQ3MeshVertex>();
    v->point = vertex->point;
    v->set = q3_ref(vertex->attributeSet);
    // Taken before the push, so the current size is the new vertex's place: the first gets 0, the
    // second 1.
    v->index = static_cast<uint32_t>(m->vertices.size());
    v->owner = m;
    m->vertices.push_back(std::move(v));
    return m->vertices.back().get();
}

TQ3MeshFace Q3Mesh_FaceNew(TQ3GeometryObject mesh, TQ3Uns32 numVertices, const TQ3MeshVertex *vertices, TQ3AttributeSet attributeSet) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!m)
        return nullptr;
    // An outline needs at least three vertices. Repeated vertices in the list are not refused.
    if (numVertices < 3 || !vertices || !q3_valid_set_or_null(attributeSet)) {
        q3_post(kQ3ErrorInvalidData);
        return nullptr;
    }
    // Each handle is checked before anything is built, so a foreign vertex leaves the mesh
    // unchanged.
    for (TQ3Uns32 i = 0; i < numVertices; ++i)
        if (!ms_vertex_ok(m, vertices[i]))
            return nullptr;
    auto face = std::make_unique<OpaqueTQ3MeshFace>();
    auto contour = std::make_unique<OpaqueTQ3MeshContour>();
    contour->vertices.assign(vertices, vertices + numVertices);
    // The contour can store the face's address already, since moving the unique_ptr into the mesh
    // does not move the face.
    contour->face = face.get();
    face->contours.push_back(std::move(contour));
    face->set = q3_ref(attributeSet);
    face->owner = m;
    m->faces.push_back(std::move(face));
    return m->faces.back().get();
}

// Turns a face into holes of containerFace and returns its former outline. The absorbed face is
// destroyed, and its own set and corner sets are released with it rather than carried over.
TQ3MeshContour Q3Mesh_FaceToContour(TQ3GeometryObject mesh, TQ3MeshFace containerFace, TQ3MeshFace face) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!ms_face_ok(m, containerFace) || !ms_face_ok(m, face) || containerFace == face) {
        if (containerFace == face)
            q3_post(kQ3ErrorInvalidParameter);
        return nullptr;
    }
    // A live face has at least one contour, so front is valid. The raw pointer stays good after
    // the move below because only ownership changes hands.
    TQ3MeshContour first = face->contours.front().get();
    for (auto &contour : face->contours) {
        contour->face = containerFace;
        containerFace->contours.push_back(std::move(contour));
    }
    face->contours.clear();
    for (auto it = m->faces.begin(); it != m->faces.end(); ++it)
        if (it->get() == face) {
            // Later faces move down one place, so a face walk in progress can skip one: having
            // just returned face 1 of 0, 1, 2, it goes on to index 2 and finds the end. The loop
            // must stop here because erase invalidates the iterator.
            m->faces.erase(it);
            break;
        }
    return first;
}

TQ3Status Q3Mesh_GetNumVertices(TQ3GeometryObject mesh, TQ3Uns32 *numVertices) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!m || !q3_nonnull(numVertices))
        return kQ3Failure;
    *numVertices = static_cast<TQ3Uns32>(m->vertices.size());
    return kQ3Success;
}

TQ3Status Q3Mesh_GetNumFaces(TQ3GeometryObject mesh, TQ3Uns32 *numFaces) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!m || !q3_nonnull(numFaces))
        return kQ3Failure;
    *numFaces = static_cast<TQ3Uns32>(m->faces.size());
    return kQ3Success;
}

TQ3Status Q3Mesh_GetVertexCoordinates(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3Point3D *coordinates) {
    if (!ms_vertex_ok(ms_mesh(mesh), vertex) || !coordinates)
        return kQ3Failure;
    *coordinates = vertex->point;
    return kQ3Success;
}

TQ3Status Q3Mesh_SetVertexCoordinates(TQ3GeometryObject mesh, TQ3MeshVertex vertex, const TQ3Point3D *coordinates) {
    if (!ms_vertex_ok(ms_mesh(mesh), vertex) || !coordinates)
        return kQ3Failure;
    // Contours refer to the vertex by address, so each face using it sees the new position at
    // once.
    vertex->point = *coordinates;
    return kQ3Success;
}

TQ3Status Q3Mesh_GetVertexIndex(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3Uns32 *index) {
    if (!ms_vertex_ok(ms_mesh(mesh), vertex) || !index)
        return kQ3Failure;
    *index = vertex->index;
    return kQ3Success;
}

TQ3Status Q3Mesh_GetVertexAttributeSet(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3AttributeSet *attributeSet) {
    if (!ms_vertex_ok(ms_mesh(mesh), vertex))
        return kQ3Failure;
    return ms_get_set(vertex->set, attributeSet);
}

TQ3Status Q3Mesh_SetVertexAttributeSet(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3AttributeSet attributeSet) {
    if (!ms_vertex_ok(ms_mesh(mesh), vertex))
        return kQ3Failure;
    return ms_put_set(vertex->set, attributeSet);
}

TQ3Status Q3Mesh_GetFaceAttributeSet(TQ3GeometryObject mesh, TQ3MeshFace face, TQ3AttributeSet *attributeSet) {
    if (!ms_face_ok(ms_mesh(mesh), face))
        return kQ3Failure;
    return ms_get_set(face->set, attributeSet);
}

TQ3Status Q3Mesh_SetFaceAttributeSet(TQ3GeometryObject mesh, TQ3MeshFace face, TQ3AttributeSet attributeSet) {
    if (!ms_face_ok(ms_mesh(mesh), face))
        return kQ3Failure;
    return ms_put_set(face->set, attributeSet);
}

TQ3Status Q3Mesh_GetCornerAttributeSet(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3MeshFace face, TQ3AttributeSet *attributeSet) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!ms_vertex_ok(m, vertex) || !ms_face_ok(m, face))
        return kQ3Failure;
    // Uses find rather than [] so that asking about a corner does not create an entry for it.
    auto it = face->corners.find(vertex);
    return ms_get_set(it == face->corners.end() ? nullptr : it->second, attributeSet);
}

TQ3Status Q3Mesh_SetCornerAttributeSet(TQ3GeometryObject mesh, TQ3MeshVertex vertex, TQ3MeshFace face, TQ3AttributeSet attributeSet) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!ms_vertex_ok(m, vertex) || !ms_face_ok(m, face))
        return kQ3Failure;
    // A corner exists only where the vertex is part of the face, in the outline or in a hole.
    if (!ms_face_has_vertex(face, vertex)) {
        q3_post(kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    if (!q3_valid_set_or_null(attributeSet))
        return kQ3Failure;
    // The [] operator adds a null entry if there was none. If the slot is still null after the
    // assignment, the entry is erased, so clearing a corner leaves nothing behind.
    TQ3AttributeSet &slot = face->corners[vertex];
    q3_assign(slot, attributeSet);
    if (!slot)
        face->corners.erase(vertex);
    return kQ3Success;
}

// The iterator's owner field receives the container being walked, here the mesh. It does not
// record which kind of walk it is, so it must be continued with the matching Next function.
TQ3MeshFace Q3Mesh_FirstMeshFace(TQ3GeometryObject mesh, TQ3MeshIterator *iterator) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!m || !q3_nonnull(iterator))
        return nullptr;
    *iterator = TQ3MeshIterator{mesh, m, 0};
    return m->faces.empty() ? nullptr : m->faces[0].get();
}

TQ3MeshFace Q3Mesh_NextMeshFace(TQ3MeshIterator *iterator) {
    if (!iterator || !iterator->owner)
        return nullptr;
    // The cast is unchecked and right only for an iterator started on a mesh; one started on a
    // face or contour would be read as the wrong type.
    auto *m = static_cast<Q3Mesh *>(iterator->owner);
    ++iterator->index;
    // The size is read afresh on each call, so faces added during the walk are visited too. Past
    // the end, further calls keep returning null.
    return iterator->index < m->faces.size() ? m->faces[iterator->index].get() : nullptr;
}

TQ3MeshVertex Q3Mesh_FirstMeshVertex(TQ3GeometryObject mesh, TQ3MeshIterator *iterator) {
    Q3Mesh *m = ms_mesh(mesh);
    if (!m || !q3_nonnull(iterator))
        return nullptr;
    *iterator = TQ3MeshIterator{mesh, m, 0};
    return m->vertices.empty() ? nullptr : m->vertices[0].get();
}

TQ3MeshVertex Q3Mesh_NextMeshVertex(TQ3MeshIterator *iterator) {
    if (!iterator || !iterator->owner)
        return nullptr;
    auto *m = static_cast<Q3Mesh *>(iterator->owner);
    ++iterator->index;
    return iterator->index < m->vertices.size() ? m->vertices[iterator->index].get() : nullptr;
}

// There is no mesh argument to check the face against, so the handle must be a live face. The
// outline comes first, then holes in the order they were added.
TQ3MeshContour Q3Mesh_FirstFaceContour(TQ3MeshFace face, TQ3MeshIterator *iterator) {
    if (!face || !q3_nonnull(iterator))
        return nullptr;
    *iterator = TQ3MeshIterator{face->owner, face, 0};
    return face->contours.empty() ? nullptr : face->contours[0].get();
}

TQ3MeshContour Q3Mesh_NextFaceContour(TQ3MeshIterator *iterator) {
    if (!iterator || !iterator->owner)
        return nullptr;
    auto *face = static_cast<OpaqueTQ3MeshFace *>(iterator->owner);
    ++iterator->index;
    return iterator->index < face->contours.size() ? face->contours[iterator->index].get() : nullptr;
}

TQ3MeshVertex Q3Mesh_FirstContourVertex(TQ3MeshContour contour, TQ3MeshIterator *iterator) {
    if (!contour || !q3_nonnull(iterator))
        return nullptr;
    *iterator = TQ3MeshIterator{contour->face ? contour->face->owner : nullptr, contour, 0};
    return contour->vertices.empty() ? nullptr : contour->vertices[0];
}

TQ3MeshVertex Q3Mesh_NextContourVertex(TQ3MeshIterator *iterator) {
    if (!iterator || !iterator->owner)
        return nullptr;
    auto *contour = static_cast<OpaqueTQ3MeshContour *>(iterator->owner);
    ++iterator->index;
    return iterator->index < contour->vertices.size() ? contour->vertices[iterator->index] : nullptr;
}

} // extern "C"
