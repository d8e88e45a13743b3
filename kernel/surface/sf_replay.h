/* sf_replay.h - the surface-callback journal: replaying surface and
 * surface-curve classes whose functions belonged to a recording program.
 *
 * The callback journal file holds, in call order and in the host's byte
 * order, the results of every evaluating callback of the recorded run:
 * surface POINT and NORMAL 3 doubles, DERIVS1 three times 3 doubles,
 * BOUNDS 6 floats, curve POINT 2 doubles, curve DERIV two times 2 doubles.
 * The replay setters put a replay callback in the slot, whatever function
 * a script names; the replay reads the next record instead of evaluating.
 * The input parameters are not compared with the recorded ones: a replay
 * is right only when it evaluates in the order of the recording. */
#ifndef SF_REPLAY_H
#define SF_REPLAY_H

#include <stdio.h>

#include "cv.h"

/* The stream the replay callbacks read (null allowed); answers 0, or
 * CV_STATUS_WARNING_ARGUMENT (484 posted) for what is no live file. The
 * stream is a place of the handle records: closing it empties the setting. */
CtStatus sf_set_callback_journal_file(FILE *stream);
/* Lets go of the stream (the surface module's stop). */
void sf_replay_stop(void);
/* The replay setters; the function argument is ignored. A slot without a
 * replay callback answers what the ordinary setter answers for it. */
CtStatus sf_replay_set_surface_callback(CtSurfClass cls, CtSurfCallBack slot, CtPointer ignored);
CtStatus sf_replay_set_curve_callback(CtSurfCurvClass cls, CtSurfCurvCallBack slot,
                                      CtPointer ignored);

#endif
