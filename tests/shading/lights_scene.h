// Helpers of the light and reflectance tests: lights made by name with
// their arguments, a light list set from them, and a shading point loaded
// straight into the globals (normal, world point, eye direction).
#pragma once

#include <initializer_list>
#include <vector>

#include "shading_fixture.h"
#include "si_light.h"
#include "st_light.h"

namespace shtest {

struct LightArg {
  const char *name;
  CtData value;
};

inline CtData point_data(CtFloat x, CtFloat y, CtFloat z) {
  CtData d;
  CtPoint p = {x, y, z};
  CvDataSetPoint(&d, &p);
  return d;
}

inline CtData enum_data(CtEnum v) {
  CtData d;
  CvDataSetEnum(&d, v);
  return d;
}

inline CtShader make_light(const char *kind, std::initializer_list<LightArg> args) {
  CtShader light = CvShaderCreate(CV_SHADER_CLASS_LIGHT, kind);
  EXPECT_NE(light, nullptr) << kind;
  for (const LightArg &a : args) {
    CtData v = a.value;
    EXPECT_EQ(CvShaderSetArg(light, a.name, &v), 0u) << kind << " " << a.name;
  }
  return light;
}

inline StLightData *data_of(CtShader light) { return st_light_data(light); }

// Sets the lights as the light list and begins a full-quality frame.
inline CtSref use_lights(std::vector<CtShader> lights) {
  CtSref list = CvShaderListCreate((CtNat32)lights.size(), lights.data());
  EXPECT_EQ(CvLightListSet(list), 0u);
  EXPECT_EQ(si_lights_begin_frame(3), 0u);
  return list;
}

// Loads a shading point: normal n (also the geometric normal), world
// point p, unit eye direction i.
inline void load_point(CtVector n, CtPoint p, CtVector i) {
  CtShaderGlobals g = CvShaderGetGlobals();
  g->N_storage = n;
  g->N = &g->N_storage;
  g->Ng = n;
  g->Pw_storage = p;
  g->Pw = &g->Pw_storage;
  g->unitI = i;
  g->reverse = 0;
  g->receives_shadows = 1;
}

} // namespace shtest
