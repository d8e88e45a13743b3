/* id_image.h: the driver module's own operations on the image list
 * (allocating and freeing owned pixel buffers, destroying every image at
 * terminate) and the lower-case copy of suffixes and names. */
#ifndef ID_IMAGE_H
#define ID_IMAGE_H

#include "cv_image.h"

CtStatus id_image_alloc_pixels(CtImage image);
CtStatus id_image_free_pixels(CtImage image);
void id_destroy_all_images(void);
void id_lowercase_copy(const char *text, char *buffer);

#endif /* ID_IMAGE_H */
