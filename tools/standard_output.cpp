// Every program's standard output, checked once it exits: what the program
// printed and the C library still holds is flushed, and when that or an
// earlier write of it failed (a full disk, a device that takes nothing, a
// standard output the program was started without), the program says so
// with the system's reason on standard error and exits 1 instead of 0, as
// the system's own tools do. Linked into every program (the top-level
// CMakeLists.txt), which need not call anything: the check is registered
// before main runs.
//
// A program started with one of its standard descriptors closed (`>&-`)
// has it opened on /dev/null before main runs, standard output for reading
// only: a file the program opens then never takes its number, so that what
// it prints fails (and is said) rather than landing in that file.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Why writing standard output fails, asked of its descriptor again: a
// regular file is given one byte past its end, which is taken back (a full
// disk refuses it), anything else a write of nothing (a full device
// refuses that too). 0 when the probe was taken.
int reason_of_earlier_failure() {
  struct stat status;
  errno = 0;
  if (fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    if (pwrite(STDOUT_FILENO, "", 1, status.st_size) == 1) {
      if (ftruncate(STDOUT_FILENO, status.st_size) != 0) return errno;
      return 0;
    }
    return errno;
  }
  return write(STDOUT_FILENO, "", 0) < 0 ? errno : 0;
}

void check_standard_output() {
  const bool failed_before = std::ferror(stdout) != 0;
  errno = 0;
  int error = std::fflush(stdout) != 0 ? errno : 0;
  if (error == 0 && !failed_before) return;
  if (error == 0) error = reason_of_earlier_failure();
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program_invocation_short_name,
               error != 0 ? std::strerror(error) : "some of what was printed was lost");
  _exit(1);
}

// Standard input, output and error opened on /dev/null where closed, each
// taking its own number (the lowest free one).
void hold_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

struct Registered {
  Registered() {
    hold_standard_descriptors();
    std::atexit(check_standard_output);
  }
} registered;

} // namespace
