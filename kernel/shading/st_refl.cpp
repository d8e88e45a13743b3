/* st_refl.cpp - exponent helpers of the reflectance shaders. */
#include <math.h>

#include "st_refl.h"

CtInt32 st_integer_exponent(CtDouble e) {
  CtInt32 n = static_cast<CtInt32>(e);
  CtDouble f = e - n;
  if (f < 0.01) return n;
  if (1.0 - f < 0.01) return n + 1;
  return 0;
}

CtDouble st_roughness_exponent(CtFloat roughness, CtFloat limit, CtDouble cap) {
  return fabsf(roughness) >= limit ? 1.0 / static_cast<CtDouble>(roughness) : cap;
}
