/* 3D platform stand-in: library, objects, reference counts, errors, class
 * hierarchy queries and string objects.
 *
 * Every object starts with one reference. Q3Object_Dispose drops one and
 * frees the object at zero; Q3Shared_GetReference adds one to a shared
 * object (sets, geometry, groups, shaders, textures, storage, strings...).
 * Calls that hand out an object ("Get" calls answering an object) always
 * hand out a new reference that the caller disposes.
 *
 * Class hierarchy (type codes; each class IsType of all its ancestors):
 *   object
 *     shared 'shrd'
 *       shape 'shap'
 *         geometry 'gmtr' (point 'pnt ', line 'line', polyline 'plyl',
 *           triangle 'trng', polygon 'plyg', general polygon 'gpgn',
 *           triangle grid 'tgrd', triangle mesh 'tmsh', mesh 'mesh',
 *           box 'box ', cone 'cone', ellipsoid 'elpd', marker 'mrkr',
 *           NURBS curve 'nrbc')
 *         group 'grup' (display group 'dspg' > ordered display group
 *           'ordg'; light group 'lghg')
 *         transform 'xfrm', style 'styl', shader 'shdr', light 'lght',
 *         camera 'cmra'
 *       set ' set' > attribute set 'attr'
 *       string 'strn' > C string 'strc'
 *       texture 'txtr', storage 'strg', draw context 'dctx',
 *       renderer 'rddr', file 'file'
 *     element 'elmn' > attribute element 'atel' (custom element classes)
 *     view 'view'
 * Custom classes registered through the extension interface get fresh type
 * numbers (above 0xFFFF and below any printable four-character code) unless
 * they ask for a free code.
 */
#ifndef QD3D_Q3_OBJECTS_H
#define QD3D_Q3_OBJECTS_H

#include "q3_types.h"

enum {
    kQ3ObjectTypeInvalid = 0,
    kQ3ObjectTypeShared = Q3_FOUR_CHAR('s', 'h', 'r', 'd'),
    kQ3SharedTypeShape = Q3_FOUR_CHAR('s', 'h', 'a', 'p'),
    kQ3ShapeTypeGeometry = Q3_FOUR_CHAR('g', 'm', 't', 'r'),
    kQ3ShapeTypeGroup = Q3_FOUR_CHAR('g', 'r', 'u', 'p'),
    kQ3ShapeTypeTransform = Q3_FOUR_CHAR('x', 'f', 'r', 'm'),
    kQ3ShapeTypeStyle = Q3_FOUR_CHAR('s', 't', 'y', 'l'),
    kQ3ShapeTypeShader = Q3_FOUR_CHAR('s', 'h', 'd', 'r'),
    kQ3ShapeTypeLight = Q3_FOUR_CHAR('l', 'g', 'h', 't'),
    kQ3ShapeTypeCamera = Q3_FOUR_CHAR('c', 'm', 'r', 'a'),
    kQ3SharedTypeSet = Q3_FOUR_CHAR(' ', 's', 'e', 't'),
    kQ3SetTypeAttribute = Q3_FOUR_CHAR('a', 't', 't', 'r'),
    kQ3SharedTypeString = Q3_FOUR_CHAR('s', 't', 'r', 'n'),
    kQ3StringTypeCString = Q3_FOUR_CHAR('s', 't', 'r', 'c'),
    kQ3SharedTypeTexture = Q3_FOUR_CHAR('t', 'x', 't', 'r'),
    kQ3SharedTypeStorage = Q3_FOUR_CHAR('s', 't', 'r', 'g'),
    kQ3SharedTypeDrawContext = Q3_FOUR_CHAR('d', 'c', 't', 'x'),
    kQ3SharedTypeRenderer = Q3_FOUR_CHAR('r', 'd', 'd', 'r'),
    kQ3SharedTypeFile = Q3_FOUR_CHAR('f', 'i', 'l', 'e'),
    kQ3ObjectTypeElement = Q3_FOUR_CHAR('e', 'l', 'm', 'n'),
    kQ3ElementTypeAttribute = Q3_FOUR_CHAR('a', 't', 'e', 'l'),
    kQ3ObjectTypeView = Q3_FOUR_CHAR('v', 'i', 'e', 'w')
};

/* Errors. Q3Error_Get answers the latest error posted since the previous
   call and clears the queue; kQ3ErrorNone when nothing is pending. */
typedef TQ3Int32 TQ3Error;
enum {
    kQ3ErrorNone = 0,
    kQ3ErrorNotInitialized = -28600,
    kQ3ErrorNULLParameter = -28601,
    kQ3ErrorInvalidObject = -28602,
    kQ3ErrorInvalidParameter = -28603,
    kQ3ErrorInvalidData = -28604,
    kQ3ErrorOutOfMemory = -28605,
    kQ3ErrorClassNotFound = -28606,
    kQ3ErrorClassAlreadyRegistered = -28607,
    kQ3ErrorClassInUse = -28608,
    kQ3ErrorNotShared = -28609,
    kQ3ErrorInvalidPosition = -28610,
    kQ3ErrorElementNotFound = -28611,
    kQ3ErrorMethodFailed = -28612,
    kQ3ErrorAccessRestricted = -28613,
    kQ3ErrorEndOfFile = -28614,
    kQ3ErrorFileNotOpen = -28615,
    kQ3ErrorUnsupportedFunctionality = -28616
};

/* Length of the class-name buffers of the hierarchy calls (terminator
   included). */
#define kQ3StringMaximumLength 1024
typedef char TQ3ObjectClassNameString[kQ3StringMaximumLength];

/* Direct subclasses of a class. classTypes belongs to the library until
   Q3ObjectHierarchy_EmptySubClassData. */
typedef struct TQ3SubClassData {
    TQ3Uns32 numClasses;
    TQ3ObjectType *classTypes;
} TQ3SubClassData;

Q3_EXTERN_C_BEGIN

/* Start and stop; starts nest (each Q3Initialize needs a Q3Exit). */
TQ3Status Q3Initialize(void);
TQ3Status Q3Exit(void);
TQ3Boolean Q3IsInitialized(void);
/* Answers 1.5, or what Q3Testing_SetVersion set. */
TQ3Status Q3GetVersion(TQ3Uns32 *majorRevision, TQ3Uns32 *minorRevision);
/* Stand-in only, for tests of programs that check the version: the
   version Q3GetVersion answers from now on. */
void Q3Testing_SetVersion(TQ3Uns32 majorRevision, TQ3Uns32 minorRevision);

TQ3Error Q3Error_Get(TQ3Error *firstError);

TQ3Status Q3Object_Dispose(TQ3Object object);
/* Sets and C strings only; answers null with an error for other kinds. */
TQ3Object Q3Object_Duplicate(TQ3Object object);
TQ3Boolean Q3Object_IsType(TQ3Object object, TQ3ObjectType type);
/* The type of the object's class just below the root ('shrd', 'view'...). */
TQ3ObjectType Q3Object_GetType(TQ3Object object);
TQ3ObjectType Q3Object_GetLeafType(TQ3Object object);
/* Geometry, groups, transforms, styles, shaders and attribute sets. */
TQ3Boolean Q3Object_IsDrawable(TQ3Object object);

TQ3SharedObject Q3Shared_GetReference(TQ3SharedObject object);
TQ3ObjectType Q3Shared_GetType(TQ3SharedObject object);
TQ3ObjectType Q3Shape_GetType(TQ3ShapeObject shape);
/* The plain element set of a shape: new reference or null. */
TQ3Status Q3Shape_GetSet(TQ3ShapeObject shape, TQ3SetObject *set);
TQ3Status Q3Shape_SetSet(TQ3ShapeObject shape, TQ3SetObject set);

TQ3Status Q3ObjectHierarchy_GetSubClassData(TQ3ObjectType parentType, TQ3SubClassData *subClassData);
TQ3Status Q3ObjectHierarchy_EmptySubClassData(TQ3SubClassData *subClassData);
TQ3Status Q3ObjectHierarchy_GetStringFromType(TQ3ObjectType objectClassType, TQ3ObjectClassNameString objectClassString);
TQ3Status Q3ObjectHierarchy_GetTypeFromString(const char *objectClassString, TQ3ObjectType *objectClassType);
TQ3Boolean Q3ObjectHierarchy_IsTypeRegistered(TQ3ObjectType objectClassType);
TQ3Boolean Q3ObjectHierarchy_IsNameRegistered(const char *objectClassName);

/* C string objects: GetString hands out a malloc'd copy released by
   Q3CString_EmptyData. */
TQ3StringObject Q3CString_New(const char *str);
TQ3Status Q3CString_GetString(TQ3StringObject stringObj, char **str);
TQ3Status Q3CString_SetString(TQ3StringObject stringObj, const char *str);
TQ3Status Q3CString_EmptyData(char **str);

Q3_EXTERN_C_END

#endif
