/* ss_wait.h - waits on another process or a device that hear the
 * interrupt.
 *
 * A call that blocks (the open of a FIFO, a read or write of a pipe, a
 * sleep) must hear Ctrl-C whenever the signal comes: also when it comes
 * after the interrupt was last asked for and before the call began, where
 * a call made after EINTR alone would wait on for ever. Every such wait is
 * therefore made here with the ending signals (SIGINT, SIGTERM, SIGHUP)
 * held while the interrupt is asked for, and let through only by the wait
 * itself (ppoll with the mask from before), atomically; the call proper is
 * then made only when it can no longer wait. A signal that comes while the
 * call proper runs is answered by the next wait, before anything waits
 * again. Kernel thread only. */
#ifndef SS_WAIT_H
#define SS_WAIT_H

#include "cv.h"

#include <stddef.h>
#include <stdio.h>

/* Waits until fd is ready for `events` (POLLIN, POLLOUT), or, with fd < 0,
 * for `ms` milliseconds (ms < 0: no limit, only with an fd). Answers
 * CV_STATUS_INTERRUPTED when an interrupt came first (answered by the
 * driver's check, which posts it), else 0: also when the wait itself
 * failed, and the call then goes ahead and fails as it would. */
CtStatus ss_wait_fd(int fd, short events, CtInt32 ms);

/* Sleeps `ms` milliseconds, or less when another signal comes: true when
 * an interrupt came first. */
CtBoolean ss_wait_sleep(CtInt32 ms);

/* True when calls on the stream may wait on another process or a device:
 * its descriptor is a pipe, FIFO, socket or character device. */
CtBoolean ss_wait_stream_may_wait(FILE *stream);

/* Reads up to `bytes` bytes of the stream into `into`, all of them unless
 * its input ends or fails; *got: how many. Answers 0, CV_STATUS_INTERRUPTED
 * (what was read is in *got), or CV_STATUS_FAILED (the end of the input or
 * an error: feof/ferror and errno tell which). */
CtStatus ss_wait_read(FILE *stream, void *into, size_t bytes, size_t *got);

/* As fgets, for a line of at most room - 1 characters: answers the number
 * of characters read (0 at the end of the input or on a failure, which
 * feof/ferror tell) and *status CV_STATUS_INTERRUPTED when an interrupt
 * ended the read (what was read before it is dropped). */
size_t ss_wait_gets(char *into, size_t room, FILE *stream, CtStatus *status);

/* Writes all `bytes` bytes to the stream; *put: how many went. Answers 0,
 * CV_STATUS_INTERRUPTED, or CV_STATUS_FAILED with errno telling why. */
CtStatus ss_wait_write(FILE *stream, const void *from, size_t bytes, size_t *put);

/* Before a flush of the stream: waits until writing what it holds cannot
 * wait. 0, or CV_STATUS_INTERRUPTED when an interrupt came first. */
CtStatus ss_wait_flushable(FILE *stream);

#endif
