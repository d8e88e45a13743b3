/* ha_input.cpp - the harness's main loop, line reading with continuation
 * lines, the stack of command files, echo and the "script" recording.
 *
 * Where a limit is met (a line longer than the buffer, an eleventh nested
 * file, the handle table full, no memory for an array) the harness prints
 * its message, closes its files and the read answers 2: it never ends the
 * program. "exit" ends the read and asks its caller to end too. */
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "core/mm_alloc.h"
#include "core/ss_file.h"
#include "core/ss_interrupt.h"
#include "core/ss_wait.h"
#include "ha_vars.h"
#include "image/id_driver.h"

namespace {

void fatal_line(void) { ha_fatal("FATAL ERROR: input string length insufficient!\n"); }

/* A line typed at the console goes into the recording; a write that
 * fails is noted with its reason on the file (closing it tells it, 634),
 * and the caller's run fails. */
void record(const char *text) {
  HaState *s = ha_state;
  if (s->echo && s->depth > 0)
    ha_print(text);
  else if (s->script && s->depth == 0 && s->script_file) {
    errno = 0;
    if (fputs(text, s->script_file) < 0 || fflush(s->script_file) != 0) {
      ss_file_note_failure(s->script_file, errno != 0 ? errno : EIO);
      s->refused = 1;
    }
  }
}

/* An interrupt answered since the read began (by a render it ran, or by
 * this poll, made between commands and when a read was cut short): the
 * read ends, its files closed, and nothing more is run. */
bool interrupted(CtNat32 mark) {
  HaState *s = ha_state;
  if (s->interrupted) return true;
  if (id_driver_check_interrupt(nullptr) != CV_STATUS_INTERRUPTED && !ss_interrupted_since(mark))
    return false;
  s->interrupted = 1;
  s->running = 0;
  return true;
}

} // namespace

void ha_fatal(CtString message) {
  ha_print(message);
  ha_state->fatal = 1;
  ha_state->running = 0;
}

CtInt32 ha_read_line(char *buffer, CtInt32 offset) {
  HaState *s = ha_state;
  if (s->fatal) return 0;
  char *start = buffer + offset, *text = start;
  for (;;) {
    const CtInt32 room = HA_LINE_BYTES - (CtInt32)(text - buffer);
    if (room <= 1) {
      fatal_line();
      return 0;
    }
    CtInt32 length;
    if (s->current) {
      /* A read of a pipe or FIFO waits hearing the interrupt, which ends
       * the read; any other signal reads on. */
      CtStatus status = 0;
      if (ss_wait_gets(text, (size_t)room, s->current, &status) == 0) {
        if (status == CV_STATUS_INTERRUPTED) interrupted(s->mark);
        return 0;
      }
      length = (CtInt32)strlen(text);
    } else {
      errno = 0;
      length = CvDriverTextInput(nullptr, text, room);
      if (length <= 0) {
        if (errno == EINTR && !interrupted(s->mark)) {
          clearerr(stdin);
          continue;
        }
        return 0; /* the end of console input */
      }
      text[length < room ? length : room - 1] = 0;
      length = (CtInt32)strlen(text);
    }
    if (length == 0) return 0;
    if (text[length - 1] != '\n') {
      if (length >= room - 1) { /* the line goes on beyond the buffer */
        fatal_line();
        return 0;
      }
      text[length++] = '\n'; /* a last line without its newline */
      text[length] = 0;
    }
    if (length >= 2 && text[length - 2] == '\\') {
      text[length - 2] = ' ';
      text += length - 1; /* the next part goes over the newline */
      continue;
    }
    record(start);
    text[length - 1] = ' ';
    return 1;
  }
}

bool ha_push_file(FILE *file) {
  HaState *s = ha_state;
  if (s->depth >= HA_MAX_DEPTH) {
    if (file) CvFileClose(file);
    ha_fatal("FATAL ERROR: max file depth exceeded\n");
    return false;
  }
  s->files[++s->depth] = file;
  s->current = file;
  return true;
}

FILE *ha_open_commands(CtString name) {
  FILE *f = ss_file_open(name, CV_FILE_READ);
  if (!f) {
    ha_print(name);
    ha_print(": cannot open for reading\n");
    return nullptr;
  }
  struct stat info;
  if (fstat(fileno(f), &info) == 0 && S_ISDIR(info.st_mode)) {
    CvFileClose(f);
    ha_print(name);
    ha_print(": cannot be read: it is a folder\n");
    return nullptr;
  }
  return f;
}

CtInt32 ha_pop_file(void) {
  HaState *s = ha_state;
  if (s->depth == 0) return 1;
  if (s->files[s->depth]) CvFileClose(s->files[s->depth]);
  s->files[s->depth--] = nullptr;
  s->current = s->files[s->depth];
  return 0;
}

CtInt32 ha_file_depth(void) { return ha_state->depth; }

void ha_set_echo(CtInt32 on) { ha_state->echo = on; }

/* The recording goes on after what an earlier recording left in the
 * file "script", opened and closed through the kernel's file layer: a
 * file that cannot be opened (362-364) or whose writes failed (634 at its
 * close) fails the caller's run. */
void ha_set_script(CtInt32 on) {
  HaState *s = ha_state;
  if (s->script_file && CvFileClose(s->script_file) != 0) s->refused = 1;
  s->script_file = nullptr;
  s->script = 0;
  if (!on) return;
  s->script_file = ss_file_open("script", CV_FILE_APPEND);
  s->script = s->script_file != nullptr;
  if (!s->script_file) s->refused = 1;
}

void ha_prompt(void) {
  if (ha_state->depth == 0) ha_print("harness> ");
}

void ha_close_files(void) {
  while (!ha_pop_file()) {}
  ha_set_script(0);
}

CtBoolean ha_take_exit(void) {
  if (!ha_state || !ha_state->exit_asked) return CV_FALSE;
  ha_state->exit_asked = 0;
  return CV_TRUE;
}

CtBoolean ha_take_refused(void) {
  if (!ha_state || !ha_state->refused) return CV_FALSE;
  ha_state->refused = 0;
  return CV_TRUE;
}

CtInt32 CvHarnessReadInput(CtString file) {
  HaState *s = ha_state;
  if (!s) return 2;
  ha_print("Render test harness for ");
  CtString version = CvGetVersion();
  ha_print(version ? version : "");
  ha_print("\n\n");
  s->fatal = 0;
  const CtNat32 outer_mark = s->mark;
  s->mark = ss_interrupt_count();
  s->interrupted = 0;
  bool on_file = false;
  if (file && strcmp(file, "stdin")) {
    FILE *f = ha_open_commands(file);
    if (!f) return 2;
    if (!ha_push_file(f)) {
      ha_close_files();
      return 2;
    }
    on_file = true;
  }
  char *buffer = (char *)mm_alloc(HA_LINE_BYTES + 1);
  if (!buffer) {
    ha_fatal("FATAL ERROR: CvAllocate failed in CvHarnessReadInput\n");
    ha_close_files();
    return 2;
  }
  buffer[0] = 0;
  char *outer = s->line; /* a read started from inside a command */
  s->line = buffer;
  CtInt32 pending = 0;
  s->running = 1;
  while (s->running && !interrupted(s->mark)) {
    ha_prompt();
    ha_print_prefix(buffer, pending);
    if (ha_read_line(buffer, pending)) {
      ha_execute_line(buffer, &pending);
      continue;
    }
    if (s->fatal || interrupted(s->mark)) break;
    if (ha_pop_file() || (on_file && s->depth == 0)) s->running = 0;
  }
  s->line = outer;
  mm_free(buffer);
  const bool stopped = s->interrupted != 0;
  s->mark = outer_mark;
  s->interrupted = outer && stopped;
  if (s->fatal || stopped) {
    /* An interrupt ends every read it is inside: the caller sees it as
     * answered during its statement. */
    ha_close_files();
    return 2;
  }
  if (s->exit_asked) ha_close_files();
  return 0;
}
