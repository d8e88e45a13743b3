/* rs_shaders.cpp - the three reflectance shaders that display a radiosity
 * solution. The solver stores the radiosity in the vertex colours, which
 * reach a shader as the interpolated input colour Ci.
 *
 *   "radiosity"          Co = Co (Ci + ambient)
 *   "radiosity plastic"  Co = (ka Ci + kd diffuse) Co + ks colour specular
 *   "radiosity mirror"   as plastic without the tint of the highlight, plus
 *                        the colour seen along the mirror ray */
#include "shading/si_compiled.h"
#include "shading/si_light.h"
#include "shading/st_refl.h"
#include "rs_shaders.h"

namespace {

// Three reflectance shaders turn the interpolated radiosity in Ci into a final surface colour in
// Co. Each has an instance struct holding its parameters and pointers to the shading globals, two
// tables that tie those fields to names, and a descriptor that hands the evaluate function to the
// shading system. Plastic and mirror also have a changed function, which derives the highlight
// exponent from the roughness; evaluation reads that stored value, so it must have run after a
// parameter edit. Every evaluate function illuminates the point first, then replaces or scales Co
// in place.
struct RsRadiosity {
  SiInstanceHead head;
  CtColour ambient;
  CtColour **Ci;
  CtColour *Co;
};

const SiParam rs_radiosity_params[] = {
    SI_PARAM_COLOUR_OF(RsRadiosity, ambient, "ambient", 0, 0, 0)};
const SiGlobalUse rs_radiosity_globals[] = {SI_GLOBAL_OF(RsRadiosity, Ci, "Ci"),
                                            SI_GLOBAL_OF(RsRadiosity, Co, "Co")};

void rs_radiosity_evaluate(void *data) {
  auto *p = static_cast<RsRadiosity *>(data);
  si_light_illuminate_point();
  // Works on a copy, so the ambient offset never reaches the shared input colour. With Ci red 0.6,
  // ambient red 0.2 and Co red 0.5, the result is 0.5 * (0.6 + 0.2) = 0.4.
  CtColour c = **p->Ci;
  c.red += p->ambient.red;
  c.green += p->ambient.green;
  c.blue += p->ambient.blue;
  st_tint(p->Co, &c);
}

struct RsPlastic {
  SiInstanceHead head;
  CtFloat ka, kd, ks, roughness;
  CtColour specular_colour;
  // e, n and ks_colour are derived in rs_plastic_changed and are stale until it runs after an
  // edit.
  CtDouble e;
  CtInt32 n;
  CtColour ks_colour;
  CtColour **Ci;
  CtColour *Co;
  CtInt32 *specular_power;
};

const SiParam rs_plastic_params[] = {
    SI_PARAM_FLOAT_OF(RsPlastic, ka, "ambient factor", 1.0f),
    SI_PARAM_FLOAT_OF(RsPlastic, kd, "diffuse factor", 0.75f),
    SI_PARAM_FLOAT_OF(RsPlastic, ks, "specular factor", 0.5f),
    SI_PARAM_FLOAT_OF(RsPlastic, roughness, "roughness", 0.1f),
    SI_PARAM_COLOUR_OF(RsPlastic, specular_colour, "specular colour", 1, 1, 1)};
const SiGlobalUse rs_plastic_globals[] = {
    SI_GLOBAL_OF(RsPlastic, Ci, "Ci"), SI_GLOBAL_OF(RsPlastic, Co, "Co"),
    SI_GLOBAL_OF(RsPlastic, specular_power, "specular_power")};

void rs_plastic_changed(void *data) {
  auto *p = static_cast<RsPlastic *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.001f, 1000.0);
  p->n = st_integer_exponent(p->e);
  // Scales a copy and leaves the specular_colour parameter as set; scaling it in place would apply
  // ks again at every change.
  p->ks_colour = p->specular_colour;
  p->ks_colour.red *= p->ks;
  p->ks_colour.green *= p->ks;
  p->ks_colour.blue *= p->ks;
}

// Sums the terms in c and stores Co last, because the tint still needs the incoming surface
// colour. With the default factors, Ci 0.4, diffuse 0.2, Co 0.5 and specular 0.2, a channel gives
// (0.4 + 0.15) * 0.5 + 0.5 * 0.2 = 0.375.
void rs_plastic_evaluate(void *data) {
  auto *p = static_cast<RsPlastic *>(data);
  si_light_illuminate_point();
  CtColour diffuse, specular, c = {0, 0, 0};
  si_light_diffuse(&diffuse);
  *p->specular_power = p->n;
  si_light_specular(&specular, p->e);
  st_add_scaled(&c, p->ka, *p->Ci);
  st_add_scaled(&c, p->kd, &diffuse);
  st_tint(&c, p->Co);
  // Added after the tint, so the highlight takes its colour from ks_colour and not from the
  // surface.
  st_add_weighted(&c, &p->ks_colour, &specular);
  *p->Co = c;
}

struct RsMirror {
  SiInstanceHead head;
  CtFloat ka, kd, ks, km, roughness;
  CtDouble e;
  CtColour **Ci;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
};

const SiParam rs_mirror_params[] = {SI_PARAM_FLOAT_OF(RsMirror, ka, "ambient factor", 0.1f),
                                    SI_PARAM_FLOAT_OF(RsMirror, kd, "diffuse factor", 0.1f),
                                    SI_PARAM_FLOAT_OF(RsMirror, ks, "specular factor", 0.8f),
                                    SI_PARAM_FLOAT_OF(RsMirror, km, "mirror factor", 0.8f),
                                    SI_PARAM_FLOAT_OF(RsMirror, roughness, "roughness", 0.0625f)};
const SiGlobalUse rs_mirror_globals[] = {
    SI_GLOBAL_OF(RsMirror, Ci, "Ci"), SI_GLOBAL_OF(RsMirror, Co, "Co"),
    SI_GLOBAL_OF(RsMirror, Pw, "Pw"), SI_GLOBAL_OF(RsMirror, Ng, "Ng"),
    SI_GLOBAL_OF(RsMirror, N, "N"),   SI_GLOBAL_OF(RsMirror, unitI, "unitI")};

void rs_mirror_changed(void *data) {
  auto *p = static_cast<RsMirror *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.0001f, 10000.0);
}

// A factor of zero or less drops its term along with the light or ray call behind it. With the
// default factors, Ci 0.5, diffuse 0.5, surface 0.4, specular 0.1 and a mirrored colour of 0.5, a
// channel gives (0.05 + 0.05) * 0.4 + 0.08 + 0.4 = 0.52.
void rs_mirror_evaluate(void *data) {
  auto *p = static_cast<RsMirror *>(data);
  si_light_illuminate_point();
  // Has to come before si_vec_reflect, which takes the same normal.
  si_normal_correct_for_reflection(*p->N, p->Ng, p->unitI);
  const CtColour surface = *p->Co;
  CtColour c = {0, 0, 0}, t;
  if (p->ka > 0) st_add_scaled(&c, p->ka, *p->Ci);
  if (p->kd > 0) {
    si_light_diffuse(&t);
    st_add_scaled(&c, p->kd, &t);
  }
  // Only the radiosity and diffuse terms are in c by now; the highlight and the mirrored colour
  // join later and stay untinted.
  st_tint(&c, &surface);
  if (p->ks > 0) {
    si_light_specular(&t, p->e);
    st_add_scaled(&c, p->ks, &t);
  }
  if (p->km > 0) {
    CtVector r;
    si_vec_reflect(&r, p->unitI, *p->N);
    // km is passed along with the ray, and the returned colour is still scaled by km below.
    si_trace_secondary_ray(&t, *p->Pw, &r, p->km);
    st_add_scaled(&c, p->km, &t);
  }
  *p->Co = c;
}

// There is no changed function here, since evaluation reads ambient directly and nothing is
// derived from it.
const SiCompiledShader rs_radiosity = {"cvh_radiosity_reflectance",
                                       "radiosity",
                                       CV_SHADER_CLASS_REFLECTANCE,
                                       sizeof(RsRadiosity),
                                       SI_TABLE(rs_radiosity_params),
                                       SI_TABLE(rs_radiosity_globals),
                                       CV_FALSE,
                                       rs_radiosity_evaluate,
                                       rs_radiosity_evaluate,
                                       nullptr,
                                       nullptr,
                                       nullptr};
const SiCompiledShader rs_plastic = {"cvh_radiosity_plastic_reflectance",
                                     "radiosity plastic",
                                     CV_SHADER_CLASS_REFLECTANCE,
                                     sizeof(RsPlastic),
                                     SI_TABLE(rs_plastic_params),
                                     SI_TABLE(rs_plastic_globals),
                                     CV_FALSE,
                                     rs_plastic_evaluate,
                                     rs_plastic_evaluate,
                                     rs_plastic_changed,
                                     nullptr,
                                     nullptr};
const SiCompiledShader rs_mirror = {"cvh_radiosity_mirror_reflectance",
                                    "radiosity mirror",
                                    CV_SHADER_CLASS_REFLECTANCE,
                                    sizeof(RsMirror),
                                    SI_TABLE(rs_mirror_params),
                                    SI_TABLE(rs_mirror_globals),
                                    CV_TRUE,
                                    rs_mirror_evaluate,
                                    rs_mirror_evaluate,
                                    rs_mirror_changed,
                                    nullptr,
                                    nullptr};

} // namespace

// The plastic and mirror function names stop at 31 characters, while the descriptors' strings
// carry the full names. The short spellings must match rs_shaders.h and the calls in
// rs_initialise.
SI_COMPILED_SHADER(cvh_radiosity_reflectance, rs_radiosity)
SI_COMPILED_SHADER(cvh_radiosity_plastic_reflectan, rs_plastic)
SI_COMPILED_SHADER(cvh_radiosity_mirror_reflectanc, rs_mirror)
