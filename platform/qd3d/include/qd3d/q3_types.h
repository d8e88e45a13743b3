/* 3D platform stand-in: basic value types.
 *
 * This layer stands in for the retained-mode 3D graphics library that the
 * renderer front end and the image-editor filter were written against. These
 * are the value types both sides fill and read directly; their layouts are
 * the ones the callers rely on (all fields 32-bit or float, handles
 * pointer-sized). Matrices are row-major with points as row vectors
 * (p' = p x M, translation in row 3).
 */
#ifndef QD3D_Q3_TYPES_H
#define QD3D_Q3_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define Q3_EXTERN_C_BEGIN extern "C" {
#define Q3_EXTERN_C_END }
#else
#define Q3_EXTERN_C_BEGIN
#define Q3_EXTERN_C_END
#endif

/* A four-character code with the first character in the most significant byte. */
#define Q3_FOUR_CHAR(a, b, c, d) \
    ((((uint32_t)(uint8_t)(a)) << 24) | (((uint32_t)(uint8_t)(b)) << 16) | \
     (((uint32_t)(uint8_t)(c)) << 8) | ((uint32_t)(uint8_t)(d)))

typedef uint8_t  TQ3Uns8;
typedef int8_t   TQ3Int8;
typedef uint16_t TQ3Uns16;
typedef int16_t  TQ3Int16;
typedef uint32_t TQ3Uns32;
typedef int32_t  TQ3Int32;
typedef float    TQ3Float32;
typedef double   TQ3Float64;

typedef enum TQ3Boolean { kQ3False = 0, kQ3True = 1 } TQ3Boolean;
typedef enum TQ3Status { kQ3Failure = 0, kQ3Success = 1 } TQ3Status;
typedef enum TQ3Switch { kQ3Off = 0, kQ3On = 1 } TQ3Switch;
typedef enum TQ3Axis { kQ3AxisX = 0, kQ3AxisY = 1, kQ3AxisZ = 2 } TQ3Axis;
typedef enum TQ3Endian { kQ3EndianBig = 0, kQ3EndianLittle = 1 } TQ3Endian;

typedef TQ3Int32 TQ3ObjectType;
typedef TQ3Int32 TQ3ElementType;
typedef TQ3Int32 TQ3AttributeType;
typedef TQ3Uns32 TQ3XMethodType;

typedef struct TQ3Param2D { float u, v; } TQ3Param2D;
typedef struct TQ3Point2D { float x, y; } TQ3Point2D;
typedef struct TQ3Point3D { float x, y, z; } TQ3Point3D;
typedef struct TQ3Vector2D { float x, y; } TQ3Vector2D;
typedef struct TQ3Vector3D { float x, y, z; } TQ3Vector3D;
typedef struct TQ3RationalPoint4D { float x, y, z, w; } TQ3RationalPoint4D;
typedef struct TQ3PolarPoint { float r, theta; } TQ3PolarPoint;
typedef struct TQ3Quaternion { float w, x, y, z; } TQ3Quaternion;
typedef struct TQ3ColorRGB { float r, g, b; } TQ3ColorRGB;
typedef struct TQ3ColorARGB { float a, r, g, b; } TQ3ColorARGB;
typedef struct TQ3Matrix3x3 { float value[3][3]; } TQ3Matrix3x3;
typedef struct TQ3Matrix4x4 { float value[4][4]; } TQ3Matrix4x4;
typedef struct TQ3Area { TQ3Point2D min, max; } TQ3Area;

typedef struct TQ3BoundingBox {
    TQ3Point3D min, max;
    TQ3Boolean isEmpty;
} TQ3BoundingBox;

typedef struct TQ3BoundingSphere {
    TQ3Point3D origin;
    float radius;
    TQ3Boolean isEmpty;
} TQ3BoundingSphere;

/* A 1-bit image; bitOrder kQ3EndianBig means the leftmost pixel is the most
   significant bit. */
typedef struct TQ3Bitmap {
    TQ3Uns8 *image;
    TQ3Uns32 width, height, rowBytes;
    TQ3Endian bitOrder;
} TQ3Bitmap;

/* Objects. Every kind of object is the same opaque handle; the per-kind
   names only document what a call expects. */
typedef struct OpaqueTQ3Object *TQ3Object;
typedef TQ3Object TQ3SharedObject;
typedef TQ3Object TQ3ShapeObject;
typedef TQ3Object TQ3GeometryObject;
typedef TQ3Object TQ3GroupObject;
typedef TQ3Object TQ3SetObject;
typedef TQ3Object TQ3AttributeSet;
typedef TQ3Object TQ3ElementObject;
typedef TQ3Object TQ3TransformObject;
typedef TQ3Object TQ3StyleObject;
typedef TQ3Object TQ3ShaderObject;
typedef TQ3Object TQ3SurfaceShaderObject;
typedef TQ3Object TQ3IlluminationShaderObject;
typedef TQ3Object TQ3TextureObject;
typedef TQ3Object TQ3StorageObject;
typedef TQ3Object TQ3StringObject;
typedef TQ3Object TQ3LightObject;
typedef TQ3Object TQ3CameraObject;
typedef TQ3Object TQ3DrawContextObject;
typedef TQ3Object TQ3RendererObject;
typedef TQ3Object TQ3ViewObject;
typedef TQ3Object TQ3PickObject;
typedef TQ3Object TQ3FileObject;

/* A point with an optional attribute set (null = none). */
typedef struct TQ3Vertex3D {
    TQ3Point3D point;
    TQ3AttributeSet attributeSet;
} TQ3Vertex3D;

#endif
