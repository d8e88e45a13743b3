/* 3D platform stand-in: a recording renderer class for tests (C++).
 *
 * A renderer class registered through the extension interface like any
 * other, whose methods record each call with the data it was given and
 * the view state at that moment, so that a test can check what a pass
 * delivers to a renderer. Geometry methods exist only for the geometry
 * types named at registration; other types arrive decomposed.
 *
 * Recorded method codes: 'rdcl' start frame, 'rdst' start pass, 'rded' end
 * pass, 'rdgm' geometry (key = type), 'rdxu' 'rdsu' 'rdyu' 'rdau' updates
 * (key = update key or attribute type; value = the value's bytes, none for
 * a null value), 'rdmc' modal configure. Up to four recording classes may
 * be registered at once.
 */
#ifndef QD3D_Q3_RECORDING_RENDERER_H
#define QD3D_Q3_RECORDING_RENDERER_H

#include "../qd3d.h"
#include "q3_pick.h"
#include "q3_renderers.h"
#include "q3_views.h"

#include <string>
#include <vector>

struct Q3RecordedCall {
    TQ3XMethodType method = 0;
    TQ3Int32 key = 0;
    bool hasValue = false;
    std::vector<unsigned char> value;
    /* geometry calls: the piece delivered (references held by the log) */
    TQ3GeometryObject geometry = nullptr;
    std::vector<TQ3Point3D> points;          /* trimeshes: 3 per triangle */
    std::vector<TQ3AttributeSet> vertexSets; /* parallel to points; for trimeshes
                                                made from the vertex arrays */
    TQ3AttributeSet ownSet = nullptr;        /* the geometry's own set */
    TQ3AttributeSet stateSet = nullptr;      /* the view's attribute state */
    TQ3Matrix4x4 localToWorld{};
    TQ3BackfacingStyle backfacing = kQ3BackfacingStyleBoth;
    TQ3FillStyle fill = kQ3FillStyleFilled;
    TQ3Uns32 pickID = 0;
    TQ3Uns32 geometrySerial = 0; /* Q3XView_GetGeometrySerial's answer */
};

struct Q3RecordingLog {
    std::vector<Q3RecordedCall> calls;
    /* answers of the end-pass method, used front first; Done when empty */
    std::vector<TQ3ViewStatus> endPassAnswers;
    /* configuration data kept by the set method and given by the get method */
    std::vector<unsigned char> configuration;
    TQ3Boolean configureCancels = kQ3False;
    void clear();
    ~Q3RecordingLog();
    /* The geometry calls only. */
    std::vector<const Q3RecordedCall *> geometry() const;
};

/* Registers a recording class under 'rddr' with geometry methods for
   geometryTypes and the given nickname (null: no nickname method). Null
   when four are registered or registration fails. */
TQ3XObjectClass Q3RecordingRenderer_Register(const char *className, const char *nickname, const TQ3ObjectType *geometryTypes, TQ3Uns32 count, TQ3ObjectType *classType);
/* Unregisters it (fails while renderers of it live). */
TQ3Status Q3RecordingRenderer_Unregister(TQ3XObjectClass recordingClass);
/* The log of a renderer of a recording class, or null. */
Q3RecordingLog *Q3RecordingRenderer_Log(TQ3RendererObject renderer);

#endif
