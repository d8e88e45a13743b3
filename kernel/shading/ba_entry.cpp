/* ba_entry.cpp - the advanced shader library "cvshadv" (module id 23). Its
 * initialise runs the registration function of every shader it holds, in
 * this list's order; prototypes are released by "cvshader", which must be
 * initialised first. */
#include "ba_shaders.h"
#include "core/ss_query.h"
#include "st_refl.h"

static void (*const ba_registrations[])(void) = {
    cvh_chrome_2D_reflectance,      cvh_conductor_reflectance,     cvh_dielectric_reflectance,
    cvh_glass_reflectance,          cvh_image_background,          cvh_wrapped_image_colour,
    cvh_wrapped_image_transparency, cvh_wrapped_grid_transparency, cvh_eroded_transparency,
    cvh_mirror_reflectance,
};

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

CtStatus ba_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&ba_entry, code, answer);
}
