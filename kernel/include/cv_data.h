/* cv_data.h - CtData, the kernel's tagged value.
 *
 * A 32-bit tag, then the value at offset 8: a union aligned for a double,
 * six 32-bit words long, 32 bytes in all. Values are stored as they are:
 * strings and pointers are neither copied nor owned. The accessors are
 * plain inline operations: a setter writes tag and value, a getter reads
 * the value without looking at the tag (no conversion, no status).
 *
 * Arrays keep their element count in the first value word and the pointer
 * to the first element in the second 8-byte slot of the value (offset 16),
 * so that the pointer stays aligned on 64-bit. */
#ifndef CV_DATA_H
#define CV_DATA_H

#include "cv_export.h"
#include "cv_types.h"

typedef enum CtDataType {
  CV_TYPE_NULL = 0,
  CV_TYPE_INT32 = 1,
  CV_TYPE_NAT32 = 2,
  CV_TYPE_FLOAT = 3,
  CV_TYPE_DOUBLE = 4,
  CV_TYPE_ENUM = 5,
  CV_TYPE_BOOLEAN = 6,
  CV_TYPE_COLOUR = 7,
  CV_TYPE_VECTOR = 8,
  CV_TYPE_POINT = 9,
  CV_TYPE_STRING = 10,
  CV_TYPE_POINTER = 11,
  CV_TYPE_INT32_PTR = 12,
  CV_TYPE_NAT32_PTR = 13,
  CV_TYPE_FLOAT_PTR = 14,
  CV_TYPE_DOUBLE_PTR = 15,
  CV_TYPE_ENUM_PTR = 16,
  CV_TYPE_BOOLEAN_PTR = 17,
  CV_TYPE_COLOUR_PTR = 18,
  CV_TYPE_VECTOR_PTR = 19,
  CV_TYPE_POINT_PTR = 20,
  CV_TYPE_STATUS = 21,
  CV_TYPE_FUNCTION = 22,
  CV_TYPE_INT32_ARRAY = 23,
  CV_TYPE_NAT32_ARRAY = 24,
  CV_TYPE_FLOAT_ARRAY = 25,
  CV_TYPE_DOUBLE_ARRAY = 26,
  CV_TYPE_ENUM_ARRAY = 27,
  CV_TYPE_DATA = 28,
  CV_TYPE_DATA_PTR = 29,
  CV_TYPE_DATA_ARRAY = 30,
  CV_TYPE_HPOINT = 31,
  CV_TYPE_POINTER_ARRAY = 32,
  CV_TYPE_INT16 = 33,
  CV_TYPE_NAT16 = 34,
  CV_TYPE_BITFIELD = 39,
  CV_TYPE_DOUBLE_POINT = 42,
  CV_TYPE_DOUBLE_VECTOR = 43,
  CV_TYPE_BOUNDS = 44
} CtDataType;

typedef struct CtData {
  CtDataType type;
  union {
    CtInt32 i32;
    CtNat32 n32;
    CtFloat f32;
    CtDouble f64;
    CtPointer ptr;
    CtString str;
    CtFunction fn;
    CtNat32 words[6];
    CtFloat floats[6];
    CtDouble doubles[3];
    struct {
      CtNat32 count;
      CtPointer elements;
    } array;
  } value;
} CtData;

#ifdef __cplusplus
/* The tag, then the value at offset 8: 32 bytes on every build. */
static_assert(sizeof(CtData) == 32 && offsetof(CtData, value) == 8 && sizeof(CtDataType) == 4,
              "CtData is a tag then the value at offset 8, 32 bytes");
#endif

#ifdef __cplusplus
static_assert(sizeof(CtData) == 32, "CtData is 32 bytes");
static_assert(offsetof(CtData, value) == 8, "CtData keeps its value at offset 8");
static_assert(offsetof(CtData, value.array.elements) == 16, "array pointer at offset 16");
#endif

/* A record from the system's CtData pool, tagged CV_TYPE_NULL; null when
 * the pool has no memory or the kernel is not initialised. */
CV_API CtData *CvDataCreate(void);
CV_API CtData *CvDataNew(void); /* older name of CvDataCreate */
/* Gives the record back to the pool (null ignored); always answers null. */
CV_API CtData *CvDataDestroy(CtData *data);

static inline CtDataType CvDataGetType(const CtData *d) { return d->type; }
static inline void CvDataSetNull(CtData *d) { d->type = CV_TYPE_NULL; }

#define CV_DATA_SCALAR(Name, Ctype, tag, field)                                  \
  static inline void CvDataSet##Name(CtData *d, Ctype v) {                       \
    d->type = tag;                                                               \
    d->value.field = v;                                                          \
  }                                                                              \
  static inline Ctype CvDataGet##Name(const CtData *d) { return d->value.field; }

CV_DATA_SCALAR(Int32, CtInt32, CV_TYPE_INT32, i32)
CV_DATA_SCALAR(Nat32, CtNat32, CV_TYPE_NAT32, n32)
CV_DATA_SCALAR(Bitfield, CtBitfield, CV_TYPE_BITFIELD, n32)
CV_DATA_SCALAR(Float, CtFloat, CV_TYPE_FLOAT, f32)
CV_DATA_SCALAR(Double, CtDouble, CV_TYPE_DOUBLE, f64)
CV_DATA_SCALAR(Boolean, CtBoolean, CV_TYPE_BOOLEAN, i32)
CV_DATA_SCALAR(Enum, CtEnum, CV_TYPE_ENUM, n32)
CV_DATA_SCALAR(Status, CtStatus, CV_TYPE_STATUS, n32)
CV_DATA_SCALAR(String, CtString, CV_TYPE_STRING, str)
CV_DATA_SCALAR(Func, CtFunction, CV_TYPE_FUNCTION, fn)
CV_DATA_SCALAR(GenericPtr, CtPointer, CV_TYPE_POINTER, ptr)

#define CV_DATA_POINTER(Name, Ctype, tag)                                        \
  static inline void CvDataSet##Name(CtData *d, Ctype v) {                       \
    d->type = tag;                                                               \
    d->value.ptr = (CtPointer)v;                                                 \
  }                                                                              \
  static inline Ctype CvDataGet##Name(const CtData *d) { return (Ctype)d->value.ptr; }

CV_DATA_POINTER(Int32Ptr, CtInt32 *, CV_TYPE_INT32_PTR)
CV_DATA_POINTER(Nat32Ptr, CtNat32 *, CV_TYPE_NAT32_PTR)
CV_DATA_POINTER(FloatPtr, CtFloat *, CV_TYPE_FLOAT_PTR)
CV_DATA_POINTER(DoublePtr, CtDouble *, CV_TYPE_DOUBLE_PTR)
CV_DATA_POINTER(EnumPtr, CtEnum *, CV_TYPE_ENUM_PTR)
CV_DATA_POINTER(BooleanPtr, CtBoolean *, CV_TYPE_BOOLEAN_PTR)
CV_DATA_POINTER(DataPtr, CtData *, CV_TYPE_DATA_PTR)

/* Small records are copied float by float into the value words; the words
 * after them keep what they held. */
#define CV_DATA_FLOATS(Name, Ctype, tag, n)                                      \
  static inline void CvDataSet##Name(CtData *d, const Ctype *v) {                \
    const CtFloat *f = (const CtFloat *)v;                                       \
    d->type = tag;                                                               \
    for (int k = 0; k < n; k++) d->value.floats[k] = f[k];                       \
  }                                                                              \
  static inline Ctype CvDataGet##Name(const CtData *d) {                         \
    Ctype out;                                                                   \
    CtFloat *f = (CtFloat *)&out;                                                \
    for (int k = 0; k < n; k++) f[k] = d->value.floats[k];                       \
    return out;                                                                  \
  }

CV_DATA_FLOATS(Colour, CtColour, CV_TYPE_COLOUR, 3)
CV_DATA_FLOATS(Vector, CtVector, CV_TYPE_VECTOR, 3)
CV_DATA_FLOATS(Point, CtPoint, CV_TYPE_POINT, 3)
CV_DATA_FLOATS(HPoint, CtHPoint, CV_TYPE_HPOINT, 4)
CV_DATA_FLOATS(Bounds, CtBounds, CV_TYPE_BOUNDS, 6)

/* Three doubles fill the value area exactly. */
#define CV_DATA_DOUBLES(Name, Ctype, tag)                                        \
  static inline void CvDataSet##Name(CtData *d, const Ctype *v) {                \
    d->type = tag;                                                               \
    d->value.doubles[0] = v->x;                                                  \
    d->value.doubles[1] = v->y;                                                  \
    d->value.doubles[2] = v->z;                                                  \
  }                                                                              \
  static inline Ctype CvDataGet##Name(const CtData *d) {                         \
    Ctype out = {d->value.doubles[0], d->value.doubles[1], d->value.doubles[2]}; \
    return out;                                                                  \
  }

CV_DATA_DOUBLES(DoublePoint, CtDoublePoint, CV_TYPE_DOUBLE_POINT)
CV_DATA_DOUBLES(DoubleVector, CtDoubleVector, CV_TYPE_DOUBLE_VECTOR)

#define CV_DATA_ARRAY(Name, Ctype, tag)                                          \
  static inline void CvDataSet##Name##Array(CtData *d, CtNat32 count, Ctype *v) { \
    d->type = tag;                                                               \
    d->value.array.count = count;                                                \
    d->value.array.elements = (CtPointer)v;                                      \
  }                                                                              \
  static inline Ctype *CvDataGet##Name##Array(const CtData *d) {                 \
    return (Ctype *)d->value.array.elements;                                     \
  }

CV_DATA_ARRAY(Int32, CtInt32, CV_TYPE_INT32_ARRAY)
CV_DATA_ARRAY(Nat32, CtNat32, CV_TYPE_NAT32_ARRAY)
CV_DATA_ARRAY(Float, CtFloat, CV_TYPE_FLOAT_ARRAY)
CV_DATA_ARRAY(Double, CtDouble, CV_TYPE_DOUBLE_ARRAY)
CV_DATA_ARRAY(Enum, CtEnum, CV_TYPE_ENUM_ARRAY)

/* The element count of an array value. */
static inline CtNat32 CvDataGetArrayCount(const CtData *d) { return d->value.array.count; }

#undef CV_DATA_SCALAR
#undef CV_DATA_POINTER
#undef CV_DATA_FLOATS
#undef CV_DATA_ARRAY
#undef CV_DATA_DOUBLES

#endif
