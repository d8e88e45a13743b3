/* ss_file.cpp - opening files with diagnostics. A failed open warns
 * (362-364) only while the system module is initialised and the caller did
 * not ask for quiet; the caller always gets null. A file opened for writing
 * and still open when the system module stops is closed there, as
 * CvFileClose closes it, so that its failed writes are told too. */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ss_diagn.h"
#include "ss_file.h"
#include "ss_handle.h"
#include "ss_interrupt.h"
#include "ss_msgs.h"
#include "ss_vars.h"
#include "ss_wait.h"
#include "../interp/ss_journ.h"

static bool ss_file_diagnostics(void) { return ss_state && ss_state->file_diagnostics; }

/* The files CvFileOpen opened for writing and CvFileClose has not closed.
 * Holder rule: the kernel's own (closed at the system module's stop). Kept
 * outside the kernel's heap counts, as the handle records are. */
static FILE **ss_file_writing;
static size_t ss_file_writing_count, ss_file_writing_room;

static void ss_file_writing_add(FILE *file) {
  if (ss_file_writing_count == ss_file_writing_room) {
    const size_t room = ss_file_writing_room ? 2 * ss_file_writing_room : 16;
    FILE **grown = (FILE **)realloc(ss_file_writing, room * sizeof *grown);
    if (!grown) return; /* the file is then closed by its caller alone */
    ss_file_writing = grown;
    ss_file_writing_room = room;
  }
  ss_file_writing[ss_file_writing_count++] = file;
}

/* True when file was listed. */
static bool ss_file_writing_remove(FILE *file) {
  for (size_t k = ss_file_writing_count; k-- > 0;)
    if (ss_file_writing[k] == file) {
      ss_file_writing[k] = ss_file_writing[--ss_file_writing_count];
      return true;
    }
  return false;
}

/* The files the system module's stop closed for the program that opened
 * them: their addresses are no stream any more, and a later CvFileClose
 * of one is refused rather than closing it twice (after the stop the
 * kernel's record of handles is gone, and a pointer it does not know
 * passes as the caller's own). An address leaves the list when an open
 * hands it out again. Holder rule: the kernel's own (dead addresses only,
 * never read through). Kept outside the kernel's heap, which the stop
 * checks for leaks. */
static FILE **ss_file_stop_closed;
static size_t ss_file_stop_closed_count, ss_file_stop_closed_room;

static bool ss_file_stop_closed_find(FILE *file, bool remove) {
  for (size_t k = 0; k < ss_file_stop_closed_count; k++)
    if (ss_file_stop_closed[k] == file) {
      if (remove) ss_file_stop_closed[k] = ss_file_stop_closed[--ss_file_stop_closed_count];
      return true;
    }
  return false;
}

static void ss_file_stop_closed_add(FILE *file) {
  if (ss_file_stop_closed_find(file, false)) return;
  if (ss_file_stop_closed_count == ss_file_stop_closed_room) {
    const size_t room = ss_file_stop_closed_room ? 2 * ss_file_stop_closed_room : 16;
    FILE **grown = (FILE **)realloc(ss_file_stop_closed, room * sizeof *grown);
    if (!grown) return;
    ss_file_stop_closed = grown;
    ss_file_stop_closed_room = room;
  }
  ss_file_stop_closed[ss_file_stop_closed_count++] = file;
}

/* An open of a FIFO waits for the other end, hearing the interrupt all
 * the while: the FIFO is opened without waiting, and the wait is made
 * with the interrupt asked for first and the ending signals let in only
 * by the wait itself, so that one that comes at any moment ends it. A
 * reader waits until a writer has come (and written, or gone); a writer
 * waits, trying again after a short sleep that lengthens to a tenth of a
 * second, until a reader has come. The stream then waits as any other. */
static FILE *ss_file_open_fifo(CtString name, CtNat32 kind, bool *interrupted) {
  const bool reader = kind == CV_FILE_READ;
  const int flags = reader ? O_RDONLY : O_WRONLY | (kind == CV_FILE_APPEND ? O_APPEND : 0);
  int fd;
  CtInt32 pause = 1;
  while ((fd = open(name, flags | O_NONBLOCK)) < 0) {
    const int reason = errno;
    if (reader || reason != ENXIO) {
      if (reason == EINTR && !ss_interrupt_poll()) continue;
      *interrupted = reason == EINTR;
      errno = reason;
      return nullptr;
    }
    if (ss_wait_sleep(pause)) {
      *interrupted = true;
      return nullptr;
    }
    if (pause < 100) pause = pause * 2 > 100 ? 100 : pause * 2;
  }
  if (reader && ss_wait_fd(fd, POLLIN, -1) != 0) {
    close(fd);
    *interrupted = true;
    return nullptr;
  }
  const int status = fcntl(fd, F_GETFL);
  FILE *file = nullptr;
  if (status != -1 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0)
    file = fdopen(fd, reader ? "rb" : kind == CV_FILE_APPEND ? "ab" : "wb");
  if (!file) {
    const int reason = errno;
    close(fd);
    errno = reason;
  }
  return file;
}

/* A program's CvFileOpen is journalled, so that a replay opens the file
 * the later calls name; the kernel's own opens (ss_file_open) are not. */
SS_JOURNALLED(FILE *, CvFileOpen, (CtString name, CtFileType type), name, type) {
  return ss_file_open(name, type);
}

FILE *ss_file_open(CtString name, CtFileType type) {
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
  FILE *file = nullptr;
  bool interrupted = false;
  struct stat st;
  if (name && stat(name, &st) == 0 && S_ISFIFO(st.st_mode))
    file = ss_file_open_fifo(name, kind, &interrupted);
  else if (name)
    file = fopen(name, modes[kind]);
  ss_handle_born(file, SS_KIND_FILE);
  if (file) ss_file_stop_closed_find(file, true);
  if (file && kind != CV_FILE_READ) ss_file_writing_add(file);
  if (!file && !interrupted && ss_file_diagnostics() && !(type & CV_FILE_QUIET)) {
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
 * (a journal, geometry output) never passes unsaid. A file CvFileOpen
 * opened for reading only has no writes to fail: a failed read (a folder
 * read as a file) is its reader's to tell. A file the stop closed is
 * refused: the kernel's not-started status while it is stopped, 484 and
 * the argument status after a new start. */
CtStatus CvFileClose(FILE *file) {
  if (file && ss_file_stop_closed_find(file, false)) {
    if (!ss_table || !ss_table->started) return CV_STATUS_KERNEL_NOT_STARTED;
    return ss_handle_refuse(file, SS_KIND_FILE, "CvFileClose");
  }
  if (CtStatus s = ss_handle_check_foreign(file, SS_KIND_FILE, "CvFileClose")) return s;
  if (!file) return 0;
  /* A FILE a control or driver writes to while a frame is drawn stays
   * open; otherwise closing it empties every place that names it. */
  if (ss_frame_running() && ss_handle_held(file)) return ss_frame_refuse("CvFileClose");
  const bool opened_here = ss_handle_kind(file) == SS_KIND_FILE;
  ss_handle_died(file);
  const bool reader = !ss_file_writing_remove(file) && opened_here;
  const SsFileFailure noted = ss_file_forget_failure(file);
  bool failed = (ferror(file) != 0 && !reader) || noted.reason != 0;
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

CtStatus ss_file_close_left_open(void) {
  CtStatus status = 0;
  while (ss_file_writing_count > 0) {
    FILE *file = ss_file_writing[ss_file_writing_count - 1];
    status |= CvFileClose(file);
    ss_file_stop_closed_add(file);
  }
  free(ss_file_writing);
  ss_file_writing = nullptr;
  ss_file_writing_room = 0;
  return status;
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
