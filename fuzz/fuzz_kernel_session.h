// The kernel of the command-file targets, started once per process and
// put back between inputs.
//
// Starting the whole kernel (every module, the registrations, the window
// console) costs about a tenth of a second: started for every input, the
// targets ran ten inputs a second. So the kernel starts with the first
// input, and after each input the interpreter is put back as the start
// left it: the variables an input declared are gone and those the start
// registered hold their first values again, the reading flags are clear,
// the objects the input was handed are forgotten (a pointer written in
// the next input names none of them) and the null driver is current.
//
// Two kinds:
// - inert: every registered function is replaced by one that answers a
//   zero of its return type, so that only the interpreter is fuzzed (the
//   pure words echo, exit_on, CvFloatAdd and CvFloatSubtract keep their
//   behaviour); nothing outlives an input but what the reset puts back.
// - real: the kernel's own functions run, those that destroy kernel
//   objects, free or resize memory, and set callbacks and controls among
//   them (the interpreter refuses a destroyed handle used again), the
//   driver calls, and CvFileOpen, CvFileClose and CvFileFlush on files in
//   the process's own scratch folder (which the FILE controls, the
//   journal's and the file drivers' among them, may then be given), except
//   those that read or write other files by name, read a driver's text
//   input, end the process or change the picture's size
//   (fz_kernel_is_kept_out). The diagnostic callback, journaling and the
//   null driver are put back after each input; the objects the input was
//   handed and left alive (its primitives, views, shaders...) are
//   destroyed, and the blocks it allocated, the files it left open and the
//   strings and lists it read are freed, so that each input leaves the
//   process holding what it held before. The current view, and every
//   view an input makes, renders a small picture (24 x 18). The whole
//   kernel is started afresh every FZ_RESTART_INPUTS
//   inputs, so that what an input changed in the kernel's settings does
//   not pile up.
#pragma once

#include <cstddef>

enum class FzKernel { inert, real };

enum { FZ_RESTART_INPUTS = 2000 };

// Starts the kernel at the first call (aborts when it does not start),
// after the reset that follows each input at later calls.
void fz_kernel_begin(FzKernel kind);
// Puts the interpreter back after an input.
void fz_kernel_end();
// True for a function the real kernel keeps out (made inert).
bool fz_kernel_is_kept_out(const char *name);
