/* cv_image.h: the kernel's in-memory image record (CtImage).
 *
 * Images are top-down: row 0 is the top of the picture, row y starts at
 * pixels + y * stride, and a 24-bit pixel is three bytes red, green, blue.
 * The window (x0..x1, y0..y1, inclusive) is the part of interest: the
 * memory image driver draws into it and CvDriverCopyImage sends it on.
 * The driver module keeps every record in its image list; a record whose
 * pixels point at the caller's own memory never has that memory freed.
 */
#ifndef CV_IMAGE_H
#define CV_IMAGE_H

#include <stdio.h>

#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

typedef struct CtImageRecord {
  /* Holder rule: the kernel's own (one call). */
  FILE *file;            /* open only while the image is being read */
  const char *file_name; /* the name given to CvImageRead (module's copy) */
  CtNat32 width;
  CtNat32 height;
  CtNat8 *pixels;         /* first byte of row 0 */
  CtInt32 bits_per_pixel; /* 24 at creation */
  CtInt32 x0, x1, y0, y1; /* window, inclusive */
  CtInt32 stride;         /* bytes from one row to the next */
  CtInt32 x_offset;       /* added to the window when sent to a driver */
  CtInt32 y_offset;
} CtImageRecord, *CtImage;

CV_API CtImage  CvImageCreate(void);
/* Unlinks the image and frees it with the pixel buffer the module
 * allocated (pixels the caller pointed at stay the caller's). An image
 * not in the list, null among them: CV_STATUS_BAD_ARGUMENT. */
CV_API CtStatus CvImageDestroy(CtImage image);
CV_API CtImage  CvImageRead(const char *file_name);

#endif /* CV_IMAGE_H */
