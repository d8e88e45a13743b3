/* ss_file.cpp - opening files with diagnostics. A failed open warns
 * (362-364) only while the system module is initialised and the caller did
 * not ask for quiet; the caller always gets null. */
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "ss_diagn.h"
#include "ss_file.h"
#include "ss_handle.h"
#include "ss_msgs.h"
#include "ss_vars.h"

static bool ss_file_diagnostics(void) { return ss_state && ss_state->file_diagnostics; }

FILE *CvFileOpen(CtString name, CtFileType type) {
  static const char *const modes[] = {nullptr, "rb", "wb", "ab"};
  CtNat32 kind = type & 0xFu;
  if (kind < CV_FILE_READ || kind > CV_FILE_APPEND) {
    if (ss_file_diagnostics()) {
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_BAD_FILE_TYPE, CV_MODULE_SYSTEM);
      ss_diag_arg_nat(type);
      ss_diag_post();
    }
    return nullptr;
  }
  FILE *file = name ? fopen(name, modes[kind]) : nullptr;
  ss_handle_born(file, SS_KIND_FILE);
  if (!file && ss_file_diagnostics() && !(type & CV_FILE_QUIET)) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_OPEN_READ_FAILED + (CtInt32)kind - 1,
                  CV_MODULE_SYSTEM);
    ss_diag_arg_string(name ? name : "<null string>");
    ss_diag_post();
  }
  return file;
}

/* Streams whose writes failed: why, and whether a driver told it (632). */
struct SsFileFailure {
  /* Holder rule: a place (forgotten when the file is closed). */
  FILE *file;
  int reason;
  bool told;
};
static SsFileFailure ss_file_failures[8];

static SsFileFailure *ss_file_failure(FILE *file) {
  for (SsFileFailure &f : ss_file_failures)
    if (f.file == file) return &f;
  for (SsFileFailure &f : ss_file_failures)
    if (!f.file) {
      f = SsFileFailure{file, 0, false};
      return &f;
    }
  return nullptr;
}

void ss_file_failure_told(FILE *file) {
  if (SsFileFailure *f = ss_file_failure(file)) f->told = true;
}

void ss_file_note_failure(FILE *file, int reason) {
  SsFileFailure *f = ss_file_failure(file);
  if (f && f->reason == 0) f->reason = reason;
}

/* What was noted of the stream's failure, which is forgotten. */
static SsFileFailure ss_file_forget_failure(FILE *file) {
  for (SsFileFailure &f : ss_file_failures)
    if (f.file == file) {
      const SsFileFailure noted = f;
      f = SsFileFailure{};
      return noted;
    }
  return SsFileFailure{};
}

/* A stream whose writes failed, or whose last bytes cannot be written,
 * closes (or flushes) with a failure; unless a driver told it already,
 * SS_MSG_CLOSE_FAILED is posted with the reason, so that a file left short
 * (a journal, geometry output) never passes unsaid. */
CtStatus CvFileClose(FILE *file) {
  if (CtStatus s = ss_handle_check_foreign(file, SS_KIND_FILE, "CvFileClose")) return s;
  if (!file) return 0;
  /* A FILE a control or driver writes to while a frame is drawn stays
   * open; otherwise closing it empties every place that names it. */
  if (ss_frame_running() && ss_handle_held(file)) return ss_frame_refuse("CvFileClose");
  ss_handle_died(file);
  const SsFileFailure noted = ss_file_forget_failure(file);
  bool failed = ferror(file) != 0 || noted.reason != 0;
  errno = 0;
  /* The bytes still buffered may say why the writes fail. */
  if (failed) clearerr(file);
  if (fflush(file) != 0) failed = true;
  int reason = noted.reason != 0 ? noted.reason : errno;
  if (fclose(file) != 0) {
    failed = true;
    if (reason == 0) reason = errno;
  }
  if (!failed) return 0;
  if (!noted.told && ss_file_diagnostics()) {
    ss_diag_begin(CV_STATUS_ERROR_FAILED, SS_MSG_CLOSE_FAILED, CV_MODULE_SYSTEM);
    ss_diag_arg_string(strerror(reason != 0 ? reason : EIO));
    ss_diag_post();
  }
  return CV_STATUS_FAILED;
}

CtStatus CvFileFlush(FILE *file) {
  if (CtStatus s = ss_handle_check_foreign(file, SS_KIND_FILE, "CvFileFlush")) return s;
  if (!file) return 0;
  return fflush(file) != 0 || ferror(file) ? CV_STATUS_FAILED : 0;
}

CtStatus CvFileMakeDirectory(CtString path) {
  if (!path) return CV_STATUS_WARNING_ARGUMENT;
  if (mkdir(path, 0777) == 0) return 0;
  struct stat info;
  if (errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return 0;
  return CV_STATUS_WARNING_ARGUMENT;
}
