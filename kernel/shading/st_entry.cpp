/* st_entry.cpp - the standard shader library "cvshstd" (module id 11). Its
 * initialise runs the registration function of every shader it holds, in
 * this list's order; prototypes are released by "cvshader", which must be
 * initialised first. */
#include "core/ss_query.h"
#include "st_light.h"
#include "st_refl.h"
#include "st_shaders.h"

static void (*const st_registrations[])(void) = {
    cvh_plain_colour,
    cvh_base_colour,
    cvh_none_transparency,
    cvh_plain_transparency,
    cvh_base_transparency,
    cvh_constant_reflectance,
    cvh_base_reflectance,
    cvh_matte_reflectance,
    cvh_metal_reflectance,
    cvh_phong_reflectance,
    cvh_plastic_reflectance,
    cvh_none_displacement,
    cvh_ambient_light,
    cvh_distant_light,
    cvh_point_light,
    cvh_spot_light,
    cvh_area_light,
    cvh_eye_light,
    cvh_projector_light,
    cvh_none_background,
    cvh_plain_background,
    cvh_none_foreground,
    cvh_arbitrary_plane_texture_spa,
    cvh_cylindrical_texture_space,
    cvh_spherical_texture_space,
    cvh_x_plane_texture_space,
    cvh_y_plane_texture_space,
    cvh_z_plane_texture_space,
};

static CtStatus st_initialise(void) {
  for (void (*registration)(void) : st_registrations) registration();
  return 0;
}

static const SsModuleEntry st_entry = {
    CV_MODULE_SHADER_STD, "cvshstd",
    st_initialise,        nullptr, /* no terminate */
    nullptr,              nullptr,
    nullptr,              nullptr,
    nullptr,              nullptr,
    nullptr,
};

CtStatus st_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&st_entry, code, answer);
}
