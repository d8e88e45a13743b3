/* ss_control.h - the kernel's own setting of a control. */
#ifndef SS_CONTROL_H
#define SS_CONTROL_H

#include "cv.h"

/* CvControlSet without the frame's refusal: the kernel's own sets of a
 * control it puts back within its work (a renderer's link, an image read
 * through the memory driver). While a frame is drawn a program's
 * CvControlSet takes only the controls no frame reads (ss_contv.cpp). */
CtStatus ss_control_set_own(CtControl id, CtData *value);

#endif
