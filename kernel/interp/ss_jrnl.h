/* ss_jrnl.h - the journal's private line-assembly helpers. */
#ifndef SS_JRNL_H
#define SS_JRNL_H

#include <stddef.h>

#include "core/ss_vars.h"

/* The last column a piece may reach; "\\\n" and the NUL follow it. */
#define SS_JOURNAL_LAST_COLUMN 77u

/* The journal state when the mode is not 0, else null. */
SsJournalState *ss_journal_active(void);
/* Writes length characters, first breaking the line when column + test
 * passes the last column; splits a piece too long for one line (between
 * escape sequences when escaped). */
void ss_journal_put(const char *text, size_t length, size_t test, bool escaped);

#endif
