// What the timed render programs share: the memory image driver's target
// over pixels of their own, and the view from (0, 0, 10) at the origin.
#pragma once

#include <vector>

#include "cv.h"

namespace bench {

// A width x height image over `pixels` (sized and cleared here), selected
// as the memory image driver's target; null when it cannot be.
inline CtImage select_memory_image(std::vector<CtNat8> &pixels, unsigned width, unsigned height) {
  pixels.assign((size_t)width * height * 3, 0);
  CtImage image = CvImageCreate();
  if (!image) return nullptr;
  image->width = width, image->height = height, image->pixels = pixels.data();
  image->stride = (CtInt32)(width * 3);
  image->x0 = 0, image->x1 = (CtInt32)width - 1, image->y0 = 0, image->y1 = (CtInt32)height - 1;
  CtData v;
  CvDataSetGenericPtr(&v, image);
  if (CvDriverSet(CvDriverFindFromName("cvdrvimg")) || CvControlSet(CV_CONTROL_DRIVER_IMAGE, &v))
    return nullptr;
  return image;
}

// The eye of the programs' views.
constexpr CtPoint kEye{0, 0, 10};

// A current width x height perspective view from kEye at the origin, 40
// degrees wide, clipped at 1 and 30; null when it cannot be made.
inline CtView select_front_view(unsigned width, unsigned height) {
  CtPoint from = kEye, to{0, 0, 0};
  CtVector up{0, 1, 0};
  CtView view = CvViewCreate();
  if (!view || CvViewSet(view) || CvViewSetResolution(view, width, height, 1.0) ||
      CvViewSetPinhole(view, &from, &to, &up, CV_PROJ_PERSPECTIVE, 40) ||
      CvViewSetClipping(view, 1, 30))
    return nullptr;
  return view;
}

} // namespace bench
