/* ss_vars.cpp - the system module's globals. */
#include "ss_vars.h"

SsModuleTable *ss_table = nullptr;
SsState *ss_state = nullptr;
