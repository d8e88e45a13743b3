/* ss_data.h - what the kernel asks of a CtData value itself. */
#ifndef SS_DATA_H
#define SS_DATA_H

#include <initializer_list>

#include "cv.h"

/* False when a value held in the record itself (a number, a colour, a
 * point, a vector, bounds) has a part that is NaN or infinite: such a
 * part would reach every pixel it is used for. Values behind pointers are
 * the caller's and are not read here. Every setter of a float value the
 * kernel keeps (a control, a shader argument) asks it. */
bool ss_data_finite(const CtData *value);

/* The one refusal of a number a call is given: answers 0 when each of the
 * n values is finite, else posts warning 555 naming who (the call, and the
 * argument where that helps) and answers CV_STATUS_WARNING_ARGUMENT. Every
 * call that keeps or acts on a float or double given to it (a view's
 * camera, a transform, a colour, a primitive's shape, scene bounds) asks
 * it where the value enters the kernel, before anything is changed. A
 * null array is left to the caller's own check. */
CtStatus ss_finite_floats(CtString who, const CtFloat *values, size_t n);
CtStatus ss_finite_doubles(CtString who, const CtDouble *values, size_t n);
/* The same for values given one by one (floats widen exactly). */
CtStatus ss_finite(CtString who, std::initializer_list<CtDouble> values);

#endif
