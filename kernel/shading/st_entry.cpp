/* st_entry.cpp - the standard shader library "cvshstd" (module id 11). Its
 * initialise runs the registration function of every shader it holds, in
 * this list's order; prototypes are released by "cvshader", which must be
 * initialised first. */
#include "core/ss_query.h"
#include "st_shaders.h"

static void (*const st_registrations[])(void) = {
    cvh_plain_colour,
    cvh_base_colour,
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
