/* 3D platform stand-in: the extension interface.
 *
 * New classes are registered under a parent type with a metahandler: a
 * function that answers, for a method type (a four-character code), the
 * method, or null for "not provided". A class asks its own metahandler
 * first and then its parent's. Objects of a registered class carry
 * instanceSize bytes of zeroed private instance data per registered class in
 * their ancestry (Q3XObjectClass_GetPrivate); the class's new method is
 * called after creation and its delete method before the object is freed.
 *
 * Two "methods" are values rather than functions; the metahandler answers
 * the value cast to TQ3XFunctionPointer:
 *   'inht' (attribute inherit): non-null (kQ3True) = the attribute is
 *          inherited from parent sets by Q3AttributeSet_Inherit; null = not;
 *   'vrsn' (class version): the version number.
 *
 * Element and attribute classes: the set code calls their methods as
 * q3_sets.h describes (copy-add, copy-replace, copy-get, copy-duplicate,
 * copy-inherit, delete). Without a copy method the element's bytes are
 * copied; without copy-replace the old value is deleted and the new one
 * copied in with copy-add.
 *
 * The binary file primitives read and write little-endian values over a
 * memory storage; strings are NUL-terminated, padded with zeros to a
 * multiple of 4 bytes.
 */
#ifndef QD3D_Q3_EXTENSION_H
#define QD3D_Q3_EXTENSION_H

#include "q3_types.h"
#include "q3_objects.h"

typedef struct OpaqueTQ3XObjectClass *TQ3XObjectClass;
typedef void (*TQ3XFunctionPointer)(void);
typedef TQ3XFunctionPointer (*TQ3XMetaHandler)(TQ3XMethodType methodType);

enum {
    kQ3XMethodTypeObjectNew = Q3_FOUR_CHAR('n', 'e', 'w', 'o'),
    kQ3XMethodTypeObjectDelete = Q3_FOUR_CHAR('d', 'l', 't', 'e'),
    kQ3XMethodTypeObjectDuplicate = Q3_FOUR_CHAR('d', 'u', 'p', 'l'),
    kQ3XMethodTypeObjectClassVersion = Q3_FOUR_CHAR('v', 'r', 's', 'n'),
    kQ3XMethodTypeObjectTraverse = Q3_FOUR_CHAR('t', 'r', 'v', 's'),
    kQ3XMethodTypeObjectReadData = Q3_FOUR_CHAR('r', 'd', 'd', 't'),
    kQ3XMethodTypeObjectRead = Q3_FOUR_CHAR('r', 'e', 'a', 'd'),
    kQ3XMethodTypeObjectWrite = Q3_FOUR_CHAR('w', 'r', 'i', 't'),
    kQ3XMethodTypeElementCopyAdd = Q3_FOUR_CHAR('e', 'c', 'p', 'a'),
    kQ3XMethodTypeElementCopyReplace = Q3_FOUR_CHAR('e', 'c', 'p', 'r'),
    kQ3XMethodTypeElementCopyGet = Q3_FOUR_CHAR('e', 'c', 'p', 'g'),
    kQ3XMethodTypeElementCopyDuplicate = Q3_FOUR_CHAR('e', 'c', 'p', 'd'),
    kQ3XMethodTypeElementDelete = Q3_FOUR_CHAR('e', 'd', 'e', 'l'),
    kQ3XMethodTypeAttributeInherit = Q3_FOUR_CHAR('i', 'n', 'h', 't'),
    kQ3XMethodTypeAttributeCopyInherit = Q3_FOUR_CHAR('a', 'c', 'p', 'i'),

    /* Renderer classes. */
    kQ3XMethodTypeRendererStartFrame = Q3_FOUR_CHAR('r', 'd', 'c', 'l'),
    kQ3XMethodTypeRendererStartPass = Q3_FOUR_CHAR('r', 'd', 's', 't'),
    kQ3XMethodTypeRendererEndPass = Q3_FOUR_CHAR('r', 'd', 'e', 'd'),
    kQ3XMethodTypeRendererFlushFrame = Q3_FOUR_CHAR('r', 'd', 'f', 'l'),
    kQ3XMethodTypeRendererCancel = Q3_FOUR_CHAR('r', 'd', 'a', 'b'),
    kQ3XMethodTypeRendererIsBoundingBoxVisible = Q3_FOUR_CHAR('r', 'd', 'b', 'x'),
    kQ3XMethodTypeRendererSubmitGeometryMetaHandler = Q3_FOUR_CHAR('r', 'd', 'g', 'm'),
    kQ3XMethodTypeRendererUpdateMatrixMetaHandler = Q3_FOUR_CHAR('r', 'd', 'x', 'u'),
    kQ3XMethodTypeRendererUpdateShaderMetaHandler = Q3_FOUR_CHAR('r', 'd', 's', 'u'),
    kQ3XMethodTypeRendererUpdateStyleMetaHandler = Q3_FOUR_CHAR('r', 'd', 'y', 'u'),
    kQ3XMethodTypeRendererUpdateAttributeMetaHandler = Q3_FOUR_CHAR('r', 'd', 'a', 'u'),
    kQ3XMethodTypeRendererGetConfigurationData = Q3_FOUR_CHAR('r', 'd', 'g', 'p'),
    kQ3XMethodTypeRendererSetConfigurationData = Q3_FOUR_CHAR('r', 'd', 's', 'p'),
    kQ3XMethodTypeRendererModalConfigure = Q3_FOUR_CHAR('r', 'd', 'm', 'c'),
    kQ3XMethodTypeRendererGetNickNameString = Q3_FOUR_CHAR('r', 'd', 'n', 's'),
    kQ3XMethodTypeRendererUpdateMatrixLocalToWorld = Q3_FOUR_CHAR('u', 'l', 'w', 'x'),
    kQ3XMethodTypeRendererUpdateMatrixLocalToFrustum = Q3_FOUR_CHAR('u', 'l', 'f', 'x'),
    kQ3XMethodTypeRendererUpdateMatrixWorldToFrustum = Q3_FOUR_CHAR('u', 'w', 'f', 'x'),
    kQ3XMethodTypeRendererUpdateMatrixLocalToWorldInverseTranspose = Q3_FOUR_CHAR('u', 'l', 'w', 't'),
    kQ3XMethodTypeRendererUpdateShaderSurface = Q3_FOUR_CHAR('s', 'u', 's', 'h'),
    kQ3XMethodTypeRendererUpdateShaderIllumination = Q3_FOUR_CHAR('i', 'l', 's', 'h')
};

/* Object methods. new: after creation, with the class's private data and
   the creation parameters (may be null); failure destroys the object.
   delete: before the object is freed. */
typedef TQ3Status (*TQ3XObjectNewMethod)(TQ3Object object, void *privateData, const void *parameters);
typedef void (*TQ3XObjectDeleteMethod)(TQ3Object object, void *privateData);

/* Element methods. */
typedef TQ3Status (*TQ3XElementCopyAddMethod)(const void *fromAPIElement, void *toInternalElement);
typedef TQ3Status (*TQ3XElementCopyReplaceMethod)(const void *fromAPIElement, void *ofInternalElement);
typedef TQ3Status (*TQ3XElementCopyGetMethod)(const void *fromInternalElement, void *toAPIElement);
typedef TQ3Status (*TQ3XElementCopyDuplicateMethod)(const void *fromInternalElement, void *toInternalElement);
typedef TQ3Status (*TQ3XElementDeleteMethod)(void *internalElement);
typedef TQ3Status (*TQ3XAttributeCopyInheritMethod)(const void *fromInternalElement, void *toInternalElement);
/* Reads an element's data from a file and adds it to the set (parent). */
typedef TQ3Status (*TQ3XObjectReadDataMethod)(TQ3Object parentObject, TQ3FileObject file);
typedef TQ3Status (*TQ3XObjectTraverseMethod)(TQ3Object object, void *data, TQ3ViewObject view);
typedef TQ3Status (*TQ3XObjectWriteMethod)(const void *object, TQ3FileObject file);

Q3_EXTERN_C_BEGIN

void Q3XError_Post(TQ3Error error);

/* A class under parentType. classType is set to the new type. Answers null
   when the parent is unknown or the name is already registered. */
TQ3XObjectClass Q3XObjectHierarchy_RegisterClass(TQ3ObjectType parentType, TQ3ObjectType *classType, const char *className, TQ3XMetaHandler metaHandler, TQ3XMetaHandler virtualMetaHandler, TQ3Uns32 methodsSize, TQ3Uns32 instanceSize);
/* Fails for built-in classes and for classes that still have instances
   (objects, set elements) or subclasses. */
TQ3Status Q3XObjectHierarchy_UnregisterClass(TQ3XObjectClass objectClass);
TQ3XObjectClass Q3XObjectHierarchy_FindClassByType(TQ3ObjectType theType);
TQ3Status Q3XObjectClass_GetType(TQ3XObjectClass objectClass, TQ3ObjectType *theType);
/* The class's method (its own metahandler, then its ancestors'). */
TQ3XFunctionPointer Q3XObjectClass_GetMethod(TQ3XObjectClass objectClass, TQ3XMethodType methodType);
/* The object's private data for this class; null when the object is not
   an instance of the class (or the class has no instance data). */
void *Q3XObjectClass_GetPrivate(TQ3XObjectClass objectClass, TQ3Object targetObject);

/* A custom element class. *elementType may name a wanted type; when it is
   0 or taken, a fresh one is assigned. The answer is always in *elementType. */
TQ3XObjectClass Q3XElementClass_Register(TQ3ElementType *elementType, const char *name, TQ3Uns32 sizeOfElement, TQ3XMetaHandler metaHandler);
/* A custom attribute class (a fresh type above the standard types). */
TQ3XObjectClass Q3XAttributeClass_Register(TQ3AttributeType *attributeType, const char *creatorName, TQ3Uns32 sizeOfElement, TQ3XMetaHandler metaHandler);

/* Bit (type - 1) for each standard attribute type present. */
TQ3Uns32 Q3XAttributeSet_GetMask(TQ3AttributeSet attributeSet);
/* The stored value itself (no copy), valid until the attribute is cleared
   or replaced by a different class or the set dies; null when absent. */
void *Q3XAttributeSet_GetPointer(TQ3AttributeSet attributeSet, TQ3AttributeType attributeType);

/* Files over memory storage. */
typedef enum TQ3FileMode { kQ3FileModeNormal = 0 } TQ3FileMode;
TQ3FileObject Q3File_New(void);
/* The file holds its own reference of the storage. */
TQ3Status Q3File_SetStorage(TQ3FileObject theFile, TQ3StorageObject storage);
TQ3Status Q3File_GetStorage(TQ3FileObject theFile, TQ3StorageObject *storage);
/* Read from the start of the storage's valid bytes. */
TQ3Status Q3File_OpenRead(TQ3FileObject theFile, TQ3FileMode *mode);
/* Write from the start; the storage's valid size becomes what is written. */
TQ3Status Q3File_OpenWrite(TQ3FileObject theFile, TQ3FileMode mode);
TQ3Status Q3File_Close(TQ3FileObject theFile);
TQ3Boolean Q3File_IsEndOfData(TQ3FileObject theFile);

/* Each fails, leaving the value untouched, at the end of the data. */
TQ3Status Q3Uns8_Read(TQ3Uns8 *data, TQ3FileObject theFile);
TQ3Status Q3Uns16_Read(TQ3Uns16 *data, TQ3FileObject theFile);
TQ3Status Q3Uns32_Read(TQ3Uns32 *data, TQ3FileObject theFile);
TQ3Status Q3Int32_Read(TQ3Int32 *data, TQ3FileObject theFile);
TQ3Status Q3Float32_Read(TQ3Float32 *data, TQ3FileObject theFile);
TQ3Status Q3Float64_Read(TQ3Float64 *data, TQ3FileObject theFile);
/* *length on entry: the buffer's size (0 = kQ3StringMaximumLength); on
   exit: the characters stored, without the terminator. The text is always
   terminated; a longer string is consumed whole and cut to fit. */
TQ3Status Q3String_Read(char *data, TQ3Uns32 *length, TQ3FileObject theFile);
TQ3Status Q3Int32_Write(TQ3Int32 data, TQ3FileObject theFile);
/* Reads one object: its type code (Uns32), then its data. The only kind
   stored this way is the C string ('strc', then a String); anything else
   answers null with kQ3ErrorUnsupportedFunctionality, consuming nothing. */
TQ3Object Q3File_ReadObject(TQ3FileObject theFile);

Q3_EXTERN_C_END

#endif
