/* ss_vars.h - the system module's two records: the module table and the
 * system state.
 *
 * Both exist only while the kernel is open (ss_system_open to
 * ss_system_close) and are reached through the two globals below; a null
 * pointer means "not started", which every entry checks before touching
 * memory. Private to the system module and the journal. */
#ifndef SS_VARS_H
#define SS_VARS_H

#include "cv.h"

/* One registered module. */
typedef struct SsModule {
  struct SsModule *prev, *next; /* registration order */
  CtInt32 registered;
  CtInt32 initialised;
  CtNat32 id;
  CtString name; /* owned by the module */
  CtEntryQuery query;
  CtModuleHandler initialise, terminate, update, purge;
  CtControlSetHandler control_set;
  CtControlGetHandler control_get;
  CtExecuteHandler execute;
  CtCallBackHandler callback;
} SsModule;

typedef struct SsModuleTable {
  CtInt32 started;
  CtInt32 initialised; /* the first initialise pass has run */
  CtInt32 announced;   /* the system module's own start was reported */
  SsModule *first, *last;
  CtInt32 capacity;
  SsModule **slots; /* indexed by module id */
  /* One-entry dispatch caches. */
  CtControl cache_set_id;
  CtControlSetHandler cache_set;
  CtControl cache_get_id;
  CtControlGetHandler cache_get;
  CtExecute cache_execute_id;
  CtExecuteHandler cache_execute;
} SsModuleTable;

#define SS_DIAG_MAX_ARGS 20
#define SS_DIAG_LINE 256

typedef struct SsDiagnostic {
  CtStatus status;
  CtInt32 number;
  CtInt32 module;
  CtInt32 count;
  /* Holder rule: the kernel's own (one call). */
  CtData arguments[SS_DIAG_MAX_ARGS];
} SsDiagnostic;

#define SS_JOURNAL_LINE 80

typedef struct SsJournalState {
  /* Holder rule: a place. */
  FILE *file;
  CtBitfield mode;
  CtInt32 call_in_progress;
  CtInt32 statement_start;
  CtInt32 result_written;
  char *line; /* SS_JOURNAL_LINE characters */
  CtInt32 column;
  char *saved_line;
  CtInt32 saved_column;
  CtInt32 pointer_size;
} SsJournalState;

typedef struct SsRandState SsRandState;

typedef struct SsState {
  /* Callbacks of module 1. */
  /* Holder rule: a callback slot. */
  CtDiagnosticFunc diagnostic_callback;
  /* Holder rule: a callback slot. */
  CtTextFunc journal_callback;

  /* Diagnostics. */
  SsDiagnostic pending;
  /* Holder rule: a place. */
  FILE *messages_file;
  /* Holder rule: a place. */
  FILE *diagnostic_file;
  /* The diagnostic file the program set first, while another replaces it:
   * diagnostics go back to it when that one is closed. Holder rule: a
   * place. */
  FILE *diagnostic_file_first;
  CtNat32 filter;
  CtInt32 reload;
  CtInt32 loaded;
  CtInt32 lost;
  /* The diagnostic callback is running: a diagnostic its work posts is
   * not handed to it again (ss_diag_post). */
  CtInt32 posting;
  /* The text output answered after text was lost: 442 follows the
   * diagnostic being written, once its callback has returned. */
  CtInt32 announce_lost;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtTextFunc text_output;
  char *read_line;    /* SS_DIAG_LINE */
  char *compose_line; /* SS_DIAG_LINE */

  /* Controls. */
  CtNat32 debug_level;
  CtStatus status_word; /* CV_CONTROL_STATUS points here */

  /* Free lists. */
  /* Holder rule: the kernel's own. */
  struct SsFreeList *newest_list;
  /* Holder rule: the kernel's own. */
  void *spare_blocks;
  CtInt32 heap_blocks;
  CtInt32 spare_count;
  CtBoolean deallocate;
  /* Holder rule: the kernel's own. */
  CtFreeList data_pool;
  CtInt32 data_pool_made;
  /* Holder rule: the kernel's own. */
  CtFreeList gref_pool;
  CtInt32 gref_pool_made;

  /* Random numbers. */
  /* Holder rule: the kernel's own. */
  CtFreeList rand_pool;
  CtInt32 rand_made;
  SsRandState *rand_top;
  CtFloat *rand_table;
  CtInt32 rand_table_size;
  CtInt32 rand_table_position;

  /* Fast square root tables. */
  CtInt32 sqrt_bits; /* mantissa bits kept */
  CtNat32 *sqrt_exponent; /* 256 entries */
  CtNat32 *sqrt_even;     /* 2^sqrt_bits entries each */
  CtNat32 *sqrt_odd;

  /* File diagnostics switch. */
  CtInt32 file_diagnostics;

  SsJournalState journal;
} SsState;

extern SsModuleTable *ss_table;
extern SsState *ss_state;

#endif
