// cvshell - starts the whole kernel with the console as its driver, reports
// the modules it started, runs a command file, one statement (-c) or the
// console (prompt "> ") through the command interpreter, and stops the
// kernel again. Scripts are trusted code: they reach any memory and open
// or truncate any file this process may.
//
// Diagnostics go to standard error in the messages file's words when
// $CV_DIR names the data folder, in the numeric form otherwise or with
// --numeric. Exit status: 0 clean start, run and stop; 1 when the start or
// stop fails (a file left open whose writes failed, 634), the file is
// missing or cannot be run, the -c statement fails, a render it asked
// failed (whatever failed: a file driver could not write its image file,
// 632, or the renderer itself), or standard output could not be written; 2
// for bad arguments; 130 when an interrupt signal (SIGINT) stopped
// the file or the -c statement: the kernel posts the interruption, the
// script goes no further, and a file a driver was writing for an
// interrupted frame is emptied rather than left looking whole. SIGTERM and
// SIGHUP stop a file or -c statement the same way (exit 143 and 129), also
// in a job started with SIGINT ignored (SIGINT then stays ignored); a
// second one ends the program at once; at the console they keep their
// default action.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cv.h"

namespace {

const char *kProgram = "cvshell";

void usage(FILE *to) {
  fprintf(to,
          "usage: %s [--numeric] [file | -c statement]\n"
          "  Starts every kernel module with the console as the current driver,\n"
          "  reports the modules started (name, id, version), runs commands and\n"
          "  stops the kernel.\n"
          "  file          a command file to run; without one the console is read\n"
          "                with the prompt \"> \"\n"
          "  -c statement  runs one statement\n"
          "  --numeric  diagnostics in the numeric form, without the messages file\n"
          "  --help     show this text\n"
          "Environment: CV_DIR names the data folder holding messages/english/diagnos;\n"
          "CV_DEBUG sets the kernel's debug level.\n",
          kProgram);
}

// Diagnostics to standard error: set before the start, so that the start's
// own diagnostics go there too, and kept whichever driver is current.
bool open_with_diagnostics_on_stderr() {
  if (ss_system_open()) return false;
  CtData value;
  CvDataSetGenericPtr(&value, stderr);
  return CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value) == 0;
}

bool make_console_current() {
  CtDriver console = CvDriverRegister(cn_driver_query);
  return console && CvDriverSet(console) == 0;
}

void report_modules() {
  CtNat32 count = CvModuleGetList(nullptr, 0);
  std::vector<CtNat32> ids(count);
  CvModuleGetList(ids.data(), count);
  printf("Modules started: %u\n", (unsigned)count);
  for (CtNat32 id : ids) {
    CtVersion v = CvModuleGetVersion(id);
    printf("  %-9s %3u  %s (0x%x)\n", CvModuleGetName(id), (unsigned)id, CvVersionString(v),
           (unsigned)v);
  }
}

// What the diagnostics of a run said of its files, for the words of a
// failed run's message: a file driver could not write its image file
// (632), a line render was refused by a file driver that draws no lines
// (633), a file closed with writes that failed (634). A run fails on its
// own status (a render that failed, whatever its diagnostics said, fails
// the file or statement that asked it), and on a file closed short, which
// no status of the run tells.
constexpr CtInt32 kFileNotWritten = 632;
constexpr CtInt32 kDrawsNoLines = 633;
constexpr CtInt32 kClosedShort = 634;
CtDiagnosticFunc g_next_diagnostic = nullptr;
bool g_file_not_written = false;
bool g_lines_refused = false;
bool g_closed_short = false;

// Standard output turned into standard error for as long as it lives,
// when no diagnostic file is set: the kernel then writes diagnostic text
// through the current driver's text output, which for the console is
// standard output, where a script's printed values go. The text is flushed
// at each end, so nothing written before or after changes stream; errno
// is kept for the caller that posted the diagnostic.
class DiagnosticTextOnStandardError {
 public:
  DiagnosticTextOnStandardError() : errno_(errno) {
    CtData file;
    CvDataSetNull(&file);
    asking_ = true;
    const CtStatus asked = CvControlGet(CV_CONTROL_DIAGNOSTIC_FILE, &file);
    asking_ = false;
    if (asked != 0 || file.value.ptr != nullptr) return;
    fflush(stdout);
    saved_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (saved_ < 0 && errno != EBADF) return; // standard output stays as it is
    swapped_ = dup2(STDERR_FILENO, STDOUT_FILENO) == STDOUT_FILENO;
    errno = errno_;
  }
  ~DiagnosticTextOnStandardError() {
    if (!swapped_) {
      if (saved_ >= 0) close(saved_);
      errno = errno_;
      return;
    }
    fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    } else {
      close(STDOUT_FILENO); // it was closed before
    }
    errno = errno_;
  }
  // The diagnostic of a failed question about the diagnostic file (once
  // the kernel's stop has taken its controls away): the shell's own, not
  // told.
  static bool Asking() { return asking_; }
  DiagnosticTextOnStandardError(const DiagnosticTextOnStandardError &) = delete;
  DiagnosticTextOnStandardError &operator=(const DiagnosticTextOnStandardError &) = delete;

 private:
  static inline bool asking_ = false;
  int errno_;
  int saved_ = -1;
  bool swapped_ = false;
};

CtStatus watch_diagnostic(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                          CtData *arguments) {
  if (number == kFileNotWritten) g_file_not_written = true;
  if (number == kDrawsNoLines) g_lines_refused = true;
  if (number == kClosedShort) g_closed_short = true;
  if (!g_next_diagnostic || DiagnosticTextOnStandardError::Asking()) return 0;
  DiagnosticTextOnStandardError on_stderr;
  return g_next_diagnostic(status, number, module, count, arguments);
}

// Watches the diagnostics, passing each on to the kernel's own handler,
// and keeps their text on standard error when a script has set no
// diagnostic file.
void watch_diagnostics() {
  g_next_diagnostic = reinterpret_cast<CtDiagnosticFunc>(CvCallBackGet(CV_CALL_DIAGNOSTIC));
  CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&watch_diagnostic));
}

// SIGTERM or SIGHUP, when one was taken as an interrupt.
volatile sig_atomic_t g_ending_signal = 0;
// The kernel's SIGINT handler, which raises its interrupt.
void (*volatile g_kernel_interrupt)(int) = nullptr;

// Raises the kernel's interrupt as SIGINT does; a second ending signal
// ends the program at once, by its default action.
void take_as_interrupt(int signal_number) {
  if (g_ending_signal != 0) {
    ::signal(signal_number, SIG_DFL);
    raise(signal_number);
    return;
  }
  g_ending_signal = signal_number;
  g_kernel_interrupt(SIGINT);
}

// SIGTERM and SIGHUP taken as interrupts while a file or statement runs,
// unless they were ignored (nohup). A program started in the background
// has SIGINT ignored, and the kernel then takes no interrupt: it is given
// one while it starts (SIGINT blocked meanwhile), and SIGINT is ignored
// again once its handler is known.
class EndingSignals {
 public:
  // Before the kernel starts; `take`: a file or statement is to run.
  explicit EndingSignals(bool take) : take_(take) {
    struct sigaction interrupt;
    if (!take_ || sigaction(SIGINT, nullptr, &interrupt) != 0 ||
        (interrupt.sa_flags & SA_SIGINFO) != 0 || interrupt.sa_handler != SIG_IGN)
      return;
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGINT);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    ::signal(SIGINT, SIG_DFL);
    interrupt_ignored_ = true;
  }
  // Once the kernel has started.
  void Take() {
    struct sigaction interrupt;
    const bool handled = take_ && sigaction(SIGINT, nullptr, &interrupt) == 0 &&
                         (interrupt.sa_flags & SA_SIGINFO) == 0 &&
                         interrupt.sa_handler != SIG_IGN && interrupt.sa_handler != SIG_DFL;
    if (handled) g_kernel_interrupt = interrupt.sa_handler;
    KeepInterruptIgnored();
    if (!handled) return;
    struct sigaction as_interrupt = {};
    as_interrupt.sa_handler = &take_as_interrupt;
    sigemptyset(&as_interrupt.sa_mask);
    // As the kernel's own SIGINT handler: a blocked call returns.
    as_interrupt.sa_flags = 0;
    for (int k = 0; k < 2; k++) {
      taken_[k] = sigaction(kSignals[k], nullptr, &before_[k]) == 0 &&
                  ((before_[k].sa_flags & SA_SIGINFO) != 0 || before_[k].sa_handler != SIG_IGN) &&
                  sigaction(kSignals[k], &as_interrupt, nullptr) == 0;
    }
  }
  // When the run has ended: the signals' actions before.
  void Release() {
    KeepInterruptIgnored();
    for (int k = 0; k < 2; k++)
      if (taken_[k]) sigaction(kSignals[k], &before_[k], nullptr);
    taken_[0] = taken_[1] = false;
  }
  ~EndingSignals() { Release(); }
  EndingSignals(const EndingSignals &) = delete;
  EndingSignals &operator=(const EndingSignals &) = delete;

 private:
  // SIGINT ignored again (a signal pending meanwhile is dropped) and
  // unblocked, when it was ignored at the start.
  void KeepInterruptIgnored() {
    if (!interrupt_ignored_) return;
    ::signal(SIGINT, SIG_IGN);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGINT);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    interrupt_ignored_ = false;
  }

  static constexpr int kSignals[2] = {SIGTERM, SIGHUP};
  bool take_;
  bool interrupt_ignored_ = false;
  struct sigaction before_[2] = {};
  bool taken_[2] = {false, false};
};

// The exit status of an interrupted run: the shells' 128 + the signal.
int interrupted_status() { return 128 + (g_ending_signal != 0 ? int(g_ending_signal) : SIGINT); }

// Runs the file, the statement or the console; answers the exit status
// of the run: 0, 1 when it failed, interrupted_status().
int run(const char *file, FILE *input, const char *statement) {
  CtStatus status;
  if (statement) {
    std::vector<char> text(statement, statement + strlen(statement) + 1);
    status = CvInterpreterProcessCommand(text.data());
  } else {
    status = CvInterpreterProcessFile(file, input);
  }
  const char *what = statement ? "the statement" : file ? file : "the console";
  if (status == CV_STATUS_INTERRUPTED) {
    fprintf(stderr, "%s: %s was interrupted\n", kProgram, what);
    return interrupted_status();
  }
  if (g_file_not_written) {
    fprintf(stderr, "%s: %s left an image file that could not be written\n", kProgram, what);
    return 1;
  }
  if (g_closed_short) {
    fprintf(stderr, "%s: %s closed a file that could not be written\n", kProgram, what);
    return 1;
  }
  if (g_lines_refused) {
    fprintf(stderr, "%s: %s asked a file driver that draws no lines for a line render\n", kProgram,
            what);
    return 1;
  }
  if (status == 0) return 0;
  if (statement)
    fprintf(stderr, "%s: the statement failed\n", kProgram);
  else
    fprintf(stderr, "%s: %s could not be run (status 0x%x)\n", kProgram, what, (unsigned)status);
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  bool numeric = false;
  const char *file = nullptr;
  const char *statement = nullptr;
  for (int k = 1; k < argc; k++) {
    if (!strcmp(argv[k], "--help")) {
      usage(stdout);
      return 0;
    }
    if (!strcmp(argv[k], "--numeric")) {
      numeric = true;
    } else if (!strcmp(argv[k], "-c")) {
      if (k + 1 >= argc || statement) {
        fprintf(stderr, "%s: -c takes one statement\n", kProgram);
        usage(stderr);
        return 2;
      }
      statement = argv[++k];
    } else if (argv[k][0] == '-' && argv[k][1] != '\0') {
      fprintf(stderr, "%s: unknown option '%s'\n", kProgram, argv[k]);
      usage(stderr);
      return 2;
    } else if (file) {
      fprintf(stderr, "%s: only one file may be given\n", kProgram);
      usage(stderr);
      return 2;
    } else {
      file = argv[k];
    }
  }
  if (file && statement) {
    fprintf(stderr, "%s: give a file or -c, not both\n", kProgram);
    usage(stderr);
    return 2;
  }
  FILE *input = nullptr;
  if (file) {
    input = fopen(file, "r");
    struct stat status;
    if (input && fstat(fileno(input), &status) == 0 && S_ISDIR(status.st_mode)) {
      fclose(input);
      input = nullptr;
      errno = EISDIR;
    }
    if (!input) {
      fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, file, strerror(errno));
      return 1;
    }
  }
  if (numeric) unsetenv("CV_DIR");

  EndingSignals ending(file != nullptr || statement != nullptr);
  if (!open_with_diagnostics_on_stderr()) {
    fprintf(stderr, "%s: the kernel did not open\n", kProgram);
    return 1;
  }
  CtStatus status = in_kernel_start();
  bool ok = status == 0;
  if (!ok)
    fprintf(stderr, "%s: the kernel start failed (status 0x%x)\n", kProgram, (unsigned)status);
  if (ok && !make_console_current()) {
    fprintf(stderr, "%s: the console driver could not be made current\n", kProgram);
    ok = false;
  }
  int outcome = 0;
  if (ok) {
    report_modules();
    fflush(stdout);
    ending.Take();
    watch_diagnostics();
    outcome = run(file, input, statement);
  }
  ending.Release();
  if (input) fclose(input);
  // The stop closes the files a script left open, telling (634) those
  // whose writes failed.
  g_closed_short = false;
  status = in_kernel_stop();
  if (status && g_closed_short) {
    fprintf(stderr, "%s: a file left open could not be written\n", kProgram);
    ok = false;
  } else if (status) {
    fprintf(stderr, "%s: the kernel stop failed (status 0x%x)\n", kProgram, (unsigned)status);
    ok = false;
  }
  if (!ok) return 1;
  return outcome;
}
