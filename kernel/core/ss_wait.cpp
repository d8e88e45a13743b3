/* ss_wait.cpp - waits on another process or a device that hear the
 * interrupt. */
#include "ss_wait.h"

#include "ss_interrupt.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio_ext.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

CtStatus ss_wait_fd(int fd, short events, CtInt32 ms) {
  sigset_t ending, before;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  if (pthread_sigmask(SIG_BLOCK, &ending, &before) != 0)
    return ss_interrupt_poll() ? CV_STATUS_INTERRUPTED : 0;
  struct timespec limit;
  limit.tv_sec = ms > 0 ? ms / 1000 : 0;
  limit.tv_nsec = ms > 0 ? (long)(ms % 1000) * 1000000L : 0;
  struct pollfd wait;
  wait.fd = fd;
  wait.events = events;
  wait.revents = 0;
  CtStatus status = 0;
  for (;;) {
    if (ss_interrupt_poll()) {
      status = CV_STATUS_INTERRUPTED;
      break;
    }
    const int ready = ppoll(fd >= 0 ? &wait : nullptr, fd >= 0 ? 1 : 0,
                            fd >= 0 && ms < 0 ? nullptr : &limit, &before);
    if (ready >= 0 || errno != EINTR) break;
    /* A signal cut the wait short: an interrupt is answered above; after
     * another one a wait on a descriptor goes on, and a sleep ends (its
     * caller sleeps again as it needs). */
    if (fd < 0) {
      if (ss_interrupt_poll()) status = CV_STATUS_INTERRUPTED;
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return status;
}

CtBoolean ss_wait_sleep(CtInt32 ms) {
  return ss_wait_fd(-1, 0, ms > 0 ? ms : 0) == CV_STATUS_INTERRUPTED ? CV_TRUE : CV_FALSE;
}

CtBoolean ss_wait_stream_may_wait(FILE *stream) {
  const int fd = stream ? fileno(stream) : -1;
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return CV_FALSE;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) ? CV_TRUE : CV_FALSE;
}

/* The bytes the stream has read in and not yet handed out. */
static size_t ss_wait_buffered(FILE *stream) {
  return stream->_IO_read_ptr < stream->_IO_read_end
             ? (size_t)(stream->_IO_read_end - stream->_IO_read_ptr)
             : 0;
}

/* Before a read of the stream when its buffer is empty: waits until one
 * read of the descriptor cannot wait (it then answers what has come, or
 * the end of the input). */
static CtStatus ss_wait_readable(FILE *stream) {
  if (ss_wait_buffered(stream) > 0) return 0;
  return ss_wait_fd(fileno(stream), POLLIN, -1);
}

CtStatus ss_wait_read(FILE *stream, void *into, size_t bytes, size_t *got) {
  unsigned char *at = static_cast<unsigned char *>(into);
  *got = 0;
  /* What the buffer holds is read without a call that could wait. */
  const bool may_wait = bytes > ss_wait_buffered(stream) && ss_wait_stream_may_wait(stream);
  while (bytes > 0) {
    size_t n;
    if (!may_wait) {
      n = fread(at, 1, bytes, stream);
    } else if (ss_wait_readable(stream) != 0) {
      return CV_STATUS_INTERRUPTED;
    } else if (const size_t held = ss_wait_buffered(stream)) {
      n = fread(at, 1, held < bytes ? held : bytes, stream);
    } else {
      /* One read of the descriptor, into the stream's buffer. */
      const int c = getc(stream);
      n = c == EOF ? 0 : 1;
      if (n) *at = (unsigned char)c;
    }
    at += n;
    bytes -= n;
    *got += n;
    if (bytes == 0 || n > 0) continue;
    if (!ferror(stream) || errno != EINTR) return CV_STATUS_FAILED;
    if (!ss_interrupt_retry(stream)) return CV_STATUS_INTERRUPTED;
  }
  return 0;
}

size_t ss_wait_gets(char *into, size_t room, FILE *stream, CtStatus *status) {
  *status = 0;
  if (room == 0) return 0;
  into[0] = '\0';
  if (!ss_wait_stream_may_wait(stream)) {
    const int most = room > (size_t)INT_MAX ? INT_MAX : (int)room;
    for (;;) {
      if (fgets(into, most, stream)) return strlen(into);
      if (!ferror(stream) || errno != EINTR) return 0;
      if (!ss_interrupt_retry(stream)) break;
    }
    *status = CV_STATUS_INTERRUPTED;
    return 0;
  }
  size_t n = 0;
  while (n + 1 < room) {
    if (ss_wait_readable(stream) != 0) {
      into[0] = '\0';
      *status = CV_STATUS_INTERRUPTED;
      return 0;
    }
    const int c = getc(stream);
    if (c == EOF) {
      if (ferror(stream) && errno == EINTR && ss_interrupt_retry(stream)) continue;
      if (ferror(stream) && errno == EINTR) {
        into[0] = '\0';
        *status = CV_STATUS_INTERRUPTED;
        return 0;
      }
      break;
    }
    into[n++] = (char)c;
    if (c == '\n') break;
  }
  into[n] = '\0';
  return n;
}

CtStatus ss_wait_write(FILE *stream, const void *from, size_t bytes, size_t *put) {
  const unsigned char *at = static_cast<const unsigned char *>(from);
  *put = 0;
  /* What fits in the buffer is written without a call that could wait. */
  const size_t held = __fbufsize(stream), pending = __fpending(stream);
  const bool fits = held > 1 && !__flbf(stream) && pending + bytes < held;
  const bool may_wait = bytes > 0 && !fits && ss_wait_stream_may_wait(stream);
  while (bytes > 0) {
    size_t chunk = bytes;
    if (may_wait) {
      /* At most one write of the descriptor per piece, of no more than
       * PIPE_BUF bytes, which a ready pipe takes without waiting: a piece
       * is no larger than the buffer, and a full buffer is written first
       * only once the descriptor is ready. */
      const size_t size = __fbufsize(stream);
      if (chunk > PIPE_BUF) chunk = PIPE_BUF;
      if (size > 1 && chunk > size) chunk = size;
      if ((size == 0 || __flbf(stream) || __fpending(stream) + chunk >= size) &&
          ss_wait_fd(fileno(stream), POLLOUT, -1) != 0)
        return CV_STATUS_INTERRUPTED;
    }
    errno = 0;
    const size_t n = fwrite(at, 1, chunk, stream);
    at += n;
    bytes -= n;
    *put += n;
    if (n == chunk) continue;
    if (errno != EINTR) return CV_STATUS_FAILED;
    if (!ss_interrupt_retry(stream)) return CV_STATUS_INTERRUPTED;
  }
  return 0;
}

CtStatus ss_wait_flushable(FILE *stream) {
  if (!stream || __fpending(stream) == 0 || !ss_wait_stream_may_wait(stream)) return 0;
  return ss_wait_fd(fileno(stream), POLLOUT, -1);
}
