/* 3D platform stand-in: renderer objects, renderer classes and the
 * renderer side of a view's passes.
 *
 * Renderer classes are subclasses of kQ3SharedTypeRenderer ('rddr'). The
 * library provides three: the interactive renderer 'ctwn' (z-buffered,
 * shaded), the wireframe renderer 'wrfr' and the generic renderer 'gnrr'
 * (draws nothing). Others are registered through
 * Q3XObjectHierarchy_RegisterClass under 'rddr' with a metahandler that
 * answers the methods below by method type (q3_extension.h names them).
 *
 * In a drawing pass the view calls: StartFrame (draw context), StartPass
 * (camera, light group), then the update methods with the initial state
 * (matrices 'ulwx' 'ulfx' 'uwfx' 'ulwt'; shaders 'ilsh' 'sush'; styles
 * 'bckf' 'ofdr' 'intp' 'fist' 'rcsh' 'high' 'anti'; attributes 4, 5, 6, 7, 8,
 * 10, 11 of the current attribute set), then for each submitted geometry
 * the geometry method for its type, then EndPass, whose answer ends (Done)
 * or repeats (Retraverse) the pass. Update methods are called again
 * whenever a value changes, including when a group's end restores it.
 *
 * Update values are pointers to the value: a TQ3Matrix4x4, a style's value
 * (an enum as TQ3Uns32, TQ3AntiAliasStyleData, or a TQ3AttributeSet handle
 * for 'high'), a shader handle (TQ3ShaderObject, null for none), an
 * attribute's value (null when the attribute is not set). A pointer stays
 * valid until the same key is announced again or the pass ends, so a
 * renderer may keep it and read through it later.
 *
 * Geometry methods are answered by the class's 'rdgm' metahandler per
 * geometry type, and receive the geometry and its public data (the
 * *_GetData record; for meshes null). Geometry of a type the renderer has
 * no method for is decomposed first: surfaces into triangles ('trng', else
 * one 'tmsh'), lines and curves into polylines ('plyl', else 'line'
 * segments), triangle meshes and meshes into triangles; decomposed pieces
 * carry their vertex attribute sets (normals, surface UV, colours,
 * transparency) and the geometry's attribute set as their own.
 *
 * The private data handed to every renderer method is the renderer
 * object's instance data of the leaf-most class in its ancestry that has
 * instance data (null when none has).
 */
#ifndef QD3D_Q3_RENDERERS_H
#define QD3D_Q3_RENDERERS_H

#include "q3_types.h"
#include "q3_views.h"
#include "q3_extension.h"

enum {
    kQ3RendererTypeInteractive = Q3_FOUR_CHAR('c', 't', 'w', 'n'),
    kQ3RendererTypeWireFrame = Q3_FOUR_CHAR('w', 'r', 'f', 'r'),
    kQ3RendererTypeGeneric = Q3_FOUR_CHAR('g', 'n', 'r', 'r')
};

enum {
    /* a value method: non-null = the renderer is interactive */
    kQ3XMethodTypeRendererIsInteractive = Q3_FOUR_CHAR('i', 's', 'i', 'n'),
    kQ3XMethodTypeRendererEndFrame = Q3_FOUR_CHAR('r', 'd', 'n', 'd')
};

/* The owner window of a configure dialog. */
typedef struct TQ3DialogAnchor {
    void *clientWindow;
} TQ3DialogAnchor;

typedef TQ3Status (*TQ3XRendererStartFrameMethod)(TQ3ViewObject view, void *rendererPrivate, TQ3DrawContextObject drawContext);
typedef TQ3Status (*TQ3XRendererStartPassMethod)(TQ3ViewObject view, void *rendererPrivate, TQ3CameraObject camera, TQ3GroupObject lightGroup);
typedef TQ3ViewStatus (*TQ3XRendererEndPassMethod)(TQ3ViewObject view, void *rendererPrivate);
typedef TQ3Status (*TQ3XRendererEndFrameMethod)(TQ3ViewObject view, void *rendererPrivate, TQ3DrawContextObject drawContext);
typedef TQ3Status (*TQ3XRendererFlushFrameMethod)(TQ3ViewObject view, void *rendererPrivate, TQ3DrawContextObject drawContext);
typedef void (*TQ3XRendererCancelMethod)(TQ3ViewObject view, void *rendererPrivate);
typedef TQ3Boolean (*TQ3XRendererIsBoundingBoxVisibleMethod)(TQ3ViewObject view, void *rendererPrivate, const TQ3BoundingBox *bBox);
typedef TQ3Status (*TQ3XRendererSubmitGeometryMethod)(TQ3ViewObject view, void *rendererPrivate, TQ3GeometryObject geometry, const void *publicData);
/* The metahandlers of 'rdgm', 'rdxu', 'rdsu', 'rdyu' and 'rdau': a
   geometry type, update key or attribute type -> method or null. */
typedef TQ3XFunctionPointer (*TQ3XRendererSubMetaHandler)(TQ3Int32 key);
typedef TQ3Status (*TQ3XRendererUpdateMethod)(TQ3ViewObject view, void *rendererPrivate, const void *value);
/* bufferSize 0 / null buffer: size query; *actualDataSize is always set. */
typedef TQ3Status (*TQ3XRendererGetConfigurationDataMethod)(TQ3RendererObject renderer, unsigned char *dataBuffer, TQ3Uns32 bufferSize, TQ3Uns32 *actualDataSize, void *rendererPrivate);
typedef TQ3Status (*TQ3XRendererSetConfigurationDataMethod)(TQ3RendererObject renderer, unsigned char *dataBuffer, TQ3Uns32 bufferSize, void *rendererPrivate);
typedef TQ3Status (*TQ3XRendererModalConfigureMethod)(TQ3RendererObject renderer, TQ3DialogAnchor dialogAnchor, TQ3Boolean *canceled, void *rendererPrivate);
/* Class-level: null buffer = length query (length with the terminator);
   otherwise copies at most bufferSize bytes, terminated. */
typedef TQ3Status (*TQ3XRendererGetNickNameStringMethod)(unsigned char *dataBuffer, TQ3Uns32 bufferSize, TQ3Uns32 *actualDataSize);

Q3_EXTERN_C_BEGIN

/* A renderer of any subclass of 'rddr' (the class's new method runs). */
TQ3RendererObject Q3Renderer_NewFromType(TQ3ObjectType rendererObjectType);
TQ3ObjectType Q3Renderer_GetType(TQ3RendererObject renderer);
TQ3Boolean Q3Renderer_IsInteractive(TQ3RendererObject renderer);
TQ3Boolean Q3Renderer_HasModalConfigure(TQ3RendererObject renderer);
TQ3Status Q3Renderer_ModalConfigure(TQ3RendererObject renderer, TQ3DialogAnchor dialogAnchor, TQ3Boolean *canceled);
/* Empty string with success when the class has no nickname method;
   the buffer holds kQ3StringMaximumLength characters. */
TQ3Status Q3RendererClass_GetNickNameString(TQ3ObjectType rendererClassType, TQ3ObjectClassNameString rendererClassString);
/* Failure when the class has no configuration methods. */
TQ3Status Q3Renderer_GetConfigurationData(TQ3RendererObject renderer, unsigned char *dataBuffer, TQ3Uns32 bufferSize, TQ3Uns32 *actualDataSize);
TQ3Status Q3Renderer_SetConfigurationData(TQ3RendererObject renderer, unsigned char *dataBuffer, TQ3Uns32 bufferSize);
/* Accepted and ignored (the software renderers have no hardware). */
TQ3Status Q3InteractiveRenderer_SetDoubleBufferBypass(TQ3RendererObject renderer, TQ3Boolean bypass);
TQ3Status Q3InteractiveRenderer_SetPreferences(TQ3RendererObject renderer, TQ3Int32 vendorID, TQ3Int32 engineID);

Q3_EXTERN_C_END

#endif
