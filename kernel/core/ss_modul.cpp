/* ss_modul.cpp - the module table: slots indexed by module id,
 * registration from an entry query function, and lookups.
 *
 * Registration never removes a module. A record refused for its interface
 * version stays in its slot unregistered, and a later registration of the
 * same id reuses it. */
#include <string.h>

#include "mm_alloc.h"
#include "ss_diagn.h"
#include "ss_module.h"
#include "ss_msgs.h"
#include "ss_modules.h"

/* Module ids are the high half of 32-bit identifiers. */
#define SS_MODULE_ID_MAX 0xFFFFu

// Makes room for slot id, growing by at least ten and otherwise by the multiple of ten that
// reaches it. With capacity 10 and id 25, the first step gives 20, which is too small, so (25 -
// 10) / 10 * 10 adds 10 more and the result is 30.
CtStatus ss_module_grow(CtNat32 id) {
  if (!ss_table) return CV_STATUS_WARNING_MEMORY;
  CtInt32 old = ss_table->capacity;
  CtInt64 capacity = (CtInt64)old + 10;
  if ((CtInt64)id >= capacity) capacity += (((CtInt64)id - old) / 10) * 10;
  SsModule **slots = (SsModule **)mm_realloc(ss_table->slots, (size_t)capacity * sizeof *slots);
  if (!slots) return CV_STATUS_WARNING_MEMORY;
  // Lookups take a null slot as no module, so the added slots must be cleared.
  memset(slots + old, 0, (size_t)(capacity - old) * sizeof *slots);
  ss_table->slots = slots;
  ss_table->capacity = (CtInt32)capacity;
  return 0;
}

// The answer is zeroed first, so a query that writes nothing for a code yields a zero value
// instead of stack contents.
static CtData ss_module_ask(CtEntryQuery query, CtNat32 code) {
  CtData answer;
  memset(&answer, 0, sizeof answer);
  query(code, &answer);
  return answer;
}

template <typename Handler>
static Handler ss_module_handler(CtEntryQuery query, CtNat32 code) {
  CtData answer = ss_module_ask(query, code);
  // The type is tested before the union is read as a function, so that an answer of another type
  // is not called as a handler.
  return answer.type == CV_TYPE_FUNCTION ? (Handler)answer.value.fn : nullptr;
}

// Asks for the id, settles the slot, then checks the interface version before it takes anything
// else from the query. A null query registers nothing and answers 0. Success leaves the module
// uninitialised, so the lookups below pass over it until that flag is set.
CtStatus ss_module_register(CtEntryQuery query) {
  if (!query) return 0;
  if (!ss_table) return CV_STATUS_KERNEL_NOT_STARTED;
  CtNat32 id = ss_module_ask(query, CV_QUERY_ID).value.n32;
  if (id > SS_MODULE_ID_MAX) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_BAD_MODULE_ID, CV_MODULE_SYSTEM);
    ss_diag_arg_nat(id);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  if (id == 0 || id >= (CtNat32)ss_table->capacity) {
    CtStatus status = ss_module_grow(id);
    if (status) return status;
  }
  SsModule *m = ss_table->slots[id];
  if (!m) {
    m = (SsModule *)mm_alloc(sizeof *m);
    if (!m) return CV_STATUS_WARNING_MEMORY;
    memset(m, 0, sizeof *m);
    ss_table->slots[id] = m;
  } else if (m->registered) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_REGISTERED_TWICE, CV_MODULE_SYSTEM);
    ss_diag_arg_int((CtInt32)id);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  CtInt32 interface = ss_module_ask(query, CV_QUERY_INTERFACE).value.i32;
  if (interface != CV_MODULE_INTERFACE) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_BAD_INTERFACE, CV_MODULE_SYSTEM);
    ss_diag_arg_int((CtInt32)id);
    ss_diag_arg_int(interface);
    ss_diag_arg_int(CV_MODULE_INTERFACE);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  m->registered = 1;
  m->initialised = 0;
  m->id = id;
  m->query = query;
  CtData name = ss_module_ask(query, CV_QUERY_NAME);
  // The pointer is kept, not a copy, so the module's string must outlive its record.
  m->name = name.type == CV_TYPE_STRING ? name.value.str : nullptr;
  m->control_get = ss_module_handler<CtControlGetHandler>(query, CV_QUERY_CONTROL_GET);
  m->control_set = ss_module_handler<CtControlSetHandler>(query, CV_QUERY_CONTROL_SET);
  m->initialise = ss_module_handler<CtModuleHandler>(query, CV_QUERY_INITIALISE);
  m->terminate = ss_module_handler<CtModuleHandler>(query, CV_QUERY_TERMINATE);
  m->update = ss_module_handler<CtModuleHandler>(query, CV_QUERY_UPDATE);
  m->purge = ss_module_handler<CtModuleHandler>(query, CV_QUERY_PURGE);
  m->execute = ss_module_handler<CtExecuteHandler>(query, CV_QUERY_EXECUTE);
  m->callback = ss_module_handler<CtCallBackHandler>(query, CV_QUERY_CALLBACK);
  m->next = nullptr;
  // Appending at the tail keeps the list in registration order, which is the order CvModuleGetList
  // reports.
  m->prev = ss_table->last;
  if (ss_table->last)
    ss_table->last->next = m;
  else
    ss_table->first = m;
  ss_table->last = m;
  return 0;
}

// Takes a full identifier and reduces it to its module part, whereas ss_module_name expects the
// bare module id.
SsModule *ss_module_owner(CtNat32 id) {
  if (!ss_table) return nullptr;
  CtNat32 module = CV_ID_MODULE(id);
  if (module == 0 || module >= (CtNat32)ss_table->capacity) return nullptr;
  SsModule *m = ss_table->slots[module];
  if (!m || !m->registered || !m->initialised) return nullptr;
  return m;
}

// Answers "?" instead of null, so the result can be printed untested.
CtString ss_module_name(CtNat32 id) {
  if (!ss_table || id == 0 || id >= (CtNat32)ss_table->capacity) return "?";
  const SsModule *m = ss_table->slots[id];
  if (!m || !m->registered || !m->initialised || !m->name) return "?";
  return m->name;
}

// An id outside the table is posted even when diagnose is false; that flag governs only the
// not-initialised message.
CtStatus CvModuleIsInitialised(CtNat32 id, CtBoolean diagnose) {
  if (!ss_table) return CV_STATUS_DEBUG_NOT_INITIALISED;
  if (id == 0 || id >= (CtNat32)ss_table->capacity) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, SS_MSG_BAD_MODULE_ID, CV_MODULE_SYSTEM);
    ss_diag_arg_int((CtInt32)id);
    ss_diag_post();
    return CV_STATUS_WARNING_ARGUMENT;
  }
  const SsModule *m = ss_table->slots[id];
  if (m && m->registered && m->initialised) return 0;
  if (diagnose) {
    CtString name = m && m->registered && m->name ? m->name : "?";
    ss_diag_begin(CV_STATUS_DEBUG_NOT_INITIALISED, SS_MSG_NOT_INITIALISED, CV_MODULE_SYSTEM);
    ss_diag_arg_string(name);
    ss_diag_arg_int((CtInt32)id);
    ss_diag_post();
  }
  return CV_STATUS_DEBUG_NOT_INITIALISED;
}

CtNat32 CvModuleGetList(CtNat32 *ids, CtNat32 capacity) {
  if (!ss_table) return 0;
  CtNat32 count = 0;
  for (const SsModule *m = ss_table->first; m; m = m->next) {
    if (!m->registered || !m->initialised) continue;
    // Counting goes on past capacity: with seven initialised modules and room for four, four ids
    // are written and 7 is returned. Null ids just counts.
    if (ids && count < capacity) ids[count] = m->id;
    count++;
  }
  return count;
}

CtString CvModuleGetName(CtNat32 id) { return ss_module_name(id); }

CtStatus *ss_status_word(CtStatus *stand_in) {
  CtData d;
  // The status is tested first because d is unset until CvControlGet succeeds.
  if (!CvControlGet(CV_CONTROL_STATUS, &d) && d.value.ptr) return (CtStatus *)d.value.ptr;
  return stand_in;
}
