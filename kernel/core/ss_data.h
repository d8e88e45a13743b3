/* ss_data.h - what the kernel asks of a CtData value itself. */
#ifndef SS_DATA_H
#define SS_DATA_H

#include "cv.h"

/* False when a value held in the record itself (a number, a colour, a
 * point, a vector, bounds) has a part that is NaN or infinite: such a
 * part would reach every pixel it is used for. Values behind pointers are
 * the caller's and are not read here. Every setter of a float value the
 * kernel keeps (a control, a shader argument) asks it. */
bool ss_data_finite(const CtData *value);

#endif
