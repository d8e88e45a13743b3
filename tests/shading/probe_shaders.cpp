// probe_shaders.cpp - shaders made for the tests through the compiled
// shader protocol: they log their calls, count their callbacks and write
// outputs the tests choose. "matte" reflectance and "none" transparency
// and displacement stand in for the library shaders of those names, so
// that the default material can be built.
#include "shading_fixture.h"
#include "si_compiled.h"

namespace shtest {

static std::vector<std::string> g_calls;
static ProbeCounts g_counts;
static ProbeTransparency g_transparency;

std::vector<std::string> &calls() { return g_calls; }
ProbeCounts &probe_counts() { return g_counts; }
ProbeTransparency &probe_transparency() { return g_transparency; }

// A shader that only logs its evaluation.
struct Logger {
  SiInstanceHead head;
};

#define LOGGER(fn, word)                                   \
  static void fn(void *) { g_calls.push_back(word); }

LOGGER(log_reflectance, "reflectance")
LOGGER(log_transparency, "transparency")
LOGGER(log_displacement, "displacement")
LOGGER(log_foreground, "foreground")

#define LOGGER_SHADER(var, reg, user, cls, fn)                                                    \
  static const SiCompiledShader var = {reg, user, cls, sizeof(Logger), SI_NO_TABLE, SI_NO_TABLE, \
                                       CV_FALSE, fn, fn, nullptr, nullptr, nullptr};

LOGGER_SHADER(matte, "cvh_matte_reflectance", "matte", CV_SHADER_CLASS_REFLECTANCE, log_reflectance)
LOGGER_SHADER(none_t, "cvh_none_transparency", "none", CV_SHADER_CLASS_TRANSPARENCY, log_transparency)
LOGGER_SHADER(none_d, "cvh_none_displacement", "none", CV_SHADER_CLASS_DISPLACEMENT, log_displacement)
LOGGER_SHADER(probe_d, "cvh_probe_displacement", "probe", CV_SHADER_CLASS_DISPLACEMENT, log_displacement)
LOGGER_SHADER(probe_f, "cvh_probe_foreground", "probe", CV_SHADER_CLASS_FOREGROUND, log_foreground)
LOGGER_SHADER(probe_r, "cvh_probe_reflectance", "probe", CV_SHADER_CLASS_REFLECTANCE, log_reflectance)
LOGGER_SHADER(probe_b, "cvh_probe_background", "probe", CV_SHADER_CLASS_BACKGROUND, log_foreground)

SI_COMPILED_SHADER(reg_matte, matte)
SI_COMPILED_SHADER(reg_none_t, none_t)
SI_COMPILED_SHADER(reg_none_d, none_d)
SI_COMPILED_SHADER(reg_probe_d, probe_d)
SI_COMPILED_SHADER(reg_probe_f, probe_f)
SI_COMPILED_SHADER(reg_probe_r, probe_r)
SI_COMPILED_SHADER(reg_probe_b, probe_b)

// Colour: Co = colour x gain; counts its callbacks; carries a string.
struct ProbeColour {
  SiInstanceHead head;
  CtColour colour;
  CtFloat gain;
  char *label;
  CtColour *Co;
  CtFloat *s; // declared so that materials holding it use parameterisation
};
static const SiParam probe_colour_params[] = {
    SI_PARAM_COLOUR_OF(ProbeColour, colour, "colour", 1, 1, 1),
    SI_PARAM_FLOAT_OF(ProbeColour, gain, "gain", 1),
    SI_PARAM_STRING_OF(ProbeColour, label, "label"),
};
static const SiGlobalUse probe_colour_globals[] = {SI_GLOBAL_OF(ProbeColour, Co, "Co"),
                                                   SI_GLOBAL_OF(ProbeColour, s, "s")};
static void probe_colour_evaluate(void *data) {
  ProbeColour *d = (ProbeColour *)data;
  g_calls.push_back("colour");
  g_counts.evaluate++;
  *d->Co = {d->colour.red * d->gain, d->colour.green * d->gain, d->colour.blue * d->gain};
}
static void probe_colour_changed(void *) { g_counts.changed++; }
static void probe_colour_release(void *) { g_counts.released++; }
static const SiCompiledShader probe_colour = {
    "cvh_probe_colour", "probe", CV_SHADER_CLASS_COLOUR, sizeof(ProbeColour),
    SI_TABLE(probe_colour_params), SI_TABLE(probe_colour_globals), CV_FALSE,
    probe_colour_evaluate, probe_colour_evaluate, probe_colour_changed, nullptr,
    probe_colour_release};
SI_COMPILED_SHADER(reg_probe_colour, probe_colour)

// Transparency: writes the alpha and transmission the test chose.
struct ProbeTransp {
  SiInstanceHead head;
  CtFloat *alpha;
  CtColour *To;
};
static const SiGlobalUse probe_transp_globals[] = {SI_GLOBAL_OF(ProbeTransp, alpha, "alpha"),
                                                   SI_GLOBAL_OF(ProbeTransp, To, "To")};
static void probe_transp_evaluate(void *data) {
  ProbeTransp *d = (ProbeTransp *)data;
  g_calls.push_back("transparency");
  *d->alpha = g_transparency.alpha;
  *d->To = g_transparency.To;
}
static const SiCompiledShader probe_transp = {
    "cvh_probe_transparency", "probe", CV_SHADER_CLASS_TRANSPARENCY, sizeof(ProbeTransp),
    SI_NO_TABLE, SI_TABLE(probe_transp_globals), CV_FALSE,
    probe_transp_evaluate, probe_transp_evaluate, nullptr, nullptr, nullptr};
SI_COMPILED_SHADER(reg_probe_transp, probe_transp)

// Texture space: s = P.x / 4, t = P.y / 4.
struct Quarter {
  SiInstanceHead head;
  CtPoint **P;
  CtFloat *s, *t;
};
static const SiGlobalUse quarter_globals[] = {SI_GLOBAL_OF(Quarter, P, "P"),
                                              SI_GLOBAL_OF(Quarter, s, "s"),
                                              SI_GLOBAL_OF(Quarter, t, "t")};
static void quarter_evaluate(void *data) {
  Quarter *d = (Quarter *)data;
  g_calls.push_back("texture space");
  *d->s = (*d->P)->x / 4;
  *d->t = (*d->P)->y / 4;
}
static const SiCompiledShader quarter = {
    "cvh_quarter_texture_space", "quarter", CV_SHADER_CLASS_TEXTURE_SPACE, sizeof(Quarter),
    SI_NO_TABLE, SI_TABLE(quarter_globals), CV_FALSE,
    quarter_evaluate, quarter_evaluate, nullptr, nullptr, nullptr};
SI_COMPILED_SHADER(reg_quarter, quarter)

// Displacement "bend": records the direction of s, ds and the normal that
// it finds, then overwrites them and the normal, as a displacement that
// rewrites the globals it declares may.
static std::vector<BendSeen> g_bend_seen;
std::vector<BendSeen> &bend_seen() { return g_bend_seen; }
struct Bend {
  SiInstanceHead head;
  CtVector **dPds, **N;
  CtFloat *ds;
};
static const SiGlobalUse bend_globals[] = {
    SI_GLOBAL_OF(Bend, dPds, "dPds"), SI_GLOBAL_OF(Bend, N, "N"), SI_GLOBAL_OF(Bend, ds, "ds")};
static void bend_evaluate(void *data) {
  Bend *d = (Bend *)data;
  g_bend_seen.push_back({**d->dPds, *d->ds, **d->N});
  **d->dPds = {9, 9, 9};
  **d->N = {0, 1, 0};
  *d->ds = 7;
}
static const SiCompiledShader bend = {"cvh_bend_displacement",
                                      "bend",
                                      CV_SHADER_CLASS_DISPLACEMENT,
                                      sizeof(Bend),
                                      SI_NO_TABLE,
                                      SI_TABLE(bend_globals),
                                      CV_FALSE,
                                      bend_evaluate,
                                      bend_evaluate,
                                      nullptr,
                                      nullptr,
                                      nullptr};
SI_COMPILED_SHADER(reg_bend, bend)

// Displacement "tilt": declares and rewrites the normal only, as a bump
// map does; records what it finds in the same list.
struct Tilt {
  SiInstanceHead head;
  CtVector **N;
};
static const SiGlobalUse tilt_globals[] = {SI_GLOBAL_OF(Tilt, N, "N")};
static void tilt_evaluate(void *data) {
  Tilt *d = (Tilt *)data;
  g_bend_seen.push_back({{0, 0, 0}, 0, **d->N});
  **d->N = {0, 1, 0};
}
static const SiCompiledShader tilt = {"cvh_tilt_displacement",
                                      "tilt",
                                      CV_SHADER_CLASS_DISPLACEMENT,
                                      sizeof(Tilt),
                                      SI_NO_TABLE,
                                      SI_TABLE(tilt_globals),
                                      CV_FALSE,
                                      tilt_evaluate,
                                      tilt_evaluate,
                                      nullptr,
                                      nullptr,
                                      nullptr};
SI_COMPILED_SHADER(reg_tilt, tilt)

void register_probe_shaders() {
  reg_bend();
  reg_tilt();
  reg_matte();
  reg_none_t();
  reg_none_d();
  reg_probe_d();
  reg_probe_f();
  reg_probe_r();
  reg_probe_b();
  reg_probe_colour();
  reg_probe_transp();
  reg_quarter();
}

} // namespace shtest
