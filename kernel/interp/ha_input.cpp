/* ha_input.cpp - the harness's main loop, line reading with continuation
 * lines, the stack of command files, echo and the "script" recording.
 *
 * Where a limit is met (a line longer than the buffer, an eleventh nested
 * file, the handle table full, no memory for an array) the harness prints
 * its message, closes its files and the read answers 2: it never ends the
 * program. "exit" ends the read and asks its caller to end too. */
#include <string.h>

#include "core/mm_alloc.h"
#include "core/ss_file.h"
#include "ha_vars.h"

namespace {

void fatal_line(void) { ha_fatal("FATAL ERROR: input string length insufficient!\n"); }

void record(const char *text) {
  HaState *s = ha_state;
  if (s->echo && s->depth > 0)
    ha_print(text);
  else if (s->script && s->depth == 0 && s->script_file) {
    fputs(text, s->script_file);
    fflush(s->script_file);
  }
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
      if (!fgets(text, room, s->current)) return 0;
      length = (CtInt32)strlen(text);
    } else {
      length = CvDriverTextInput(nullptr, text, room);
      if (length <= 0) return 0; /* the end of console input */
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
 * file. */
void ha_set_script(CtInt32 on) {
  HaState *s = ha_state;
  if (s->script_file) CvFileClose(s->script_file);
  s->script_file = nullptr;
  s->script = 0;
  if (!on) return;
  s->script_file = fopen("script", "a");
  s->script = s->script_file != nullptr;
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
  bool on_file = false;
  if (file && strcmp(file, "stdin")) {
    FILE *f = ss_file_open(file, CV_FILE_READ);
    if (!f) {
      ha_print(file);
      ha_print(": cannot open for reading\n");
      return 2;
    }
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
  while (s->running) {
    ha_prompt();
    ha_print_prefix(buffer, pending);
    if (ha_read_line(buffer, pending)) {
      ha_execute_line(buffer, &pending);
      continue;
    }
    if (s->fatal) break;
    if (ha_pop_file() || (on_file && s->depth == 0)) s->running = 0;
  }
  s->line = outer;
  mm_free(buffer);
  if (s->fatal) {
    ha_close_files();
    return 2;
  }
  if (s->exit_asked) ha_close_files();
  return 0;
}
