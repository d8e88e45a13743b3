/* ba_shaders.h - registration functions of the shaders of the advanced
 * library "cvshadv" (the reflectance shaders' are in st_refl.h). */
#ifndef BA_SHADERS_H
#define BA_SHADERS_H

/* Declares one function per shader, with no arguments and no result, so that code elsewhere can
   call them by name. The patterned shaders define theirs by passing the same name to
   SI_COMPILED_SHADER with a static descriptor, and that descriptor repeats the name as its first
   string. */
void cvh_auto_axis_texture_space(void);
void cvh_blue_marble_colour(void);
void cvh_wrapped_brick_colour(void);
/* No name here is longer than 31 characters, and some stop in mid-word at that length.
   Declaration, definition and descriptor string must keep the same spelling. */
void cvh_wrapped_bump_map_displaceme(void);
void cvh_wrapped_old_bump_map_displa(void);
void cvh_casting_displacement(void);
void cvh_wrapped_checker_colour(void);
void cvh_chrome_colour(void);
void cvh_clouds_background(void);
void cvh_solid_clouds_colour(void);
void cvh_cubes_colour(void);
void cvh_depth_cue_foreground(void);
void cvh_wrapped_dimple_displacement(void);
void cvh_environment_background(void);
void cvh_environment_reflectance(void);
void cvh_fog_foreground(void);
void cvh_graduated_background(void);
void cvh_wrapped_grid_colour(void);
void cvh_image_background(void);
void cvh_wrapped_knurl_displacement(void);
void cvh_marble_colour(void);
void cvh_wrapped_polka_colour(void);
void cvh_solid_polka_colour(void);
void cvh_wrapped_diagonal_colour(void);
void cvh_rough_displacement(void);
void cvh_wrapped_rough_displacement(void);
void cvh_wrapped_s_stripe_colour(void);
void cvh_simple_wood_colour(void);
void cvh_wrapped_t_stripe_colour(void);
void cvh_wrapped_textured_brick_colo(void);
void cvh_wrapped_tread_plate_displac(void);
void cvh_uv_texture_space(void);
void cvh_snow_foreground(void);
void cvh_wrapped_image_colour(void);
void cvh_wrapped_image_transparency(void);
void cvh_wrapped_grid_transparency(void);
void cvh_eroded_transparency(void);

#endif
