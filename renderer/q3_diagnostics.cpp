/* q3_diagnostics.cpp - what the kernel notes while it renders reaches the
 * user. The diagnostics of error and warning severity posted
 * between the start of a frame and its cleanup are kept as text (in the
 * messages file's words, from the data folder CV_DIR names at the kernel's
 * start or else the one the build was made from, and in the numeric form
 * when neither holds them) and shown in one alert, captioned with
 * the renderer's nickname, when the frame ends. Outside a frame the
 * kernel's text goes where it went before. */
#include "q3_front.h"

#include "core/ss_diagn.h"
#include "win32/win32.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

struct Q3Diagnostics {
  FILE *messages = nullptr; /* opened at the kernel start */
  FILE *text = nullptr;     /* the frame's text, while it is kept */
  char *buffer = nullptr;
  size_t size = 0;
  CtData file, filter; /* the diagnostic file and filter before the frame */
};

Q3Diagnostics q3_diagnostics;

} // namespace

void q3_diagnostics_open(void) {
  const char *dir = getenv("CV_DIR");
  if (dir && *dir) q3_diagnostics.messages = ss_diag_messages_from_dir(dir);
  if (!q3_diagnostics.messages)
    q3_diagnostics.messages = ss_diag_messages_from_dir(CV_BUILT_DATA_DIR);
}

void q3_diagnostics_close(void) {
  if (q3_diagnostics.messages) CvFileClose(q3_diagnostics.messages);
  q3_diagnostics.messages = nullptr;
}

void q3_diagnostics_keep(void) {
  Q3Diagnostics &d = q3_diagnostics;
  if (d.text || !q3_globals.kernel_started) return;
  d.text = open_memstream(&d.buffer, &d.size);
  if (!d.text) return;
  CvControlGet(CV_CONTROL_DIAGNOSTIC_FILE, &d.file);
  CvControlGet(CV_CONTROL_DIAGNOSTIC_FILTER, &d.filter);
  CtData value;
  CvDataSetGenericPtr(&value, d.text);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value);
  /* Routine information (shadow maps made, textures read) is no news to
   * the user: the host's progress display shows that the render goes on. */
  CvDataSetNat32(&value, CV_SEVERITY_ERROR | CV_SEVERITY_WARNING);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &value);
}

void q3_diagnostics_show(void) {
  Q3Diagnostics &d = q3_diagnostics;
  if (!d.text) return;
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &d.file);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &d.filter);
  fclose(d.text);
  d.text = nullptr;
  std::string text(d.buffer ? d.buffer : "", d.buffer ? d.size : 0);
  free(d.buffer);
  d.buffer = nullptr;
  d.size = 0;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (!text.empty())
    MessageBoxA(nullptr, text.c_str(), q3_globals.nickname, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}
