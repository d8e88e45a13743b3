/* cv_maths.h - integer powers, the fast square root, 4x4 matrices and the
 * kernel clock. */
#ifndef CV_MATHS_H
#define CV_MATHS_H

#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

CV_API CtDouble CvIntPower(CtDouble x, CtNat32 n);
/* Square root of |x| taken as a float, by table lookup: the mantissa is
 * cut to its top 12 bits. Tables exist while the system module is
 * initialised. */
CV_API CtDouble CvSqrtFast(CtDouble x);

CV_API CtStatus CvMatrixSetZero(CtMatrix m);
CV_API CtStatus CvMatrixSetIdentity(CtMatrix m);
CV_API CtStatus CvMatrixAssign(CtMatrix destination, CtMatrix source);
/* result = left x right; result must not be one of the operands. */
CV_API CtStatus CvMatrixMultiply(CtMatrix result, CtMatrix left, CtMatrix right);
CV_API CtDouble CvMatrixDeterminant(CtMatrix m);
/* result = adjugate(m) / determinant; the caller passes a non-zero determinant. */
CV_API CtStatus CvMatrixInverse(CtMatrix m, CtDouble determinant, CtMatrix result);

/* Seconds since the library was loaded, at millisecond resolution. */
CV_API CtFloat CvClock(void);

#endif
