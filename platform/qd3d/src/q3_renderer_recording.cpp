// The recording renderer for tests: four class slots, each with its own
// metahandler (metahandlers carry no context) and geometry type list; the
// log lives in the renderer object's instance data.
#include "qd3d/q3_recording_renderer.h"

#include "q3_view.h"

#include <cstring>

namespace {

// One registration's data, held outside the renderer objects because the functions instantiated
// for slot N can reach it only as rc_slots[N]. A null cls marks the slot as free. hasNickname is
// kept apart from the string so that an empty nickname still differs from none given.
struct RcSlot {
    TQ3XObjectClass cls = nullptr;
    std::vector<TQ3ObjectType> types;
    std::string nickname;
    bool hasNickname = false;
};

// Shared by all renderers of a class. The geometry and nickname lookups read it when they are
// called, so a change to a slot shows in the next lookup.
RcSlot rc_slots[4];

// The instance data is a single pointer to the log, hence the double indirection. A null priv
// gives a null log.
Q3RecordingLog *rc_log(void *priv) { return priv ? *static_cast<Q3RecordingLog **>(priv) : nullptr; }

// Puts the log on the heap and stores only its address in the instance data, which Register sizes
// for exactly one pointer. The methods that record depend on this having run first.
TQ3Status rc_new(TQ3Object, void *priv, const void *) {
    *static_cast<Q3RecordingLog **>(priv) = new Q3RecordingLog();
    return kQ3Success;
}

void rc_delete(TQ3Object, void *priv) {
    // Deleting the log also runs its destructor, which releases the object references held by the
    // recorded calls.
    delete rc_log(priv);
    *static_cast<Q3RecordingLog **>(priv) = nullptr;
}

// Appends a record and returns a reference to it for the caller to fill in. The reference points
// into the calls vector, so it must not be used after another rc_add on the same log, which may
// move the elements.
Q3RecordedCall &rc_add(void *priv, TQ3XMethodType method, TQ3Int32 key) {
    Q3RecordingLog *log = rc_log(priv);
    log->calls.emplace_back();
    log->calls.back().method = method;
    log->calls.back().key = key;
    return log->calls.back();
}

TQ3Status rc_start_frame(TQ3ViewObject, void *priv, TQ3DrawContextObject) {
    rc_add(priv, kQ3XMethodTypeRendererStartFrame, 0);
    return kQ3Success;
}

TQ3Status rc_start_pass(TQ3ViewObject, void *priv, TQ3CameraObject, TQ3GroupObject) {
    rc_add(priv, kQ3XMethodTypeRendererStartPass, 0);
    return kQ3Success;
}

// Answers come from a queue that a test fills beforehand, one per pass and oldest first. With
// {retraverse, done} queued, the first pass ends in retraverse and the second in done; once the
// queue is empty each further pass also gets done, so a render loop ends without any setup.
TQ3ViewStatus rc_end_pass(TQ3ViewObject, void *priv) {
    rc_add(priv, kQ3XMethodTypeRendererEndPass, 0);
    Q3RecordingLog *log = rc_log(priv);
    if (log->endPassAnswers.empty())
        return kQ3ViewStatusDone;
    TQ3ViewStatus s = log->endPassAnswers.front();
    log->endPassAnswers.erase(log->endPassAnswers.begin());
    return s;
}

// Adds to both lists together so that points[i] and vertexSets[i] describe the same vertex. The
// extra reference keeps the attribute set alive after the submitted data goes away; clear() gives
// it back.
void rc_vertex(Q3RecordedCall &c, const TQ3Vertex3D &v) {
    c.points.push_back(v.point);
    c.vertexSets.push_back(q3_ref(v.attributeSet));
}

// Takes a snapshot of the geometry and of the view state in force at the moment of submission,
// since later submissions may change that state. The record keeps the sets returned by the view
// and the geometry until clear() releases them.
TQ3Status rc_geometry(TQ3ViewObject view, void *priv, TQ3GeometryObject g, const void *data) {
    TQ3ObjectType type = Q3Geometry_GetType(g);
    Q3RecordedCall &c = rc_add(priv, kQ3XMethodTypeRendererSubmitGeometryMetaHandler, type);
    c.geometry = q3_ref(g);
    Q3View_GetAttributeSetState(view, &c.stateSet);
    Q3View_GetLocalToWorldMatrixState(view, &c.localToWorld);
    Q3View_GetBackfacingStyleState(view, &c.backfacing);
    Q3View_GetFillStyleState(view, &c.fill);
    Q3View_GetPickIDStyleState(view, &c.pickID);
    Q3XView_GetGeometrySerial(view, &c.geometrySerial);
    Q3Geometry_GetAttributeSet(g, &c.ownSet);
    // Without data the record still stands, with its state and geometry but no points.
    if (!data)
        return kQ3Success;
    switch (type) {
    case kQ3GeometryTypeTriangle:
        for (const TQ3Vertex3D &v : static_cast<const TQ3TriangleData *>(data)->vertices)
            rc_vertex(c, v);
        break;
    case kQ3GeometryTypeLine:
        for (const TQ3Vertex3D &v : static_cast<const TQ3LineData *>(data)->vertices)
            rc_vertex(c, v);
        break;
    case kQ3GeometryTypePolyLine: {
        auto *d = static_cast<const TQ3PolyLineData *>(data);
        for (TQ3Uns32 i = 0; i < d->numVertices; ++i)
            rc_vertex(c, d->vertices[i]);
        break;
    }
    case kQ3GeometryTypePoint:
        c.points.push_back(static_cast<const TQ3PointData *>(data)->point);
        // A point's data supplies no vertex set here, so a null entry keeps the two lists the same
        // length.
        c.vertexSets.push_back(nullptr);
        break;
    case kQ3GeometryTypeTriMesh: {
        auto *d = static_cast<const TQ3TriMeshData *>(data);
        // each corner's vertex attributes gathered into a set of its own
        for (TQ3Uns32 t = 0; t < d->numTriangles; ++t)
            for (TQ3Uns32 idx : d->triangles[t].pointIndices) {
                // An index past the point array records a zero point instead of reading beyond it;
                // the same test in the loop below leaves that corner's set null.
                c.points.push_back(idx < d->numPoints ? d->points[idx] : TQ3Point3D{});
                TQ3AttributeSet set = nullptr;
                for (TQ3Uns32 k = 0; k < d->numVertexAttributeTypes && idx < d->numPoints; ++k) {
                    const TQ3TriMeshAttributeData &a = d->vertexAttributeTypes[k];
                    Q3Class *cls = nullptr;
                    // The attribute arrays are untyped, so the element size is needed to step
                    // through them: with 12-byte elements, index 5 starts at byte 60. A size of
                    // zero means the attribute can't be located and is skipped, as is one whose
                    // use array marks this point as unused.
                    uint32_t size = q3_element_size(a.attributeType, &cls);
                    if (!a.data || !size || (a.attributeUseArray && !a.attributeUseArray[idx]))
                        continue;
                    // Created on first need, so a corner with no usable attribute keeps a null set
                    // rather than an empty one.
                    if (!set)
                        set = Q3AttributeSet_New();
                    Q3AttributeSet_Add(set, a.attributeType, static_cast<const char *>(a.data) + size_t(size) * idx);
                }
                // The new set's own reference passes to the record, so no q3_ref is taken here,
                // unlike in rc_vertex.
                c.vertexSets.push_back(set);
            }
        break;
    }
    default:
        break;
    }
    return kQ3Success;
}

// An update callback isn't told which matrix, shader, style or attribute it is for, so each key
// gets its own instantiation with the key built in.
template <TQ3XMethodType Meta, TQ3Int32 Key> TQ3Status rc_update(TQ3ViewObject, void *priv, const void *value) {
    Q3RecordedCall &c = rc_add(priv, Meta, Key);
    size_t size = 0;
    // The value arrives as a bare pointer, so the number of bytes to copy must follow from the
    // method and key: a fill style copies one TQ3Uns32, a matrix the whole 4x4 array. For shaders
    // and the highlight style the bytes are the object handle itself, and no reference is taken on
    // it.
    if (Meta == kQ3XMethodTypeRendererUpdateMatrixMetaHandler)
        size = sizeof(TQ3Matrix4x4);
    else if (Meta == kQ3XMethodTypeRendererUpdateShaderMetaHandler)
        size = sizeof(TQ3Object);
    else if (Meta == kQ3XMethodTypeRendererUpdateStyleMetaHandler)
        size = Key == kQ3StyleTypeAntiAlias ? sizeof(TQ3AntiAliasStyleData) : Key == kQ3StyleTypeHighlight ? sizeof(TQ3Object) : sizeof(TQ3Uns32);
    else {
        Q3Class *cls = nullptr;
        size = q3_element_size(Key, &cls);
    }
    // A null value is still logged as a call, but without bytes, which lets a test tell it from a
    // real value.
    if (value) {
        c.hasValue = true;
        c.value.assign(static_cast<const unsigned char *>(value), static_cast<const unsigned char *>(value) + size);
    }
    return kQ3Success;
}

#define RC_UPD(meta, key) reinterpret_cast<TQ3XFunctionPointer>(rc_update<meta, key>)

// Matrix and shader keys are themselves method types, whereas style and attribute keys are their
// own type constants. An unlisted key yields null, so no callback is offered for it.
TQ3XFunctionPointer rc_matrix(TQ3Int32 key) {
    constexpr TQ3XMethodType m = kQ3XMethodTypeRendererUpdateMatrixMetaHandler;
    switch (TQ3XMethodType(key)) {
    case kQ3XMethodTypeRendererUpdateMatrixLocalToWorld: return RC_UPD(m, TQ3Int32(kQ3XMethodTypeRendererUpdateMatrixLocalToWorld));
    case kQ3XMethodTypeRendererUpdateMatrixLocalToFrustum: return RC_UPD(m, TQ3Int32(kQ3XMethodTypeRendererUpdateMatrixLocalToFrustum));
    case kQ3XMethodTypeRendererUpdateMatrixWorldToFrustum: return RC_UPD(m, TQ3Int32(kQ3XMethodTypeRendererUpdateMatrixWorldToFrustum));
    case kQ3XMethodTypeRendererUpdateMatrixLocalToWorldInverseTranspose: return RC_UPD(m, TQ3Int32(kQ3XMethodTypeRendererUpdateMatrixLocalToWorldInverseTranspose));
    default: return nullptr;
    }
}

TQ3XFunctionPointer rc_shader(TQ3Int32 key) {
    constexpr TQ3XMethodType m = kQ3XMethodTypeRendererUpdateShaderMetaHandler;
    switch (TQ3XMethodType(key)) {
    case kQ3XMethodTypeRendererUpdateShaderSurface: return RC_UPD(m, TQ3Int32(kQ3XMethodTypeRendererUpdateShaderSurface));
    case kQ3XMethodTypeRendererUpdateShaderIllumination: return RC_UPD(m, TQ3Int32(kQ3XMethodTypeRendererUpdateShaderIllumination));
    default: return nullptr;
    }
}

// Pick ID has no callback here; rc_geometry reads that style from the view instead.
TQ3XFunctionPointer rc_style(TQ3Int32 key) {
    constexpr TQ3XMethodType m = kQ3XMethodTypeRendererUpdateStyleMetaHandler;
    switch (key) {
    case kQ3StyleTypeBackfacing: return RC_UPD(m, kQ3StyleTypeBackfacing);
    case kQ3StyleTypeOrientation: return RC_UPD(m, kQ3StyleTypeOrientation);
    case kQ3StyleTypeInterpolation: return RC_UPD(m, kQ3StyleTypeInterpolation);
    case kQ3StyleTypeFill: return RC_UPD(m, kQ3StyleTypeFill);
    case kQ3StyleTypeReceiveShadows: return RC_UPD(m, kQ3StyleTypeReceiveShadows);
    case kQ3StyleTypeHighlight: return RC_UPD(m, kQ3StyleTypeHighlight);
    case kQ3StyleTypeAntiAlias: return RC_UPD(m, kQ3StyleTypeAntiAlias);
    default: return nullptr;
    }
}

TQ3XFunctionPointer rc_attribute(TQ3Int32 key) {
    constexpr TQ3XMethodType m = kQ3XMethodTypeRendererUpdateAttributeMetaHandler;
    switch (key) {
    case kQ3AttributeTypeAmbientCoefficient: return RC_UPD(m, kQ3AttributeTypeAmbientCoefficient);
    case kQ3AttributeTypeDiffuseColor: return RC_UPD(m, kQ3AttributeTypeDiffuseColor);
    case kQ3AttributeTypeSpecularColor: return RC_UPD(m, kQ3AttributeTypeSpecularColor);
    case kQ3AttributeTypeSpecularControl: return RC_UPD(m, kQ3AttributeTypeSpecularControl);
    case kQ3AttributeTypeTransparencyColor: return RC_UPD(m, kQ3AttributeTypeTransparencyColor);
    case kQ3AttributeTypeHighlightState: return RC_UPD(m, kQ3AttributeTypeHighlightState);
    case kQ3AttributeTypeSurfaceShader: return RC_UPD(m, kQ3AttributeTypeSurfaceShader);
    default: return nullptr;
    }
}

// Serves a two-step call: a null buffer asks for the size, a second call fetches the bytes. The
// size is stored before any check, so a caller whose buffer is too small still learns how much is
// needed.
TQ3Status rc_get_config(TQ3RendererObject, unsigned char *buffer, TQ3Uns32 size, TQ3Uns32 *actual, void *priv) {
    Q3RecordingLog *log = rc_log(priv);
    *actual = TQ3Uns32(log->configuration.size());
    if (!buffer)
        return kQ3Success;
    if (size < log->configuration.size())
        return kQ3Failure;
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!log->configuration.empty())
        std::memcpy(buffer, log->configuration.data(), log->configuration.size());
    return kQ3Success;
}

TQ3Status rc_set_config(TQ3RendererObject, unsigned char *buffer, TQ3Uns32 size, void *priv) {
    // A null buffer with size zero is accepted and empties the stored configuration.
    if (!buffer && size)
        return kQ3Failure;
    rc_log(priv)->configuration.assign(buffer, buffer + size);
    return kQ3Success;
}

TQ3Status rc_configure(TQ3RendererObject, TQ3DialogAnchor, TQ3Boolean *cancelled, void *priv) {
    rc_add(priv, kQ3XMethodTypeRendererModalConfigure, 0);
    *cancelled = rc_log(priv)->configureCancels;
    return kQ3Success;
}

// Offers the same recorder for each type in the slot's list and null for the rest, which is how a
// test class declares what it supports.
template <int N> TQ3XFunctionPointer rc_slot_geometry(TQ3Int32 type) {
    for (TQ3ObjectType t : rc_slots[N].types)
        if (t == type)
            return reinterpret_cast<TQ3XFunctionPointer>(rc_geometry);
    return nullptr;
}

template <int N> TQ3Status rc_slot_nickname(unsigned char *buffer, TQ3Uns32 size, TQ3Uns32 *length) {
    const std::string &name = rc_slots[N].nickname;
    // Lengths here include the terminator. For "abc" a null buffer reports 4; a 3-byte buffer
    // receives "ab" plus the terminator and reports 3.
    TQ3Uns32 n = TQ3Uns32(name.size() + 1);
    if (!buffer) {
        *length = n;
        return kQ3Success;
    }
    n = n < size ? n : size;
    // With size zero nothing is written, which also keeps n - 1 from wrapping below zero.
    if (n) {
        std::memcpy(buffer, name.c_str(), n);
        buffer[n - 1] = '\0';
    }
    *length = n;
    return kQ3Success;
}

// Only the geometry and nickname entries depend on N; the other methods are shared by the four
// slots and find their log through priv.
template <int N> TQ3XFunctionPointer rc_metahandler(TQ3XMethodType type) {
    switch (type) {
    case kQ3XMethodTypeObjectNew: return reinterpret_cast<TQ3XFunctionPointer>(rc_new);
    case kQ3XMethodTypeObjectDelete: return reinterpret_cast<TQ3XFunctionPointer>(rc_delete);
    case kQ3XMethodTypeRendererStartFrame: return reinterpret_cast<TQ3XFunctionPointer>(rc_start_frame);
    case kQ3XMethodTypeRendererStartPass: return reinterpret_cast<TQ3XFunctionPointer>(rc_start_pass);
    case kQ3XMethodTypeRendererEndPass: return reinterpret_cast<TQ3XFunctionPointer>(rc_end_pass);
    case kQ3XMethodTypeRendererSubmitGeometryMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(rc_slot_geometry<N>);
    case kQ3XMethodTypeRendererUpdateMatrixMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(rc_matrix);
    case kQ3XMethodTypeRendererUpdateShaderMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(rc_shader);
    case kQ3XMethodTypeRendererUpdateStyleMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(rc_style);
    case kQ3XMethodTypeRendererUpdateAttributeMetaHandler: return reinterpret_cast<TQ3XFunctionPointer>(rc_attribute);
    case kQ3XMethodTypeRendererGetConfigurationData: return reinterpret_cast<TQ3XFunctionPointer>(rc_get_config);
    case kQ3XMethodTypeRendererSetConfigurationData: return reinterpret_cast<TQ3XFunctionPointer>(rc_set_config);
    case kQ3XMethodTypeRendererModalConfigure: return reinterpret_cast<TQ3XFunctionPointer>(rc_configure);
    case kQ3XMethodTypeRendererGetNickNameString:
        // Returning null when no nickname was registered makes the method absent, rather than
        // present with an empty answer.
        return rc_slots[N].hasNickname ? reinterpret_cast<TQ3XFunctionPointer>(rc_slot_nickname<N>) : nullptr;
    default: return nullptr;
    }
}

// Entry i must be the instantiation for rc_slots[i], because Register pairs them by index.
const TQ3XMetaHandler rc_handlers[4] = {rc_metahandler<0>, rc_metahandler<1>, rc_metahandler<2>, rc_metahandler<3>};

} // namespace

// Gives back the references gathered by rc_geometry before the records go. Queued pass answers,
// the configuration and the cancel setting are left as they were, so a test can clear between
// frames without setting them up again.
void Q3RecordingLog::clear() {
    for (Q3RecordedCall &c : calls) {
        q3_release(c.geometry);
        q3_release(c.ownSet);
        q3_release(c.stateSet);
        for (TQ3AttributeSet &s : c.vertexSets)
            q3_release(s);
    }
    calls.clear();
}

Q3RecordingLog::~Q3RecordingLog() { clear(); }

// The pointers lead into calls, so they hold only until the next recorded call or clear().
std::vector<const Q3RecordedCall *> Q3RecordingLog::geometry() const {
    std::vector<const Q3RecordedCall *> out;
    for (const Q3RecordedCall &c : calls)
        if (c.method == kQ3XMethodTypeRendererSubmitGeometryMetaHandler)
            out.push_back(&c);
    return out;
}

// Takes the first free slot, and returns null when all four hold live classes.
TQ3XObjectClass Q3RecordingRenderer_Register(const char *className, const char *nickname, const TQ3ObjectType *geometryTypes, TQ3Uns32 count, TQ3ObjectType *classType) {
    for (int i = 0; i < 4; ++i) {
        RcSlot &slot = rc_slots[i];
        // a slot whose class the library dropped at its close is free again
        if (slot.cls && q3_class_from_handle(slot.cls))
            continue;
        // A null type list counts as empty whatever count says. The slot is filled before the
        // class is registered, so a metahandler query made during registration already finds its
        // data.
        slot.types.assign(geometryTypes, geometryTypes + (geometryTypes ? count : 0));
        slot.hasNickname = nickname != nullptr;
        slot.nickname = nickname ? nickname : "";
        // If this yields null, cls stays null and the slot remains free for the next attempt.
        slot.cls = Q3XObjectHierarchy_RegisterClass(kQ3SharedTypeRenderer, classType, className, rc_handlers[i], nullptr, 0, sizeof(Q3RecordingLog *));
        return slot.cls;
    }
    return nullptr;
}

TQ3Status Q3RecordingRenderer_Unregister(TQ3XObjectClass recordingClass) {
    // The null check keeps a null argument from matching a free slot.
    for (RcSlot &slot : rc_slots)
        if (slot.cls && slot.cls == recordingClass) {
            // The slot is reset only after the library has let go of the class; if it refuses, the
            // types and nickname stay in place for the class that still uses them.
            if (Q3XObjectHierarchy_UnregisterClass(recordingClass) != kQ3Success)
                return kQ3Failure;
            slot = RcSlot{};
            return kQ3Success;
        }
    return kQ3Failure;
}

// Tries each live class in turn, taking the first that yields instance data for this renderer, and
// returns null if none does. The log belongs to the renderer, so the pointer must not outlive it.
Q3RecordingLog *Q3RecordingRenderer_Log(TQ3RendererObject renderer) {
    for (RcSlot &slot : rc_slots)
        if (slot.cls && q3_class_from_handle(slot.cls))
            if (void *priv = Q3XObjectClass_GetPrivate(slot.cls, renderer))
                return rc_log(priv);
    return nullptr;
}
