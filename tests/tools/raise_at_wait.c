/* raise_at_wait.c - preloaded into a program under test, raises a signal
 * at the worst moment for a call that waits on another process: inside the
 * call, after every check the program made before it and before the call
 * itself begins to wait. RAISE_AT_WAIT names the calls watched: "open" (an
 * open of a FIFO), "read" (a read of a FIFO or pipe that has nothing to
 * read) or "write" (a write of one that takes nothing more);
 * RAISE_AT_WAIT_SIGNAL the signal (SIGINT when unset). The signal is raised
 * once, at the first such call, whichever function the program makes it
 * with; RAISE_AT_WAIT_SEEN, when set, names a file that then gets the
 * function's name. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static volatile sig_atomic_t raised = 0;

static int watching(const char *what) {
  const char *at = getenv("RAISE_AT_WAIT");
  return !raised && at && strcmp(at, what) == 0;
}

static int (*real_poll(void))(struct pollfd *, nfds_t, int) {
  static int (*real)(struct pollfd *, nfds_t, int);
  if (!real) real = (int (*)(struct pollfd *, nfds_t, int))dlsym(RTLD_NEXT, "poll");
  return real;
}

static void raise_now(const char *call) {
  raised = 1;
  const char *seen = getenv("RAISE_AT_WAIT_SEEN");
  if (seen) {
    int (*real_open)(const char *, int, ...) =
        (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
    ssize_t (*real_write)(int, const void *, size_t) =
        (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    const int fd = real_open(seen, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0 && real_write(fd, call, strlen(call)) >= 0) close(fd);
  }
  const char *number = getenv("RAISE_AT_WAIT_SIGNAL");
  raise(number ? atoi(number) : SIGINT);
}

static int is_fifo_path(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

/* A descriptor of a FIFO or pipe that is not ready for `events`. */
static int would_wait(int fd, short events) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return 0;
  struct pollfd p = {fd, events, 0};
  return real_poll()(&p, 1, 0) == 0;
}

/* A read of the stream that first takes what its buffer holds. */
#define before_stream_read(stream)                        \
  do {                                                    \
    if ((stream)->_IO_read_ptr >= (stream)->_IO_read_end) \
      before_read_in(__func__, fileno(stream));           \
  } while (0)

#define before_open(path) before_open_in(__func__, path)
#define before_read(fd) before_read_in(__func__, fd)
#define before_write(fd) before_write_in(__func__, fd)

static void before_open_in(const char *call, const char *path) {
  if (watching("open") && is_fifo_path(path)) raise_now(call);
}

static void before_read_in(const char *call, int fd) {
  if (watching("read") && would_wait(fd, POLLIN)) raise_now(call);
}

static void before_write_in(const char *call, int fd) {
  if (watching("write") && would_wait(fd, POLLOUT)) raise_now(call);
}

static void before_poll(const char *call, const struct pollfd *fds, nfds_t n) {
  for (nfds_t k = 0; k < n && !raised; k++) {
    if (fds[k].events & POLLIN) before_read_in(call, fds[k].fd);
    if (fds[k].events & POLLOUT) before_write_in(call, fds[k].fd);
  }
}

#define NEXT(type, name) ((type)dlsym(RTLD_NEXT, name))

FILE *fopen(const char *path, const char *mode) {
  before_open(path);
  return NEXT(FILE * (*)(const char *, const char *), "fopen")(path, mode);
}

FILE *fopen64(const char *path, const char *mode) {
  before_open(path);
  return NEXT(FILE * (*)(const char *, const char *), "fopen64")(path, mode);
}

#define OPEN_LIKE(name)                                                             \
  int name(const char *path, int flags, ...) {                                      \
    va_list args;                                                                   \
    va_start(args, flags);                                                          \
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0; \
    va_end(args);                                                                   \
    before_open(path);                                                              \
    return NEXT(int (*)(const char *, int, ...), #name)(path, flags, mode);         \
  }
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(name)                                                             \
  int name(int dir, const char *path, int flags, ...) {                               \
    va_list args;                                                                     \
    va_start(args, flags);                                                            \
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;   \
    va_end(args);                                                                     \
    before_open(path);                                                                \
    return NEXT(int (*)(int, const char *, int, ...), #name)(dir, path, flags, mode); \
  }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

ssize_t read(int fd, void *into, size_t bytes) {
  before_read(fd);
  return NEXT(ssize_t(*)(int, void *, size_t), "read")(fd, into, bytes);
}

ssize_t write(int fd, const void *from, size_t bytes) {
  before_write(fd);
  return NEXT(ssize_t(*)(int, const void *, size_t), "write")(fd, from, bytes);
}

char *fgets(char *into, int room, FILE *stream) {
  before_stream_read(stream);
  return NEXT(char *(*)(char *, int, FILE *), "fgets")(into, room, stream);
}

char *__fgets_chk(char *into, size_t size, int room, FILE *stream) {
  before_stream_read(stream);
  return NEXT(char *(*)(char *, size_t, int, FILE *), "__fgets_chk")(into, size, room, stream);
}

#define GETC_LIKE(name)                          \
  int name(FILE *stream) {                       \
    before_stream_read(stream);                  \
    return NEXT(int (*)(FILE *), #name)(stream); \
  }
GETC_LIKE(getc)
GETC_LIKE(fgetc)
GETC_LIKE(_IO_getc)

size_t fread(void *into, size_t size, size_t count, FILE *stream) {
  before_stream_read(stream);
  return NEXT(size_t(*)(void *, size_t, size_t, FILE *), "fread")(into, size, count, stream);
}

size_t fwrite(const void *from, size_t size, size_t count, FILE *stream) {
  before_write(fileno(stream));
  return NEXT(size_t(*)(const void *, size_t, size_t, FILE *), "fwrite")(from, size, count, stream);
}

int fputs(const char *text, FILE *stream) {
  before_write(fileno(stream));
  return NEXT(int (*)(const char *, FILE *), "fputs")(text, stream);
}

int fflush(FILE *stream) {
  if (stream) before_write(fileno(stream));
  return NEXT(int (*)(FILE *), "fflush")(stream);
}

/* The C library declares the descriptors written only; they are read. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

int poll(struct pollfd *fds, nfds_t n, int ms) {
  before_poll(__func__, fds, n);
  return real_poll()(fds, n, ms);
}

int ppoll(struct pollfd *fds, nfds_t n, const struct timespec *limit, const sigset_t *mask) {
  before_poll(__func__, fds, n);
  return NEXT(int (*)(struct pollfd *, nfds_t, const struct timespec *, const sigset_t *), "ppoll")(
      fds, n, limit, mask);
}
