/* ba_entry.cpp - the advanced shader library "cvshadv" (module id 23). Its
 * initialise runs the registration function of every shader it holds, in
 * this list's order; prototypes are released by "cvshader", which must be
 * initialised first. */
#include "ba_shaders.h"
#include "core/ss_query.h"
#include "st_refl.h"

// Registers the library's shaders by walking a table of function pointers when the module is
// initialised. ba_module_query is the way in: it passes each query, together with the module's
// entry record, to ss_query_answer, and the record points to ba_initialise. A shader missing from
// this table is not registered by the module. The longest names here stop at 31 characters, so a
// definition has to use the same shortened spelling to link.
static void (*const ba_registrations[])(void) = {
    cvh_auto_axis_texture_space,
    cvh_blue_marble_colour,
    cvh_wrapped_brick_colour,
    cvh_wrapped_bump_map_displaceme,
    cvh_wrapped_old_bump_map_displa,
    cvh_casting_displacement,
    cvh_wrapped_checker_colour,
    cvh_chrome_colour,
    cvh_chrome_2D_reflectance,
    cvh_clouds_background,
    cvh_solid_clouds_colour,
    cvh_conductor_reflectance,
    cvh_cubes_colour,
    cvh_depth_cue_foreground,
    cvh_dielectric_reflectance,
    cvh_wrapped_dimple_displacement,
    cvh_environment_background,
    cvh_environment_reflectance,
    cvh_eroded_transparency,
    cvh_fog_foreground,
    cvh_glass_reflectance,
    cvh_graduated_background,
    cvh_wrapped_grid_colour,
    cvh_wrapped_grid_transparency,
    cvh_image_background,
    cvh_wrapped_image_colour,
    cvh_wrapped_image_transparency,
    cvh_wrapped_knurl_displacement,
    cvh_marble_colour,
    cvh_mirror_reflectance,
    cvh_wrapped_polka_colour,
    cvh_solid_polka_colour,
    cvh_wrapped_diagonal_colour,
    cvh_rough_displacement,
    cvh_wrapped_rough_displacement,
    cvh_wrapped_s_stripe_colour,
    cvh_simple_wood_colour,
    cvh_wrapped_t_stripe_colour,
    cvh_wrapped_textured_brick_colo,
    cvh_wrapped_tread_plate_displac,
    cvh_uv_texture_space,
    cvh_snow_foreground,
};

// The registration functions return nothing, so the status is 0 whatever happens inside them. The
// loop takes its length from the table, so a new entry needs no count to be updated.
static CtStatus ba_initialise(void) {
  for (void (*registration)(void) : ba_registrations) registration();
  return 0;
}

static const SsModuleEntry ba_entry = {
    CV_MODULE_SHADER_ADV, "cvshadv",
    ba_initialise,        nullptr, /* no terminate */
    nullptr,              nullptr,
    nullptr,              nullptr,
    nullptr,              nullptr,
    nullptr,
};

// Holds no state of its own; the status and whatever is written to answer come from the shared
// query function.
CtStatus ba_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&ba_entry, code, answer);
}
