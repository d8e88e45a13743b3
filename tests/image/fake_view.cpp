// fake_view.cpp: the view module's screen-to-image projection, as the
// driver tests need it. A full kernel takes it from the view module; this
// test binary links no view module, so the projection is a fixed map of
// 10 pixels per screen unit after the divide by w, truncated.
#include "cv.h"

extern "C" CtStatus CvViewProjectScreenToImage(CtHPoint *h, CtInt32 *out)
{
    out[0] = (CtInt32)(h->x / h->w * 10.0f);
    out[1] = (CtInt32)(h->y / h->w * 10.0f);
    return 0;
}
