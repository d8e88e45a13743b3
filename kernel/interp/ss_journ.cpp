/* ss_journ.cpp - the journal's state, controls, statement protocol and
 * line assembler.
 *
 * Lines are assembled in a buffer of 80 characters. A piece that would pass
 * column 77 first ends the line with a backslash-newline; a piece too long
 * even for an empty line (a long string or word) is split over as many
 * continuation lines as it needs, never inside an escape sequence, so the
 * buffer is never written past and the interpreter joins the pieces back. */
#include "ss_journ.h"

#include <errno.h>
#include <string.h>

#include "core/mm_alloc.h"
#include "core/ss_file.h"
#include "core/ss_handle.h"
#include "core/ss_vars.h"
#include "ss_jrnl.h"

/* ---- life -------------------------------------------------------------- */

CtStatus ss_journal_init(void) {
  if (!ss_state) return CV_STATUS_NO_MEMORY | CV_STATUS_FAILED;
  SsJournalState *j = &ss_state->journal;
  j->pointer_size = 4;
  j->statement_start = 1;
  j->result_written = j->call_in_progress = 0;
  j->column = j->saved_column = 0;
  j->mode = CV_JOURNAL_OFF;
  j->file = nullptr;
  ss_handle_place((void **)&j->file, SS_KIND_FILE, nullptr);
  j->line = (char *)mm_alloc(SS_JOURNAL_LINE);
  if (!j->line) return CV_STATUS_NO_MEMORY | CV_STATUS_FAILED;
  j->line[0] = '\0';
  j->saved_line = (char *)mm_alloc(SS_JOURNAL_LINE);
  if (j->saved_line) j->saved_line[0] = '\0';
  return 0;
}

CtStatus ss_journal_term(void) {
  if (!ss_state) return 0;
  SsJournalState *j = &ss_state->journal;
  ss_handle_unplace((void **)&j->file);
  mm_free(j->line);
  mm_free(j->saved_line);
  j->line = j->saved_line = nullptr;
  j->column = j->saved_column = 0;
  return 0;
}

CtStatus ss_journal_control_set(CtControl id, CtData *value) {
  if (!ss_state) return CV_STATUS_KERNEL_NOT_STARTED;
  SsJournalState *j = &ss_state->journal;
  CtStatus status = 0;
  if (id == CV_CONTROL_JOURNAL_FILE)
    ss_handle_place_set((void **)&j->file, value->value.ptr);
  else if (id == CV_CONTROL_JOURNALING)
    j->mode = value->value.n32;
  else
    status = CV_STATUS_BAD_ARGUMENT;
  if (j->file && (j->mode & CV_JOURNAL_TEXT)) {
    j->statement_start = 0;
    ss_journal_write_word("ADV = CvDataCreate");
    ss_journal_flush_line();
    j->statement_start = 1;
  }
  return status;
}

CtStatus ss_journal_control_get(CtControl id, CtData *out) {
  if (!ss_state) return CV_STATUS_KERNEL_NOT_STARTED;
  SsJournalState *j = &ss_state->journal;
  if (id == CV_CONTROL_JOURNAL_FILE) {
    CvDataSetGenericPtr(out, j->file);
    return 0;
  }
  if (id == CV_CONTROL_JOURNALING) {
    CvDataSetBitfield(out, j->mode);
    return 0;
  }
  return CV_STATUS_BAD_ARGUMENT;
}

CtStatus ss_journal_write_default(CtString text) {
  if (!ss_state || !ss_state->journal.file || !text) return 0;
  FILE *file = ss_state->journal.file;
  errno = 0;
  if (fputs(text, file) < 0 || fflush(file) != 0)
    ss_file_note_failure(file, errno != 0 ? errno : EIO);
  return 0;
}

/* ---- line assembly ------------------------------------------------------ */

SsJournalState *ss_journal_active(void) {
  if (!ss_state || !ss_state->journal.line || ss_state->journal.mode == 0) return nullptr;
  return &ss_state->journal;
}

void ss_journal_emit(const char *line) {
  if (!ss_state) return;
  SsJournalState *j = &ss_state->journal;
  if ((j->mode & CV_JOURNAL_TEXT) && j->file && ss_state->journal_callback)
    ss_state->journal_callback(line);
}

static void ss_journal_end(const char *ending) {
  if (!ss_state || !ss_state->journal.line) return;
  SsJournalState *j = &ss_state->journal;
  size_t n = strlen(ending);
  memcpy(j->line + j->column, ending, n + 1);
  ss_journal_emit(j->line);
  j->column = 0;
  j->line[0] = '\0';
}

void ss_journal_flush_line(void) { ss_journal_end("\n"); }

void ss_journal_break_line(void) { ss_journal_end("\\\n"); }

/* Length of the unit starting at p: an escape sequence stays whole. */
static size_t ss_journal_unit(const char *p, bool escaped) {
  return escaped && p[0] == '\\' && p[1] ? 2 : 1;
}

void ss_journal_put(const char *text, size_t length, size_t test, bool escaped) {
  SsJournalState *j = &ss_state->journal;
  /* The interpreter joins a continued line with a blank, so a value that
   * would fit on a line of its own must not be cut: it moves on whole even
   * where the writer's own test (a fixed width for pointers) lets it start. */
  size_t token = length;
  while (token > 0 && text[token - 1] == ' ') token--;
  if (j->column > 0 && ((size_t)j->column + test > SS_JOURNAL_LAST_COLUMN ||
                        (size_t)j->column + token > SS_JOURNAL_LAST_COLUMN))
    ss_journal_break_line();
  while (length > 0) {
    size_t room = SS_JOURNAL_LAST_COLUMN - (size_t)j->column;
    size_t n = 0;
    if (length <= room) {
      n = length;
    } else {
      while (n < length) {
        size_t unit = ss_journal_unit(text + n, escaped);
        if (n + unit > room) break;
        n += unit;
      }
    }
    if (n == 0) {
      ss_journal_break_line();
      continue;
    }
    memcpy(j->line + j->column, text, n);
    j->column += (CtInt32)n;
    j->line[j->column] = '\0';
    text += n;
    length -= n;
    if (length > 0) ss_journal_break_line();
  }
}

void ss_journal_write_word(CtString text) {
  if (!ss_journal_active() || !text) return;
  size_t length = strlen(text);
  ss_journal_put(text, length, length + 2, false);
  ss_journal_put(" ", 1, 0, false);
}

void ss_journal_write_text(CtString text) {
  if (!ss_journal_active() || !text) return;
  size_t length = strlen(text);
  ss_journal_put(text, length, length + 10, false);
}

/* ---- statement protocol ------------------------------------------------- */

CtBoolean ss_journal_suspend(void) {
  if (!ss_state) return CV_TRUE;
  SsJournalState *j = &ss_state->journal;
  if (!(j->mode & CV_JOURNAL_TEXT) || j->call_in_progress) return CV_FALSE;
  j->call_in_progress = 1;
  j->statement_start = 1;
  j->result_written = 0;
  return CV_TRUE;
}

void ss_journal_resume(void) {
  if (ss_state) ss_state->journal.call_in_progress = 0;
}

void ss_journal_write_name(CtString function_name) {
  SsJournalState *j = ss_journal_active();
  if (!j || !j->statement_start) return;
  j->statement_start = 0;
  if (j->result_written) ss_journal_write_word("=");
  ss_journal_write_word(function_name);
}

/* The writer of whole statements, installed by the interpreter. */
static SsJournalStatementWriter ss_statement_writer = nullptr;

void ss_journal_set_statement_writer(SsJournalStatementWriter writer) {
  ss_statement_writer = writer;
}

void ss_journal_statement(CtString name, const CtData *args, CtNat32 n, const CtData *result) {
  if (ss_statement_writer && ss_journal_active()) ss_statement_writer(name, args, n, result);
}
