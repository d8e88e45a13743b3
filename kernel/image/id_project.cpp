/* id_project.cpp: projecting points for the generic line functions.
 *
 * The generic DRAW_LINE_WORLD, DRAW_LINE_SCREEN, LINE_TO_WORLD,
 * LINE_TO_SCREEN and VIEW_DATA of screen points project through the
 * current view with the view module's CvViewProjectWorldToScreen and
 * CvViewProjectScreenToImage. The driver module starts before the view
 * module and must also work in a kernel built without it, so it binds the
 * two weakly: without a view module every projection answers 2 and
 * nothing is drawn.
 */
#include "id_vars.h"

extern "C" {
CtStatus CvViewProjectWorldToScreen(CtPoint *point, CtHPoint *out) __attribute__((weak));
CtStatus CvViewProjectScreenToImage(CtHPoint *point, CtInt32 *out) __attribute__((weak));
}

CtStatus id_project_screen_to_image(const CtHPoint *point, CtInt32 out[2]) {
  if (point == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (CvViewProjectScreenToImage == nullptr) return CV_STATUS_FAILED;
  CtHPoint copy = *point;
  return CvViewProjectScreenToImage(&copy, out);
}

CtStatus id_project_world_to_image(const CtPoint *point, CtInt32 out[2]) {
  if (point == nullptr) return CV_STATUS_BAD_ARGUMENT;
  if (CvViewProjectWorldToScreen == nullptr || CvViewProjectScreenToImage == nullptr)
    return CV_STATUS_FAILED;
  CtPoint copy = *point;
  CtHPoint screen;
  CtStatus status = CvViewProjectWorldToScreen(&copy, &screen);
  if (status != 0) return status;
  return CvViewProjectScreenToImage(&screen, out);
}
