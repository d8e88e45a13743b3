/* q3_diagnostics.cpp - what the kernel notes while it renders reaches the
 * user. The diagnostics of error and warning severity posted
 * between the start of a frame and its cleanup are kept as text (in the
 * messages file's words, from the data folder CV_DIR names at the kernel's
 * start or else the one the build was made from, and in the numeric form
 * when neither holds them) and shown in one alert, captioned with
 * the renderer's nickname, when the frame ends. Routine information
 * (shadow maps made, textures read) is no news worth an alert: each such
 * note, as one line in the same words, goes to the frame's view, whose
 * application shows it with the render's progress. Debug notes are
 * dropped. Outside a frame the kernel's text goes where it went before. */
#include "q3_front.h"

#include "core/ss_diagn.h"
#include "win32/win32.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

struct Q3Diagnostics {
  FILE *messages = nullptr; /* opened at the kernel start */
  FILE *text = nullptr;     /* the frame's errors and warnings, while kept */
  char *buffer = nullptr;
  size_t size = 0;
  FILE *notes = nullptr; /* the frame's routine notes, taken one at a time */
  char *notes_buffer = nullptr;
  size_t notes_size = 0, notes_taken = 0;
  TQ3ViewObject view = nullptr;      /* where the routine notes go */
  CtData file, filter;               /* the diagnostic file and filter before the frame */
  CtDiagnosticFunc posted = nullptr; /* the diagnostic callback before the frame */
};

Q3Diagnostics q3_diagnostics;

void q3_diagnostics_write_to(FILE *file) {
  CtData value;
  CvDataSetGenericPtr(&value, file);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value);
}

/* The line written into the notes since the last one was taken: its line
 * ends and tabs become blanks, blanks at either end go, and so does the
 * message's number ("0455: "), which tells a person nothing: the note is
 * its words. */
std::string q3_diagnostics_take_note(void) {
  Q3Diagnostics &d = q3_diagnostics;
  fflush(d.notes);
  std::string line(d.notes_buffer ? d.notes_buffer + d.notes_taken : "",
                   d.notes_buffer ? d.notes_size - d.notes_taken : 0);
  d.notes_taken = d.notes_size;
  for (char &c : line)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  const size_t digits = line.find_first_not_of("0123456789");
  if (digits == 4 && line.compare(4, 2, ": ") == 0 && line.size() > 6) line.erase(0, 6);
  return line;
}

/* The frame's diagnostic callback: the one before the frame writes every
 * note, a routine one into the notes, whence it goes to the view. */
CtStatus q3_diagnostics_posted(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                               CtData *arguments) {
  Q3Diagnostics &d = q3_diagnostics;
  if (!d.posted) return 0;
  const bool routine = (status & CV_SEVERITY_INFORMATION) != 0 &&
                       (status & (CV_SEVERITY_ERROR | CV_SEVERITY_WARNING)) == 0;
  if (!routine || !d.notes) return d.posted(status, number, module, count, arguments);
  q3_diagnostics_write_to(d.notes);
  const CtStatus result = d.posted(status, number, module, count, arguments);
  q3_diagnostics_write_to(d.text);
  const std::string note = q3_diagnostics_take_note();
  if (!note.empty() && d.view) Q3XView_IdleStatus(d.view, note.c_str());
  return result;
}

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

void q3_diagnostics_keep(TQ3ViewObject view) {
  Q3Diagnostics &d = q3_diagnostics;
  if (d.text || !q3_globals.kernel_started) {
    if (d.text) d.view = view;
    return;
  }
  d.text = open_memstream(&d.buffer, &d.size);
  if (!d.text) return;
  d.view = view;
  d.notes = open_memstream(&d.notes_buffer, &d.notes_size);
  d.notes_taken = 0;
  CvControlGet(CV_CONTROL_DIAGNOSTIC_FILE, &d.file);
  CvControlGet(CV_CONTROL_DIAGNOSTIC_FILTER, &d.filter);
  q3_diagnostics_write_to(d.text);
  CtData value;
  CvDataSetNat32(
      &value, CV_SEVERITY_ERROR | CV_SEVERITY_WARNING | (d.notes ? CV_SEVERITY_INFORMATION : 0u));
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &value);
  d.posted = (CtDiagnosticFunc)CvCallBackGet(CV_CALL_DIAGNOSTIC);
  CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)q3_diagnostics_posted);
}

void q3_diagnostics_show(void) {
  Q3Diagnostics &d = q3_diagnostics;
  if (!d.text) return;
  if (CvCallBackGet(CV_CALL_DIAGNOSTIC) == (CtFunction)q3_diagnostics_posted)
    CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)d.posted);
  d.posted = nullptr;
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &d.file);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &d.filter);
  fclose(d.text);
  d.text = nullptr;
  if (d.notes) fclose(d.notes);
  d.notes = nullptr;
  free(d.notes_buffer);
  d.notes_buffer = nullptr;
  d.notes_size = d.notes_taken = 0;
  d.view = nullptr;
  std::string text(d.buffer ? d.buffer : "", d.buffer ? d.size : 0);
  free(d.buffer);
  d.buffer = nullptr;
  d.size = 0;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (!text.empty())
    MessageBoxA(nullptr, text.c_str(), q3_globals.nickname, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}
