/* ci_data_holds.cpp - the one check of a data object's tag before a
 * wrapper reads its value as one type (ci_rows.h). */
#include "ci_rows.h"
#include "core/ss_diagn.h"

enum { CI_MSG_DATA_TYPE = 653 };

bool ci_data_holds(const CtData *data, CtDataType tag, CtString reader) {
  if (!data) return false;
  if (data->type == tag) return true;
  ci_report_location();
  ss_diag_begin(CV_STATUS_FAILED, CI_MSG_DATA_TYPE, CV_MODULE_INTERP);
  ss_diag_arg_string(reader);
  ss_diag_arg_nat((CtNat32)data->type);
  ss_diag_arg_nat((CtNat32)tag);
  ss_diag_post();
  ci_refuse_call();
  return false;
}
