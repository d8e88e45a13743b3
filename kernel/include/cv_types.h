/* cv_types.h - the kernel's scalar and small record types.
 *
 * Fixed-width integers everywhere a width is part of the interface;
 * CtWord is the one pointer-sized integer, used where a value may carry
 * either a number or a pointer. */
#ifndef CV_TYPES_H
#define CV_TYPES_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

typedef int32_t CtInt32;
typedef uint32_t CtNat32;
typedef int64_t CtInt64;
typedef int16_t CtInt16;
typedef uint16_t CtNat16;
typedef uint8_t CtNat8;
typedef float CtFloat;
typedef double CtDouble;
typedef CtInt32 CtBoolean;
typedef CtNat32 CtEnum;
typedef CtNat32 CtBitfield;
typedef const char *CtString;
typedef void *CtPointer;
typedef uintptr_t CtWord;

/* Every kernel operation answers a CtStatus (see cv_status.h). */
typedef CtNat32 CtStatus;

/* Module versions: major << 24 | minor << 16 | patch << 8 | flags | stage | revision. */
typedef CtNat32 CtVersion;

/* Identifiers routed by their high half, the owning module's id. */
typedef CtNat32 CtControl;
typedef CtNat32 CtExecute;
typedef CtNat32 CtCallBack;

/* A function of any signature, as carried by CtData and callbacks; the
 * receiver casts it back to the signature its identifier documents. */
typedef void (*CtFunction)(void);

#define CV_FALSE 0
#define CV_TRUE 1

typedef struct CtColour {
  CtFloat red, green, blue;
} CtColour;

typedef struct CtVector {
  CtFloat x, y, z;
} CtVector;

typedef struct CtPoint {
  CtFloat x, y, z;
} CtPoint;

/* A homogeneous screen point. */
typedef struct CtHPoint {
  CtFloat x, y, z, w;
} CtHPoint;

typedef struct CtDoublePoint {
  CtDouble x, y, z;
} CtDoublePoint;

typedef struct CtDoubleVector {
  CtDouble x, y, z;
} CtDoubleVector;

/* Six floats: x min, x max, y min, y max, z min, z max. */
typedef struct CtBounds {
  CtFloat xmin, xmax, ymin, ymax, zmin, zmax;
} CtBounds;

/* 4x4 doubles, row-major: element (row i, column j) is number 4i + j;
 * points are row vectors, the translation lies in the fourth row. */
typedef CtDouble CtMatrix[16];

#endif
