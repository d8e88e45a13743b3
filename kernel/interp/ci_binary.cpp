/* ci_binary.cpp - binary command files: calls named by their identifiers,
 * arguments as raw values, handles of earlier results by number.
 *
 * Layout, in 32-bit words whose byte order the second word tells
 * (0x01020304 as written, 0x04030201 when every later word must be
 * reversed): the bytes FE 'C' 'V' 'B'; the byte-order word; a word kept
 * but unused; the word size (4); the result table size (0: 50); header
 * extension words up to 0xFFFFFFFF; then call records of identifier
 * (0 ends the file), result number (0: not kept), argument byte count and
 * the argument block. The block holds the registered arguments in order,
 * each by its type's code and its descriptor's kind (see ci_decode_arg).
 *
 * Everything read is distrusted: a record whose block reaches past the
 * end of the file ends the run, a value that would be read past its block
 * makes the argument undecoded, a string must end in its NUL inside the
 * block, a CtData value carries what it holds inline and never a pointer
 * (654), and a result number
 * beyond CI_BINARY_MAX_RESULTS is refused (529) rather than grown to. The
 * result table holds whole pointer-sized results, while the file keeps
 * its 32-bit words. */
#include <string.h>

#include "ci_args_fit.h"
#include "ci_handles.h"
#include "core/ss_handle.h"
#include "ci_interp.h"
#include "ci_known.h"
#include "ci_lend.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "core/ss_interrupt.h"
#include "ss_journ.h"

enum {
  CI_BINARY_DEFAULT_RESULTS = 50,
  CI_BINARY_GROWTH = 20,
  CI_BINARY_MAX_RESULTS = 1 << 20, /* entries: 8 MiB of results at most */
  CI_BINARY_MAX_ARGS = 32,
  CI_MSG_RESULT_TABLE = 529,
  CI_MSG_BINARY_POINTER = 654,
};
static const CtNat32 CI_BINARY_ORDER = 0x01020304u, CI_BINARY_REVERSED = 0x04030201u;
static const CtNat32 CI_BINARY_HEADER_END = 0xFFFFFFFFu;

typedef struct CiBinaryIndex {
  CtNat32 modules;     /* module numbers 0 .. modules - 1 */
  CtNat32 *highest;    /* per module: its highest function number */
  CiFunction ***table; /* per module: function number -> function */
} CiBinaryIndex;

typedef struct CiBinaryRun {
  /* Holder rule: the kernel's own (one call). */
  FILE *file;
  bool reversed;
  CtWord *results; /* entry 0 unused */
  CtNat32 size;    /* highest result number the table holds */
  CiBinaryIndex index;
  CtBoolean suspended; /* the last binary call suspended the journal */
} CiBinaryRun;

static CtNat32 ci_swap(CtNat32 w) {
  return (w >> 24) | ((w >> 8) & 0xff00u) | ((w << 8) & 0xff0000u) | (w << 24);
}

static bool ci_read_word(CiBinaryRun *run, CtNat32 *word) {
  if (fread(word, 4, 1, run->file) != 1) return false;
  if (run->reversed) *word = ci_swap(*word);
  return true;
}

/* ---- The call index ---- */

static void ci_index_walk(const CiTreeNode *n, CiBinaryIndex *index, bool fill) {
  for (; n; n = n->right) {
    ci_index_walk(n->left, index, fill);
    const CiFunction *f = (const CiFunction *)n->payload;
    if (f && f->id) {
      CtNat32 module = (f->id >> 16) & 0xffu, number = f->id & 0xffffu;
      if (module < index->modules) {
        if (!fill && number > index->highest[module]) index->highest[module] = number;
        if (fill && index->table[module]) index->table[module][number] = (CiFunction *)f;
      }
    }
  }
}

static void ci_binary_free_index(CiBinaryIndex *index) {
  for (CtNat32 m = 0; index->table && m < index->modules; m++) mm_free(index->table[m]);
  mm_free(index->table);
  mm_free(index->highest);
  memset(index, 0, sizeof *index);
}

static bool ci_binary_build_index(CiBinaryIndex *index) {
  index->modules = ci_state->highest_module + 1;
  index->highest = (CtNat32 *)mm_alloc(index->modules * sizeof(CtNat32));
  index->table = (CiFunction ***)mm_alloc(index->modules * sizeof(CiFunction **));
  if (!index->highest || !index->table) return false;
  memset(index->highest, 0, index->modules * sizeof(CtNat32));
  memset(index->table, 0, index->modules * sizeof(CiFunction **));
  ci_index_walk(ci_state->func_tree, index, false);
  for (CtNat32 m = 0; m < index->modules; m++) {
    if (!index->highest[m]) continue;
    size_t bytes = (index->highest[m] + 1u) * sizeof(CiFunction *);
    index->table[m] = (CiFunction **)mm_alloc(bytes);
    if (!index->table[m]) return false;
    memset(index->table[m], 0, bytes);
  }
  ci_index_walk(ci_state->func_tree, index, true);
  ci_state->index_stale = CV_FALSE;
  return true;
}

static CiFunction *ci_binary_lookup(const CiBinaryIndex *index, CtNat32 id) {
  CtNat32 module = (id >> 16) & 0xffu, number = id & 0xffffu;
  if (module >= index->modules || number > index->highest[module] || !index->table[module])
    return nullptr;
  return index->table[module][number];
}

/* ---- Decoding one call ---- */

static bool ci_is_pointer_code(CtNat32 code) {
  return (code >= CV_TYPE_POINTER && code <= CV_TYPE_POINT_PTR) || code == 35 || code == 36 ||
         code == 40;
}

typedef struct CiBlock {
  const unsigned char *p, *end;
} CiBlock;

static bool ci_take(CiBlock *b, void *to, size_t n) {
  if ((size_t)(b->end - b->p) < n) return false;
  memcpy(to, b->p, n);
  b->p += n;
  return true;
}

/* A result number as the handle it names; false for a number beyond the
 * table. */
static bool ci_result_value(const CiBinaryRun *run, CtNat32 number, void **value) {
  if (number > run->size) return false;
  *value = number ? (void *)run->results[number] : nullptr;
  /* A result that was no handle (a status, a count) names nothing; a
   * destroyed one is refused before the call (650). */
  return ci_pointer_known(*value) || ci_known_dead(*value);
}

/* The size of one element of a data value's array tag, or 0 for a tag
 * that holds no array. */
static size_t ci_data_element(CtNat32 tag) {
  switch (tag) {
  case CV_TYPE_INT32_ARRAY:
  case CV_TYPE_NAT32_ARRAY:
  case CV_TYPE_FLOAT_ARRAY:
  case CV_TYPE_ENUM_ARRAY: return 4;
  case CV_TYPE_DOUBLE_ARRAY: return 8;
  case 47: return 1; /* 8-bit unsigned elements */
  default: return 0;
  }
}

/* True for a data tag whose value part is a pointer some call follows:
 * no file may hand one over. */
static bool ci_data_points(CtNat32 tag) {
  return ci_is_pointer_code(tag) || tag == CV_TYPE_DATA_PTR || tag == CV_TYPE_FUNCTION ||
         tag == CV_TYPE_DATA_ARRAY || tag == CV_TYPE_POINTER_ARRAY || tag == CV_TYPE_DATA ||
         (tag >= CV_TYPE_INT32_ARRAY && tag <= CV_TYPE_ENUM_ARRAY) || tag == 47;
}

/* Set when the last argument was refused for a pointer it would carry. */
static bool ci_pointer_refused;

/* A CtData argument: word length L, word tag, then L bytes. The value
 * carries everything a call reads inline: an array's elements (L a whole
 * number of them), a string's text (ending in its NUL), or at most 24
 * bytes of a plain value or record. A tag whose value is a pointer is
 * refused: a file names no memory. The CtData and what it holds are one
 * block, at *owned. */
static bool ci_decode_data(CiBlock *b, CtData *d, void **owned) {
  CtNat32 length = 0, tag = 0;
  if (!ci_take(b, &length, 4) || !ci_take(b, &tag, 4)) return false;
  if (length > (size_t)(b->end - b->p)) return false;
  const size_t element = ci_data_element(tag);
  const bool text = tag == CV_TYPE_STRING;
  if (element || text) {
    if ((element && length % element) || (text && (!length || b->p[length - 1] != '\0')))
      return false;
  } else if (ci_data_points(tag)) {
    ci_pointer_refused = true;
    return false;
  } else if (length > sizeof d->value) {
    return false;
  }
  const bool inline_bytes = element || text;
  CtData *value = (CtData *)mm_alloc(sizeof(CtData) + (inline_bytes ? length : 0));
  if (!value) return false;
  *owned = value;
  memset(value, 0, sizeof *value);
  value->type = (CtDataType)tag;
  unsigned char *bytes = (unsigned char *)(value + 1);
  if (!ci_take(b, inline_bytes ? (void *)bytes : (void *)&value->value, length)) return false;
  if (element) {
    value->value.array.count = (CtNat32)(length / element);
    value->value.array.elements = bytes;
  } else if (text) {
    value->value.str = (CtString)bytes;
  }
  d->value.ptr = value;
  return true;
}

/* Decodes argument `arg` into d; storage it allocates goes to *owned. */
static bool ci_decode_arg(const CiBinaryRun *run, const CiArg *arg, CiBlock *b, CtData *d,
                          void **owned) {
  const CiTypeDesc *shape = arg->desc;
  const CtNat32 code = arg->type->code;
  CtNat32 word = 0;
  if (shape->kind == CI_SIZED || shape->kind == CI_UNSIZED) {
    CtNat32 count = 0;
    if (!ci_take(b, &count, 4)) return false;
    const size_t element = ci_is_pointer_code(code) ? 4 : ci_type_size(code);
    if ((uint64_t)count * element > (uint64_t)(b->end - b->p)) return false;
    const size_t stored = ci_is_pointer_code(code) ? sizeof(void *) : element;
    *owned = mm_alloc((size_t)count * stored + 1);
    if (!*owned) return false;
    if (ci_is_pointer_code(code)) {
      void **handles = (void **)*owned;
      for (CtNat32 k = 0; k < count; k++)
        if (!ci_take(b, &word, 4) || !ci_result_value(run, word, &handles[k])) return false;
    } else if (!ci_take(b, *owned, (size_t)count * element)) {
      return false;
    }
    d->value.array.count = count;
    d->value.array.elements = *owned;
    return true;
  }
  switch (code) {
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT:
  case CV_TYPE_HPOINT:
    return ci_take(b, &word, 4) && ci_take(b, d->value.floats, ci_type_size(code));
  case CV_TYPE_STRING: {
    CtNat32 length = 0;
    if (!ci_take(b, &length, 4) || length == 0 || length > (size_t)(b->end - b->p)) return false;
    if (b->p[length - 1] != '\0') return false; /* a string ends in its NUL */
    *owned = mm_alloc(length);
    if (!*owned || !ci_take(b, *owned, length)) return false;
    d->value.str = (const char *)*owned;
    return true;
  }
  case CV_TYPE_DATA:
  case CV_TYPE_DATA_PTR: return ci_decode_data(b, d, owned);
  default: break;
  }
  if (ci_is_pointer_code(code)) {
    void *handle = nullptr;
    if (!ci_take(b, &word, 4) || !ci_result_value(run, word, &handle)) return false;
    d->value.ptr = handle;
    return true;
  }
  const size_t size = ci_type_size(code);
  if (shape->kind == CI_POINTER) {
    /* A pointer to a plain value: the value, with the pointer to it (room
     * for the whole array a CtMatrix* reaches, zeros past the value). */
    size_t room = ci_pointed_bytes(arg->type);
    if (room < sizeof(CtData)) room = sizeof(CtData);
    *owned = mm_alloc(room);
    if (!*owned) return false;
    memset(*owned, 0, room);
    d->value.ptr = *owned;
    return ci_take(b, *owned, size);
  }
  return ci_take(b, &d->value, size);
}

/* Room for a pointer output that the block left out. */
static void *ci_output_storage(const CiArg *arg) {
  size_t size = ci_type_size(arg->type->code);
  const CiTypeDesc *own = arg->type->desc;
  if (own && own->kind == CI_SIZED) size = (size_t)own->count * size;
  if (size < sizeof(CtData)) size = sizeof(CtData);
  void *storage = mm_alloc(size);
  if (storage) memset(storage, 0, size);
  return storage;
}

static void ci_binary_call(CiBinaryRun *run, CiFunction *f, CiBlock *block, CtData *result) {
  CtData args[CI_BINARY_MAX_ARGS + 1];
  void *owned[CI_BINARY_MAX_ARGS + 1] = {};
  memset(args, 0, sizeof args);
  memset(result, 0, sizeof *result);
  const CiArg *list[CI_BINARY_MAX_ARGS] = {};
  int n = 0;
  for (const CiArg *a = f->args; a && n < CI_BINARY_MAX_ARGS; a = a->next) list[n++] = a;
  int decoded = 0;
  ci_pointer_refused = false;
  for (; decoded < n; decoded++) {
    args[decoded].type = (CtDataType)list[decoded]->type->code;
    if (block->p >= block->end) break;
    if (!ci_decode_arg(run, list[decoded], block, &args[decoded], &owned[decoded])) {
      /* What a half-read argument took is given back: a left-off output
       * gets fresh room below, and the call may not be made at all. */
      mm_free(owned[decoded]);
      owned[decoded] = nullptr;
      args[decoded].value = {};
      break;
    }
  }
  const bool pointer_refused = ci_pointer_refused;
  bool callable = !pointer_refused && (decoded == n || list[decoded]->is_output);
  for (int k = decoded; callable && k < n; k++) {
    args[k].type = (CtDataType)list[k]->type->code;
    const CiTypeDesc *shape = ci_effective_desc(list[k]->type, list[k]->desc);
    if (list[k]->desc->kind == CI_POINTER) {
      owned[k] = ci_output_storage(list[k]);
      args[k].value.ptr = owned[k];
      if (!owned[k]) callable = false;
    } else if (shape->kind == CI_SIZED && shape->count) {
      /* A left-off array output of a fixed size: room for it, as a
       * command file's call gets. */
      const size_t bytes = (size_t)shape->count * ci_type_size(list[k]->type->code);
      owned[k] = mm_alloc(bytes ? bytes : 1);
      if (!owned[k]) {
        callable = false;
        continue;
      }
      memset(owned[k], 0, bytes ? bytes : 1);
      args[k].value.array.count = shape->count;
      args[k].value.array.elements = owned[k];
    }
  }
  if (callable) {
    /* A refused array posts its own message (509). */
    if (ci_handles_fit(f, args, decoded, nullptr, result) &&
        ci_lend_destroy_fits(f, args, decoded, owned, nullptr, result) &&
        ci_arguments_fit(f, args, result)) {
      if (run->suspended) ss_journal_resume();
      CiDoomed doomed;
      ci_handles_doomed(f, args, &doomed);
      const bool was_strict = ss_handle_set_strict(true);
      f->wrapper(args, result);
      ss_handle_set_strict(was_strict);
      ci_handles_after(f, args, result, &doomed);
      ci_lend_after_call(f, args, n, owned);
      run->suspended = ss_journal_suspend();
    }
  } else if (pointer_refused) {
    ss_diag_begin(CV_STATUS_FAILED, CI_MSG_BINARY_POINTER, CV_MODULE_INTERP);
    ss_diag_arg_string(f->name);
    ss_diag_arg_int(decoded + 1);
    ss_diag_post();
  } else {
    ss_diag_begin(CV_STATUS_FAILED, CI_MSG_ARG_MISSING, CV_MODULE_INTERP);
    ss_diag_arg_string(f->name);
    ss_diag_post();
  }
  for (int k = 0; k < n; k++) mm_free(owned[k]);
}

/* ---- The run ---- */

static bool ci_binary_read_header(CiBinaryRun *run, CtNat32 *table_size) {
  CtNat32 order = 0, ignored = 0, word_size = 0;
  if (fread(&order, 4, 1, run->file) != 1) return false;
  if (order == CI_BINARY_REVERSED)
    run->reversed = true;
  else if (order != CI_BINARY_ORDER)
    return false;
  if (!ci_read_word(run, &ignored) || !ci_read_word(run, &word_size) || word_size != 4 ||
      !ci_read_word(run, table_size))
    return false;
  CtNat32 extension = 0;
  while (ci_read_word(run, &extension) && extension != CI_BINARY_HEADER_END) {}
  return true;
}

static bool ci_binary_grow(CiBinaryRun *run, CtNat32 number) {
  if (number > CI_BINARY_MAX_RESULTS) return false;
  CtNat32 size = number + CI_BINARY_GROWTH;
  CtWord *grown = (CtWord *)mm_realloc(run->results, ((size_t)size + 1) * sizeof(CtWord));
  if (!grown) return false;
  memset(grown + run->size + 1, 0, (size_t)(size - run->size) * sizeof(CtWord));
  run->results = grown;
  run->size = size;
  return true;
}

/* Bytes left in the file from here, or SIZE_MAX when it cannot be told. */
static uint64_t ci_bytes_left(FILE *file) {
  long here = ftell(file);
  if (here < 0 || fseek(file, 0, SEEK_END) != 0) return UINT64_MAX;
  long end = ftell(file);
  fseek(file, here, SEEK_SET);
  return end >= here ? (uint64_t)(end - here) : 0;
}

/* An interrupt ends the file between calls, as it ends a text file between
 * statements; so does one a call answered (a render, a read). */
static void ci_binary_read_calls(CiBinaryRun *run) {
  CtNat32 id = 0, number = 0, length = 0;
  CtNat32 mark = ss_interrupt_count();
  while (!ci_command_interrupted(mark) && ci_read_word(run, &id) && id != 0) {
    mark = ss_interrupt_count();
    if (!ci_read_word(run, &number) || !ci_read_word(run, &length)) return;
    if (length > ci_bytes_left(run->file) || length > (CtNat32)INT32_MAX) return; /* truncated */
    CiFunction *f = ci_binary_lookup(&run->index, id);
    if (!f) {
      if (fseek(run->file, (long)length, SEEK_CUR) != 0) return;
      continue;
    }
    unsigned char *bytes = (unsigned char *)mm_alloc((size_t)length + 1);
    if (!bytes) return;
    if (fread(bytes, 1, length, run->file) != length) {
      mm_free(bytes);
      return;
    }
    if (run->reversed)
      for (CtNat32 k = 0; k + 4 <= length; k += 4) {
        CtNat32 w;
        memcpy(&w, bytes + k, 4);
        w = ci_swap(w);
        memcpy(bytes + k, &w, 4);
      }
    CiBlock block = {bytes, bytes + length};
    CtData result;
    ci_binary_call(run, f, &block, &result);
    mm_free(bytes);
    if (number == 0) continue;
    if (number > run->size && !ci_binary_grow(run, number)) {
      ss_diag_begin(CV_STATUS_ERROR, CI_MSG_RESULT_TABLE, CV_MODULE_INTERP);
      ss_diag_arg_nat(number);
      ss_diag_post();
      return;
    }
    run->results[number] = (CtWord)result.value.ptr;
  }
}

CtStatus ci_run_binary(FILE *file) {
  CiBinaryRun run = {};
  run.file = file;
  /* Calls between statements are kept out of the journal as the
   * interpreter keeps them; the binary calls take over its record. */
  run.suspended = ci_state->wrapper_suspended;
  CtNat32 size = 0;
  CtStatus status = CV_STATUS_FAILED;
  if (ci_binary_read_header(&run, &size) && ci_binary_build_index(&run.index)) {
    if (size == 0) size = CI_BINARY_DEFAULT_RESULTS;
    if (size > CI_BINARY_MAX_RESULTS) size = CI_BINARY_MAX_RESULTS;
    run.results = (CtWord *)mm_alloc(((size_t)size + 1) * sizeof(CtWord));
    if (run.results) {
      memset(run.results, 0, ((size_t)size + 1) * sizeof(CtWord));
      run.size = size;
      ci_binary_read_calls(&run);
      status = CV_STATUS_OK;
    }
  }
  ci_state->wrapper_suspended = run.suspended;
  ci_state->binary_results = run.results ? run.size + 1 : 0;
  ci_binary_free_index(&run.index);
  mm_free(run.results);
  return status;
}
