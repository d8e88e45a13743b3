/* ar_bg.h - background span writers of both A-buffer stages, and the eye
 * ray through the current pixel. */
#ifndef AR_BG_H
#define AR_BG_H

#include "ar_vars.h"

/* Chooses the frame's background writer for the background shader's
 * evaluate slot (2 preview, 3 anti-aliased). */
void ar_background_choose(CtInt32 slot);
/* The shadow-map background: 1e20 per pixel. */
void ar_background_depth(CtInt32 a, CtInt32 b);
/* Evaluates the frame's background shader at the current pixel (with
 * the eye direction when it reads it); the colour is in Cb. */
void ar_background_evaluate(void);
/* unitI = the normalised direction from the eye through (xi, yi). */
void ar_eye_ray_direction(void);

#endif
