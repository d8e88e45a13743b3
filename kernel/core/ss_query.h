/* ss_query.h - the standard answers of a module's entry query function.
 *
 * Every module describes itself in one constant SsModuleEntry record and
 * its entry query function is a single call:
 *
 *   CtStatus xx_module_query(CtNat32 code, CtData *answer) {
 *     return ss_query_answer(&xx_entry, code, answer);
 *   }
 *
 * A handler left null is not answered (the query answers CV_TYPE_NULL), so
 * the kernel treats the module as not having it. */
#ifndef SS_QUERY_H
#define SS_QUERY_H

#include "cv.h"

/* The build time every module of this build answers (query 15): seconds
 * since 1970-01-01 00:00 UTC. */
#define CV_BUILD_TIME 1796083200u /* 2026-12-01 00:00 UTC */

typedef struct SsModuleEntry {
  CtNat32 id;
  CtString name;
  CtModuleHandler initialise;
  CtModuleHandler terminate;
  CtModuleHandler update;
  CtModuleHandler purge;
  CtControlSetHandler control_set;
  CtControlGetHandler control_get;
  CtExecuteHandler execute;
  CtCallBackHandler callback;
  CtString release; /* null: CV_RELEASE_TEXT */
} SsModuleEntry;

/* Answers one query code from the record; always 0. */
CtStatus ss_query_answer(const SsModuleEntry *entry, CtNat32 code, CtData *answer);

/* As ss_query_answer, but query 15 answers the module's own build time
 * instead of CV_BUILD_TIME. */
CtStatus ss_query_answer_built(const SsModuleEntry *entry, CtNat32 build_time, CtNat32 code,
                               CtData *answer);

#endif
