/* id_lines.cpp: whether the current driver draws the lines a line render
 * sends. A file driver that takes rows but draws no lines (TIFF, Targa,
 * BMP) would be given a picture of nothing and answer success: the render
 * is refused before the driver's image begins, so its file stays as it
 * was. */
#include "id_driver.h"
#include "id_vars.h"

CtStatus id_lines_refused(CtInt32 module) {
  IdState *s = id_state;
  if (s == nullptr || s->working == nullptr) return 0;
  CtDriver d = s->working;
  const auto slot = [d](CtNat32 code) { return d->slots[code - ID_FUNC_FIRST]; };
  const bool takes_rows = slot(ID_FUNC_WRITE_ROW) != id_null_function(ID_FUNC_WRITE_ROW);
  const bool draws_lines = slot(ID_FUNC_DRAW_LINE) != id_null_function(ID_FUNC_DRAW_LINE);
  if (!takes_rows || draws_lines) return 0;
  ss_diag_begin(CV_STATUS_ERROR_FAILED, ID_MSG_DRAWS_NO_LINES, module);
  ss_diag_arg_string(d->name ? d->name : "");
  ss_diag_post();
  return CV_STATUS_ERROR_FAILED;
}
