// The point light the radiosity benchmarks light their rooms with.
#pragma once

#include "cv.h"

// A point light of power 40 near the room's ceiling, made the light list;
// null when it could not be made.
inline CtShader room_point_light(CtSref *list) {
  CtShader light = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
  CtData v;
  CtPoint at{2.0f, 1.8f, 2.5f};
  CvDataSetPoint(&v, &at);
  CvShaderSetArg(light, "location", &v);
  CtColour power{40, 40, 40};
  CvDataSetColour(&v, &power);
  CvShaderSetArg(light, "power", &v);
  *list = CvShaderListCreate(1, &light);
  return light && CvLightListSet(*list) == 0 ? light : nullptr;
}
