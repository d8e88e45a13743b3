/* ss_query.cpp - the standard answers of a module's entry query function. */
#include "ss_query.h"

// Answers a module's entry query by turning one code and the module's constant record into one
// typed value. Handlers pass through ss_query_function, which answers null for a handler the
// record leaves out; the remaining known codes give numbers or strings. ss_query_answer_built
// replaces a single answer and leaves the rest to ss_query_answer.
static void ss_query_function(CtData *answer, CtFunction fn) {
  if (fn)
    CvDataSetFunc(answer, fn);
  else
    CvDataSetNull(answer);
}

// The status is 0 even for an unknown code or a null answer, so a caller learns whether it got
// something only from the type set in the answer.
CtStatus ss_query_answer(const SsModuleEntry *e, CtNat32 code, CtData *answer) {
  if (!answer) return 0;
  switch (code) {
    case CV_QUERY_CONTROL_SET: ss_query_function(answer, (CtFunction)e->control_set); break;
    case CV_QUERY_CONTROL_GET: ss_query_function(answer, (CtFunction)e->control_get); break;
    case CV_QUERY_INTERFACE: CvDataSetInt32(answer, CV_MODULE_INTERFACE); break;
    case CV_QUERY_ID: CvDataSetNat32(answer, e->id); break;
    case CV_QUERY_INITIALISE: ss_query_function(answer, (CtFunction)e->initialise); break;
    case CV_QUERY_NAME: CvDataSetString(answer, e->name); break;
    case CV_QUERY_PURGE: ss_query_function(answer, (CtFunction)e->purge); break;
    case CV_QUERY_EXECUTE: ss_query_function(answer, (CtFunction)e->execute); break;
    case CV_QUERY_TERMINATE: ss_query_function(answer, (CtFunction)e->terminate); break;
    case CV_QUERY_UPDATE: ss_query_function(answer, (CtFunction)e->update); break;
    // Only a null release takes the default; an empty string is answered as it stands.
    case CV_QUERY_RELEASE: CvDataSetString(answer, e->release ? e->release : CV_RELEASE_TEXT); break;
    case CV_QUERY_CALLBACK: ss_query_function(answer, (CtFunction)e->callback); break;
    case CV_QUERY_VERSION: CvDataSetNat32(answer, CV_VERSION_KERNEL); break;
    case CV_QUERY_BUILD_TAG: CvDataSetString(answer, CV_BUILD_TAG); break;
    case CV_QUERY_BUILD_TIME: CvDataSetNat32(answer, CV_BUILD_TIME); break;
    default: CvDataSetNull(answer); break;
  }
  return 0;
}

CtStatus ss_query_answer_built(const SsModuleEntry *e, CtNat32 build_time, CtNat32 code,
                               CtData *answer) {
  if (answer && code == CV_QUERY_BUILD_TIME) {
    CvDataSetNat32(answer, build_time);
    return 0;
  }
  return ss_query_answer(e, code, answer);
}
