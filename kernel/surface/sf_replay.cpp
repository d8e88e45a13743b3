/* sf_replay.cpp - replay callbacks that read a surface-callback journal.
 *
 * A reading callback answers CV_STATUS_FAILED, and leaves its outputs as
 * they were, when no stream is set or the stream ends inside a record:
 * the surface module then treats the evaluation as failed. */
#include "sf_replay.h"

#include <string.h>

#include "core/ss_handle.h"

/* Holder rule: a place. */
static FILE *sf_replay_stream = nullptr;

// The stream is checked before anything changes, so a refused one leaves the previous setting in
// force.
CtStatus sf_set_callback_journal_file(FILE *stream) {
  if (CtStatus s = ss_handle_check_foreign(stream, SS_KIND_FILE, "CvSurfaceSetCallBackJournalFile"))
    return s;
  ss_handle_place((void **)&sf_replay_stream, SS_KIND_FILE, nullptr);
  ss_handle_place_set((void **)&sf_replay_stream, stream);
  return CV_STATUS_OK;
}

// Withdraws the variable from the handle records before clearing it; from then on sf_replay_read
// answers CV_STATUS_FAILED until a stream is set again.
void sf_replay_stop(void) {
  ss_handle_unplace((void **)&sf_replay_stream);
  sf_replay_stream = nullptr;
}

/* Reads n records of `size` bytes into the outputs, all or nothing. */
static CtStatus sf_replay_read(size_t size, size_t n, void *const *outputs) {
  if (!sf_replay_stream) return CV_STATUS_FAILED;
  // Room for three records of three doubles, which sets the limits for callers: n at most 3 and
  // size at most 24 bytes with 8-byte doubles. The box of 6 four-byte floats fills one record
  // exactly.
  unsigned char records[3][3 * sizeof(CtDouble)];
  // The outputs are written only after all n reads succeed. A short read leaves them alone, but
  // the records already read stay consumed, as the stream is not moved back.
  for (size_t k = 0; k < n; k++)
    if (fread(records[k], size, 1, sf_replay_stream) != 1) return CV_STATUS_FAILED;
  for (size_t k = 0; k < n; k++) memcpy(outputs[k], records[k], size);
  return CV_STATUS_OK;
}

static CtStatus sf_replay_nothing(CtPointer) { return CV_STATUS_OK; }
// Hands back the same data pointer, so copies share it; this holds up because the replaying
// DESTROY frees nothing.
static CtPointer sf_replay_copy(CtPointer data) { return data; }

static CtStatus sf_replay_point(CtPointer, const CtDouble *, CtDouble out[3]) {
  void *outputs[] = {out};
  return sf_replay_read(3 * sizeof(CtDouble), 1, outputs);
}
static CtStatus sf_replay_derivs1(CtPointer, const CtDouble *, CtDouble p[3], CtDouble dpdu[3],
                                  CtDouble dpdv[3]) {
  void *outputs[] = {p, dpdu, dpdv};
  return sf_replay_read(3 * sizeof(CtDouble), 3, outputs);
}
static CtStatus sf_replay_bounds(CtPointer, const CtDouble *, CtFloat box[6]) {
  void *outputs[] = {box};
  return sf_replay_read(6 * sizeof(CtFloat), 1, outputs);
}
// Consumes no record and leaves the outputs untouched, since the journal holds none for PROP.
static CtStatus sf_replay_prop(CtPointer, const CtDouble *, CtPointer, CtPointer) {
  return CV_STATUS_OK;
}
static CtStatus sf_replay_curve_point(CtPointer, CtDouble, CtDouble uv[2]) {
  void *outputs[] = {uv};
  return sf_replay_read(2 * sizeof(CtDouble), 1, outputs);
}
static CtStatus sf_replay_curve_deriv(CtPointer, CtDouble, CtDouble uv[2], CtDouble duv[2]) {
  void *outputs[] = {uv, duv};
  return sf_replay_read(2 * sizeof(CtDouble), 2, outputs);
}

CtStatus sf_replay_set_surface_callback(CtSurfClass cls, CtSurfCallBack slot, CtPointer) {
  CtPointer replay = nullptr;
  switch (slot) {
  case CV_SURF_CLASS_FUNC_DESTROY:
  // The cast to CtPointer drops the signature, so the compiler cannot tell when a replay function
  // does not match its slot.
  case CV_SURF_CLASS_FUNC_DEBUG: replay = (CtPointer)sf_replay_nothing; break;
  case CV_SURF_CLASS_FUNC_POINT:
  case CV_SURF_CLASS_FUNC_NORMAL: replay = (CtPointer)sf_replay_point; break;
  case CV_SURF_CLASS_FUNC_DERIVS1: replay = (CtPointer)sf_replay_derivs1; break;
  case CV_SURF_CLASS_FUNC_BOUNDS: replay = (CtPointer)sf_replay_bounds; break;
  case CV_SURF_CLASS_FUNC_PROP: replay = (CtPointer)sf_replay_prop; break;
  case CV_SURF_CLASS_FUNC_COPY: replay = (CtPointer)sf_replay_copy; break;
  }
  // A slot that no case names goes on with a null function, leaving the answer to the class
  // setter.
  return CvSurfaceClassSetCallBack(cls, slot, replay);
}

CtStatus sf_replay_set_curve_callback(CtSurfCurvClass cls, CtSurfCurvCallBack slot, CtPointer) {
  CtPointer replay = nullptr;
  switch (slot) {
  case CV_SURF_CURV_CLASS_FUNC_DESTROY:
  case CV_SURF_CURV_CLASS_FUNC_DEBUG: replay = (CtPointer)sf_replay_nothing; break;
  case CV_SURF_CURV_CLASS_FUNC_POINT: replay = (CtPointer)sf_replay_curve_point; break;
  case CV_SURF_CURV_CLASS_FUNC_DERIV: replay = (CtPointer)sf_replay_curve_deriv; break;
  case CV_SURF_CURV_CLASS_FUNC_COPY: replay = (CtPointer)sf_replay_copy; break;
  }
  return CvSurfaceCurveClassSetCallBack(cls, slot, replay);
}
