/* 3D platform stand-in: styles, shaders, textures and memory storage.
 *
 * Styles and shaders are view state when submitted: each applies to what is
 * submitted after it in the same pass, scoped by the enclosing group.
 *
 * Pixmap textures read their pixels from a storage object; 32-bit pixels
 * are native 32-bit words A|X<<24 | R<<16 | G<<8 | B whatever byte order the
 * pixmap declares (the filter declares big-endian words but writes native
 * ones, and the renderers read them as native words).
 */
#ifndef QD3D_Q3_STYLES_H
#define QD3D_Q3_STYLES_H

#include "q3_types.h"

enum {
    kQ3StyleTypeBackfacing = Q3_FOUR_CHAR('b', 'c', 'k', 'f'),
    kQ3StyleTypeOrientation = Q3_FOUR_CHAR('o', 'f', 'd', 'r'),
    kQ3StyleTypeInterpolation = Q3_FOUR_CHAR('i', 'n', 't', 'p'),
    kQ3StyleTypeFill = Q3_FOUR_CHAR('f', 'i', 's', 't'),
    kQ3StyleTypePickID = Q3_FOUR_CHAR('p', 'k', 'i', 'd'),
    kQ3StyleTypeHighlight = Q3_FOUR_CHAR('h', 'i', 'g', 'h'),
    kQ3StyleTypeReceiveShadows = Q3_FOUR_CHAR('r', 'c', 's', 'h'),
    kQ3StyleTypeAntiAlias = Q3_FOUR_CHAR('a', 'n', 't', 'i'),
    kQ3StyleTypeSubdivision = Q3_FOUR_CHAR('s', 'b', 'd', 'v'),

    kQ3ShaderTypeSurface = Q3_FOUR_CHAR('s', 'u', 's', 'h'),
    kQ3ShaderTypeIllumination = Q3_FOUR_CHAR('i', 'l', 's', 'h'),
    kQ3SurfaceShaderTypeTexture = Q3_FOUR_CHAR('t', 'x', 's', 'u'),
    kQ3IlluminationTypePhong = Q3_FOUR_CHAR('p', 'h', 'i', 'l'),
    kQ3IlluminationTypeLambert = Q3_FOUR_CHAR('l', 'm', 'i', 'l'),
    kQ3IlluminationTypeNULL = Q3_FOUR_CHAR('n', 'u', 'i', 'l'),

    kQ3TextureTypePixmap = Q3_FOUR_CHAR('t', 'x', 'p', 'm'),
    kQ3StorageTypeMemory = Q3_FOUR_CHAR('m', 'e', 'm', 's')
};

typedef enum TQ3BackfacingStyle {
    kQ3BackfacingStyleBoth = 0,
    kQ3BackfacingStyleRemove = 1,
    kQ3BackfacingStyleFlip = 2
} TQ3BackfacingStyle;

typedef enum TQ3OrientationStyle {
    kQ3OrientationStyleCounterClockwise = 0,
    kQ3OrientationStyleClockwise = 1
} TQ3OrientationStyle;

typedef enum TQ3InterpolationStyle {
    kQ3InterpolationStyleNone = 0,
    kQ3InterpolationStyleVertex = 1,
    kQ3InterpolationStylePixel = 2
} TQ3InterpolationStyle;

typedef enum TQ3FillStyle {
    kQ3FillStyleFilled = 0,
    kQ3FillStyleEdges = 1,
    kQ3FillStylePoints = 2
} TQ3FillStyle;

typedef enum TQ3SubdivisionMethod {
    kQ3SubdivisionMethodConstant = 0,
    kQ3SubdivisionMethodWorldSpace = 1,
    kQ3SubdivisionMethodScreenSpace = 2
} TQ3SubdivisionMethod;

/* Constant: c1, c2 segment counts; world space: c1 the longest edge;
   screen space: c1 the longest edge in pixels. */
typedef struct TQ3SubdivisionStyleData {
    TQ3SubdivisionMethod method;
    float c1, c2;
} TQ3SubdivisionStyleData;

typedef enum TQ3AntiAliasModeMasks {
    kQ3AntiAliasModeMaskEdges = 1 << 0,
    kQ3AntiAliasModeMaskFilled = 1 << 1
} TQ3AntiAliasModeMasks;
typedef TQ3Uns32 TQ3AntiAliasMode;

typedef struct TQ3AntiAliasStyleData {
    TQ3Switch state;
    TQ3AntiAliasMode mode;
    float quality;
} TQ3AntiAliasStyleData;

/* How texture coordinates outside [0, 1] are treated. */
typedef enum TQ3ShaderUVBoundary {
    kQ3ShaderUVBoundaryWrap = 0,
    kQ3ShaderUVBoundaryClamp = 1
} TQ3ShaderUVBoundary;

/* Pixmap pixel types. */
typedef enum TQ3PixelType {
    kQ3PixelTypeRGB32 = 0,
    kQ3PixelTypeARGB32 = 1,
    kQ3PixelTypeRGB16 = 2,
    kQ3PixelTypeARGB16 = 3,
    kQ3PixelTypeRGB16_565 = 4,
    kQ3PixelTypeRGB24 = 5
} TQ3PixelType;

/* A pixmap whose pixels live in a storage object. */
typedef struct TQ3StoragePixmap {
    TQ3StorageObject image;
    TQ3Uns32 width, height, rowBytes, pixelSize;
    TQ3PixelType pixelType;
    TQ3Endian bitOrder, byteOrder;
} TQ3StoragePixmap;

Q3_EXTERN_C_BEGIN

TQ3ObjectType Q3Style_GetType(TQ3StyleObject style);

TQ3StyleObject Q3BackfacingStyle_New(TQ3BackfacingStyle backfacingStyle);
TQ3Status Q3BackfacingStyle_Get(TQ3StyleObject backFacingObject, TQ3BackfacingStyle *backfacingStyle);
TQ3Status Q3BackfacingStyle_Set(TQ3StyleObject backFacingObject, TQ3BackfacingStyle backfacingStyle);

TQ3StyleObject Q3OrientationStyle_New(TQ3OrientationStyle frontFacingDirection);
TQ3Status Q3OrientationStyle_Get(TQ3StyleObject frontFacingDirectionObject, TQ3OrientationStyle *frontFacingDirection);
TQ3Status Q3OrientationStyle_Set(TQ3StyleObject frontFacingDirectionObject, TQ3OrientationStyle frontFacingDirection);

TQ3StyleObject Q3InterpolationStyle_New(TQ3InterpolationStyle interpolationStyle);
TQ3Status Q3InterpolationStyle_Get(TQ3StyleObject interpolationObject, TQ3InterpolationStyle *interpolationStyle);
TQ3Status Q3InterpolationStyle_Set(TQ3StyleObject interpolationObject, TQ3InterpolationStyle interpolationStyle);

TQ3StyleObject Q3FillStyle_New(TQ3FillStyle fillStyle);
TQ3Status Q3FillStyle_Get(TQ3StyleObject styleObject, TQ3FillStyle *fillStyle);
TQ3Status Q3FillStyle_Set(TQ3StyleObject styleObject, TQ3FillStyle fillStyle);

TQ3StyleObject Q3PickIDStyle_New(TQ3Uns32 id);
TQ3Status Q3PickIDStyle_Get(TQ3StyleObject pickIDObject, TQ3Uns32 *id);
TQ3Status Q3PickIDStyle_Set(TQ3StyleObject pickIDObject, TQ3Uns32 id);

/* Holds its own reference of the attribute set (null allowed). */
TQ3StyleObject Q3HighlightStyle_New(TQ3AttributeSet highlightAttribute);
TQ3Status Q3HighlightStyle_Get(TQ3StyleObject highlight, TQ3AttributeSet *highlightAttribute);
TQ3Status Q3HighlightStyle_Set(TQ3StyleObject highlight, TQ3AttributeSet highlightAttribute);

TQ3StyleObject Q3ReceiveShadowsStyle_New(TQ3Boolean receives);
TQ3Status Q3ReceiveShadowsStyle_Get(TQ3StyleObject styleObject, TQ3Boolean *receives);
TQ3Status Q3ReceiveShadowsStyle_Set(TQ3StyleObject styleObject, TQ3Boolean receives);

TQ3StyleObject Q3AntiAliasStyle_New(const TQ3AntiAliasStyleData *data);
TQ3Status Q3AntiAliasStyle_GetData(TQ3StyleObject styleObject, TQ3AntiAliasStyleData *data);
TQ3Status Q3AntiAliasStyle_SetData(TQ3StyleObject styleObject, const TQ3AntiAliasStyleData *data);

/* Refused: constant counts below 1, world or screen sizes not above 0. */
TQ3StyleObject Q3SubdivisionStyle_New(const TQ3SubdivisionStyleData *data);
TQ3Status Q3SubdivisionStyle_GetData(TQ3StyleObject subdiv, TQ3SubdivisionStyleData *data);
TQ3Status Q3SubdivisionStyle_SetData(TQ3StyleObject subdiv, const TQ3SubdivisionStyleData *data);

/* Shaders. The UV transform is applied as u' = m0 u + m3 v + m6,
   v' = m1 u + m4 v + m7 (value[0][0]=m0, [0][1]=m1, [1][0]=m3 ...). */
TQ3ObjectType Q3Shader_GetType(TQ3ShaderObject shader);
TQ3Status Q3Shader_GetUVTransform(TQ3ShaderObject shader, TQ3Matrix3x3 *uvTransform);
TQ3Status Q3Shader_SetUVTransform(TQ3ShaderObject shader, const TQ3Matrix3x3 *uvTransform);
TQ3Status Q3Shader_GetUBoundary(TQ3ShaderObject shader, TQ3ShaderUVBoundary *uBoundary);
TQ3Status Q3Shader_SetUBoundary(TQ3ShaderObject shader, TQ3ShaderUVBoundary uBoundary);
TQ3Status Q3Shader_GetVBoundary(TQ3ShaderObject shader, TQ3ShaderUVBoundary *vBoundary);
TQ3Status Q3Shader_SetVBoundary(TQ3ShaderObject shader, TQ3ShaderUVBoundary vBoundary);

TQ3ObjectType Q3IlluminationShader_GetType(TQ3ShaderObject shader);
TQ3ShaderObject Q3PhongIllumination_New(void);
TQ3ShaderObject Q3LambertIllumination_New(void);
TQ3ShaderObject Q3NULLIllumination_New(void);

TQ3ObjectType Q3SurfaceShader_GetType(TQ3SurfaceShaderObject shader);
/* Holds its own reference of the texture (null not allowed). */
TQ3ShaderObject Q3TextureShader_New(TQ3TextureObject texture);
TQ3Status Q3TextureShader_GetTexture(TQ3ShaderObject shader, TQ3TextureObject *texture);
TQ3Status Q3TextureShader_SetTexture(TQ3ShaderObject shader, TQ3TextureObject texture);

TQ3ObjectType Q3Texture_GetType(TQ3TextureObject texture);
TQ3Status Q3Texture_GetWidth(TQ3TextureObject texture, TQ3Uns32 *width);
TQ3Status Q3Texture_GetHeight(TQ3TextureObject texture, TQ3Uns32 *height);
/* The texture holds its own reference of the storage, whose valid size
   must cover rowBytes x height. */
TQ3TextureObject Q3PixmapTexture_New(const TQ3StoragePixmap *pixmap);
TQ3Status Q3PixmapTexture_GetPixmap(TQ3TextureObject texture, TQ3StoragePixmap *pixmap);
TQ3Status Q3PixmapTexture_SetPixmap(TQ3TextureObject texture, const TQ3StoragePixmap *pixmap);

TQ3ObjectType Q3Storage_GetType(TQ3StorageObject storage);
TQ3Status Q3Storage_GetSize(TQ3StorageObject storage, TQ3Uns32 *size);
/* A storage owning a copy of the bytes (buffer may be null for an empty,
   growable storage). */
TQ3StorageObject Q3MemoryStorage_New(const unsigned char *buffer, TQ3Uns32 validSize);
/* A storage over the caller's buffer: not copied, not freed, never grown. */
TQ3StorageObject Q3MemoryStorage_NewBuffer(unsigned char *buffer, TQ3Uns32 validSize, TQ3Uns32 bufferSize);
/* The storage's own buffer (no copy). */
TQ3Status Q3MemoryStorage_GetBuffer(TQ3StorageObject storage, unsigned char **buffer, TQ3Uns32 *validSize, TQ3Uns32 *bufferSize);

Q3_EXTERN_C_END

#endif
