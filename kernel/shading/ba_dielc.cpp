/* ba_dielc.cpp - the "dielectric" reflectance: a Fresnel-weighted split of
 * the eye ray into a refracted and a reflected ray, plus a Fresnel
 * highlight; ambient and diffuse light count only when the surface is
 * seen from inside. */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

// Splits the light at a transparent surface into a refracted and a mirrored part and adds a
// highlight. The roughness, refraction and values derived from them sit in the embedded ray
// member, which the shared st_refractive functions work on. Evaluation is bracketed by
// st_refractive_begin, which yields the surface colour, and st_refractive_end, which takes the
// finished sum. The side the surface is seen from decides which terms count and which are tinted.
typedef struct StDielectric {
  SiInstanceHead head;
  CtFloat ka, kd, ks, kt, km;
  StRefractive ray;
} StDielectric;

static const SiParam st_dielectric_params[] = {
    SI_PARAM_FLOAT_OF(StDielectric, ka, "ambient factor", 0.0f),
    SI_PARAM_FLOAT_OF(StDielectric, kd, "diffuse factor", 0.0f),
    SI_PARAM_FLOAT_OF(StDielectric, ks, "specular factor", 0.9f),
    SI_PARAM_FLOAT_OF(StDielectric, kt, "transmission factor", 0.9f),
    SI_PARAM_FLOAT_OF(StDielectric, km, "mirror factor", 0.9f),
    SI_PARAM_FLOAT_OF(StDielectric, ray.roughness, "roughness", 0.1f),
    SI_PARAM_FLOAT_OF(StDielectric, ray.refraction, "refraction", ST_DEFAULT_REFRACTION)};
static const SiGlobalUse st_dielectric_globals[] = {ST_REFRACTIVE_GLOBALS(StDielectric)};

static void st_dielectric_evaluate(void *data) {
  StDielectric *p = static_cast<StDielectric *>(data);
  const StRefractive *r = &p->ray;
  CtColour cs = st_refractive_begin(r), c = {0, 0, 0}, t;
  bool inside = *r->reverse != 0;
  if (inside) st_ambient_diffuse(&c, p->ka, p->kd, &cs);
  // The highlight is gathered apart from c so that the inside tint reaches it alone; ambient and
  // diffuse have already been given the surface colour.
  CtColour h = {0, 0, 0};
  si_light_dielectric(&t, r->eta, r->e);
  st_add_scaled(&h, p->ks, &t);
  if (inside) st_tint(&h, &cs);
  st_add_scaled(&c, 1.0f, &h);

  CtFloat f, m;
  CtVector reflected, transmitted;
  if (si_fresnel_globals(&f, &reflected, &transmitted, r->eta)) {
    // What is not reflected is transmitted: f = 0.1 and kt = 0.9 give k = 0.81, which the surface
    // colour then tints per channel.
    CtFloat k = (1.0f - f) * p->kt;
    CtColour w = {k * cs.red, k * cs.green, k * cs.blue};
    si_trace_secondary_ray(&t, *r->Pw, &transmitted, st_max3(&w));
    st_add_weighted(&c, &w, &t);
    // From inside, the mirrored ray is dropped while a refracted one exists, so a hit there
    // follows one or the other and not both. From outside, km = 0.9 and f = 0.1 give m = 0.09.
    m = inside ? 0.0f : p->km * f;
  } else {
    // With no refracted ray the mirror takes its full factor, from either side. This relies on the
    // Fresnel call having filled in reflected even when it returns false, and f is not used.
    m = p->km;
  }
  if (m > 0.0f) st_refractive_mirror(r, &c, &reflected, m);
  st_refractive_end(r, &c);
}

// The change hook is the shared template instantiated for this type, so nothing is derived in this
// file itself.
static const SiCompiledShader st_dielectric = {"cvh_dielectric_reflectance",
                                               "dielectric",
                                               CV_SHADER_CLASS_REFLECTANCE,
                                               sizeof(StDielectric),
                                               SI_TABLE(st_dielectric_params),
                                               SI_TABLE(st_dielectric_globals),
                                               CV_TRUE,
                                               st_dielectric_evaluate,
                                               st_dielectric_evaluate,
                                               st_refractive_changed<StDielectric>,
                                               nullptr,
                                               nullptr};

SI_COMPILED_SHADER(cvh_dielectric_reflectance, st_dielectric)
