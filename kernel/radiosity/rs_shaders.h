/* rs_shaders.h - registration functions of the radiosity shaders, in the
 * order "cvshrad" registers them. */
#ifndef RS_SHADERS_H
#define RS_SHADERS_H

void cvh_radiosity_reflectance(void);
void cvh_radiosity_plastic_reflectan(void);
void cvh_radiosity_mirror_reflectanc(void);

#endif
