// The inert kernel of the command-file targets: a fully started kernel
// whose every registered function is made inert before an input runs.
//
// Command files are trusted code: a statement can call any registered
// kernel function, pass it a pointer written as a number, free memory it
// names and open files by name. Fuzzing that would report the kernel doing
// what it was told. So every registered function's wrapper is replaced by
// one that answers a zero of the function's return type and calls nothing.
// What remains reachable is the interpreter itself. The interpreter's own
// pure words (echo, exit_on, CvFloatAdd, CvFloatSubtract) keep their
// behaviour. What an input prints goes to the null driver.
#pragma once

// Opens and starts the kernel with diagnostics swallowed and makes every
// function inert; aborts when the kernel does not start.
void fz_inert_kernel_start();
// Stops the kernel again, so that what one input declares cannot change
// what the next one does.
void fz_inert_kernel_stop();
