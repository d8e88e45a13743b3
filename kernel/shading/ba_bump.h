/* ba_bump.h - the instance records of the procedural displacement shaders
 * and their height functions: the values each height reads ("side") are
 * worked out by parameters-changed from the parameters. */
#ifndef BA_BUMP_H
#define BA_BUMP_H

#include "cv_image.h"
#include "si_compiled.h"

typedef struct BaTreadSide {
  CtFloat e, p, c, c2, g, g2, amplitude, p2;
} BaTreadSide;

typedef struct BaTreadPlate {
  SiInstanceHead head;
  CtFloat scale, radius, amplitude, blend;
  CtFloat f; /* derived, with: */
  BaTreadSide side;
  CtVector **N;
  CtFloat *s, *t;
} BaTreadPlate;

typedef struct BaRoughSide {
  CtInt32 octaves, sharpness;
  CtFloat amplitude;
} BaRoughSide;

typedef struct BaRough {
  SiInstanceHead head;
  CtFloat scale, amplitude;
  CtInt32 detail, sharpness;
  CtFloat f; /* derived, with: */
  BaRoughSide side;
  CtVector **N;
  CtFloat *s, *t; /* wrapped */
  CtPoint **P;    /* solid */
} BaRough;

typedef struct BaKnurlSide {
  CtFloat k0, k1, k2, k3;
} BaKnurlSide;

typedef struct BaKnurl {
  SiInstanceHead head;
  CtFloat scale, blend, amplitude;
  CtFloat f; /* derived, with: */
  BaKnurlSide side;
  CtVector **N;
  CtFloat *s, *t;
} BaKnurl;

typedef struct BaDimpleSide {
  CtFloat separation, half, depth, r2, inner2, outer, outer2, rim, rim2;
} BaDimpleSide;

typedef struct BaDimple {
  SiInstanceHead head;
  CtFloat scale, separation, radius, depth, blend;
  CtFloat f; /* derived, with: */
  BaDimpleSide side;
  CtVector **N;
  CtFloat *s, *t;
} BaDimple;

typedef struct BaCastingSide {
  CtInt32 octaves;
  CtFloat amplitude, kd, threshold, dented;
} BaCastingSide;

typedef struct BaCasting {
  SiInstanceHead head;
  CtFloat scale, amplitude, dented_amplitude, dented_scale, threshold;
  CtInt32 detail;
  CtFloat f; /* derived, with: */
  BaCastingSide side;
  CtPoint **P;
  CtVector **N;
} BaCasting;

typedef struct BaOldBumpSide {
  CtFloat factor; /* amplitude / 255 */
  /* Holder rule: checked where used. */
  CtImage image;
} BaOldBumpSide;

/* Heights at scaled coordinates (x, y) or at a scaled point. */
CtFloat ba_tread_height(CtDouble x, CtDouble y, void *side);
CtFloat ba_wrapped_rough_height(CtDouble x, CtDouble y, void *side);
CtFloat ba_rough_height(const CtPoint *p, void *side);
CtFloat ba_knurl_height(CtDouble x, CtDouble y, void *side);
CtFloat ba_dimple_height(CtDouble x, CtDouble y, void *side);
CtFloat ba_casting_height(const CtPoint *p, void *side);
CtFloat ba_old_bump_height(CtDouble x, CtDouble y, void *side);

#endif
