// Every program's standard output, checked once it exits: what the program
// printed and the C library still holds is flushed, and when that or an
// earlier write of it failed (a full disk, a device that takes nothing),
// the program says so with the system's reason on standard error and exits
// 1 instead of 0, as the system's own tools do. Linked into every program
// (the top-level CMakeLists.txt), which need not call anything: the check
// is registered before main runs.
#include <errno.h>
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
  if (error == EBADF) // started without a standard output: nothing to lose
    return;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program_invocation_short_name,
               error != 0 ? std::strerror(error) : "some of what was printed was lost");
  _exit(1);
}

struct Registered {
  Registered() { std::atexit(check_standard_output); }
} registered;

} // namespace
