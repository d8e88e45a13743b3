/* ba_shaders.h - registration functions of the shaders of the advanced
 * library "cvshadv", in registration order. */
#ifndef BA_SHADERS_H
#define BA_SHADERS_H

void cvh_image_background(void);
void cvh_wrapped_image_colour(void);
void cvh_wrapped_image_transparency(void);
void cvh_wrapped_grid_transparency(void);
void cvh_eroded_transparency(void);

#endif
