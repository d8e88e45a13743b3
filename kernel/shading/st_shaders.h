/* st_shaders.h - registration functions of the shaders of the standard
 * library "cvshstd", in registration order, and helpers they share. */
#ifndef ST_SHADERS_H
#define ST_SHADERS_H

#include "cv.h"

/* Turns n to the side of ng (negates it when n . ng < 0). */
void st_face_forward(CtVector *n, const CtVector *ng);

void cvh_plain_colour(void);
void cvh_base_colour(void);
void cvh_none_transparency(void);
void cvh_plain_transparency(void);
void cvh_base_transparency(void);
void cvh_none_displacement(void);
void cvh_none_background(void);
void cvh_plain_background(void);
void cvh_none_foreground(void);
void cvh_arbitrary_plane_texture_spa(void);
void cvh_cylindrical_texture_space(void);
void cvh_spherical_texture_space(void);
void cvh_x_plane_texture_space(void);
void cvh_y_plane_texture_space(void);
void cvh_z_plane_texture_space(void);

#endif
