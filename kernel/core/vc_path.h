/* vc_path.h - the kernel's own paths (a wireframe frame's lines, the
 * faceter's generator curves): CvPathBegin, ...Point4, ...Point3 and
 * ...End without the refusal a program's path meets inside a frame. */
#ifndef VC_PATH_H
#define VC_PATH_H

#include "cv.h"

CtStatus vc_path_begin(void);
CtStatus vc_path_point4(CtHPoint *point);
CtStatus vc_path_point3(CtPoint *point);
CtStatus vc_path_end(void);

#endif
