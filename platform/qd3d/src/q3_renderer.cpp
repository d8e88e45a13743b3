// Renderer objects: creation by class type, the class-routed calls
// (nickname, configuration data, modal configure, interactivity), and the
// installation of the view layer into the class tree.
//
// The library's own renderer classes are built-in classes with a
// metahandler and pointer-sized instance data, like registered ones.
#include "q3_view.h"

#include <cstring>

// Registers the view, pick and renderer classes and routes the public renderer calls to whatever
// methods a renderer's class supplies. A call checks its object, looks the method up by type,
// casts it to the matching signature and passes the renderer's private data along. A missing
// method is no error in the two queries or for a nickname, but the configuration calls report it
// as unsupported. q3_view_layer_install has to run before the built-in renderers can be found by
// type.
TQ3XFunctionPointer q3_interactive_metahandler(TQ3XMethodType type);
TQ3XFunctionPointer q3_wireframe_metahandler(TQ3XMethodType type);
TQ3XFunctionPointer q3_generic_metahandler(TQ3XMethodType type);
void q3_view_install_factory();
void q3_pick_install_factory();

namespace {

OpaqueTQ3Object *rn_factory() { return new Q3Renderer(); }

TQ3Status rn_fail(TQ3Error error) {
    q3_post(error);
    return kQ3Failure;
}

// Gives null for an object that is not a renderer; callers then return failure without posting
// anything themselves.
Q3Renderer *rn_get(TQ3RendererObject renderer) { return q3_as<Q3Renderer>(renderer, kQ3SharedTypeRenderer); }

} // namespace

void q3_view_layer_install() {
    q3_view_install_factory();
    q3_pick_install_factory();
    q3_class_set_factory(kQ3SharedTypeRenderer, rn_factory);
    // the order here is the order of Q3ObjectHierarchy_GetSubClassData
    q3_class_add_builtin(kQ3RendererTypeInteractive, "InteractiveRenderer", kQ3SharedTypeRenderer, q3_interactive_metahandler, sizeof(void *), nullptr);
    q3_class_add_builtin(kQ3RendererTypeWireFrame, "WireFrameRenderer", kQ3SharedTypeRenderer, q3_wireframe_metahandler, sizeof(void *), nullptr);
    // Registered with no instance data, unlike the two above, which each get room for one pointer.
    q3_class_add_builtin(kQ3RendererTypeGeneric, "GenericRenderer", kQ3SharedTypeRenderer, q3_generic_metahandler, 0, nullptr);
}

extern "C" {

TQ3RendererObject Q3Renderer_NewFromType(TQ3ObjectType rendererObjectType) {
    // Tested before the class lookup, so a closed library is reported as not initialized rather
    // than as an unknown class.
    if (!q3_is_open()) {
        q3_post(kQ3ErrorNotInitialized);
        return nullptr;
    }
    Q3Class *cls = q3_class_find(rendererObjectType);
    // Refuses an unknown type, the base renderer type itself, and classes outside the renderer
    // branch, so that only a concrete kind of renderer is created.
    if (!cls || cls->type == kQ3SharedTypeRenderer || !q3_class_is(cls, kQ3SharedTypeRenderer)) {
        q3_post(kQ3ErrorClassNotFound);
        return nullptr;
    }
    return q3_object_new_of_class(cls, nullptr);
}

TQ3ObjectType Q3Renderer_GetType(TQ3RendererObject renderer) { return q3_type_below(renderer, kQ3SharedTypeRenderer); }

TQ3Boolean Q3Renderer_IsInteractive(TQ3RendererObject renderer) {
    // Only the presence of the method counts; it is not called, so a class answers yes by having
    // its metahandler return any non-null pointer for this type.
    return rn_get(renderer) && rd_method(renderer, kQ3XMethodTypeRendererIsInteractive) ? kQ3True : kQ3False;
}

TQ3Boolean Q3Renderer_HasModalConfigure(TQ3RendererObject renderer) {
    // The same lookup that Q3Renderer_ModalConfigure makes, so a yes here means that call will not
    // fail as unsupported.
    return rn_get(renderer) && rd_method(renderer, kQ3XMethodTypeRendererModalConfigure) ? kQ3True : kQ3False;
}

TQ3Status Q3Renderer_ModalConfigure(TQ3RendererObject renderer, TQ3DialogAnchor dialogAnchor, TQ3Boolean *canceled) {
    if (!rn_get(renderer))
        return kQ3Failure;
    if (!canceled)
        return rn_fail(kQ3ErrorNULLParameter);
    // The lookup yields an untyped function pointer. The class's metahandler must return a
    // function of exactly this signature for this method type, or the call below is undefined.
    auto m = reinterpret_cast<TQ3XRendererModalConfigureMethod>(rd_method(renderer, kQ3XMethodTypeRendererModalConfigure));
    if (!m)
        return rn_fail(kQ3ErrorUnsupportedFunctionality);
    // canceled is not preset here, so its value on return is up to the method.
    return m(renderer, dialogAnchor, canceled, rd_private(renderer));
}

// Works from a class type, so no renderer needs to exist. The buffer must hold
// kQ3StringMaximumLength characters.
TQ3Status Q3RendererClass_GetNickNameString(TQ3ObjectType rendererClassType, TQ3ObjectClassNameString out) {
    if (!out)
        return rn_fail(kQ3ErrorNULLParameter);
    // Emptied before the lookup, so an unknown class leaves a valid empty string behind.
    out[0] = '\0';
    Q3Class *cls = q3_class_find(rendererClassType);
    if (!cls || !q3_class_is(cls, kQ3SharedTypeRenderer))
        return rn_fail(kQ3ErrorClassNotFound);
    auto m = reinterpret_cast<TQ3XRendererGetNickNameStringMethod>(q3_class_method(cls, kQ3XMethodTypeRendererGetNickNameString));
    // A class without a nickname is no error: the caller gets success and the empty string set
    // above.
    if (!m)
        return kQ3Success;
    // The method's signature asks for a length, but it is not used afterwards; the text is taken
    // as null-terminated.
    TQ3Uns32 length = 0;
    TQ3Status status = m(reinterpret_cast<unsigned char *>(out), kQ3StringMaximumLength, &length);
    // Ends the string even if the method filled the whole buffer, at the cost of the last
    // character.
    out[kQ3StringMaximumLength - 1] = '\0';
    // A failing method may have written part of a name, which is wiped here.
    if (status != kQ3Success)
        out[0] = '\0';
    return status;
}

TQ3Status Q3Renderer_GetConfigurationData(TQ3RendererObject renderer, unsigned char *dataBuffer, TQ3Uns32 bufferSize, TQ3Uns32 *actualDataSize) {
    if (!rn_get(renderer))
        return kQ3Failure;
    // The size pointer is required because it is zeroed before the lookup; a class without the
    // method thus reports 0 bytes along with the error. dataBuffer and bufferSize go to the method
    // as given.
    if (!actualDataSize)
        return rn_fail(kQ3ErrorNULLParameter);
    *actualDataSize = 0;
    auto m = reinterpret_cast<TQ3XRendererGetConfigurationDataMethod>(rd_method(renderer, kQ3XMethodTypeRendererGetConfigurationData));
    if (!m)
        return rn_fail(kQ3ErrorUnsupportedFunctionality);
    return m(renderer, dataBuffer, bufferSize, actualDataSize, rd_private(renderer));
}

TQ3Status Q3Renderer_SetConfigurationData(TQ3RendererObject renderer, unsigned char *dataBuffer, TQ3Uns32 bufferSize) {
    if (!rn_get(renderer))
        return kQ3Failure;
    auto m = reinterpret_cast<TQ3XRendererSetConfigurationDataMethod>(rd_method(renderer, kQ3XMethodTypeRendererSetConfigurationData));
    if (!m)
        return rn_fail(kQ3ErrorUnsupportedFunctionality);
    // The method's own status is returned unchanged, and judging the buffer's contents and size is
    // left to it.
    return m(renderer, dataBuffer, bufferSize, rd_private(renderer));
}

TQ3Status Q3InteractiveRenderer_SetDoubleBufferBypass(TQ3RendererObject renderer, TQ3Boolean) {
    // The flag is not read or stored; the status tells only whether the object is a renderer.
    return rn_get(renderer) ? kQ3Success : kQ3Failure;
}

TQ3Status Q3InteractiveRenderer_SetPreferences(TQ3RendererObject renderer, TQ3Int32, TQ3Int32) {
    // As above, both preference values are ignored and only the object's type decides the result.
    return rn_get(renderer) ? kQ3Success : kQ3Failure;
}

} // extern "C"
