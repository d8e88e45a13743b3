// Every public call the interpreter registers, called through its wrapper
// the way a C program calls the kernel: the shell's own checks of handles
// are left out, so that what is seen is the kernel's. Used by the tables
// that sweep the whole API (handles of no live object, calls from inside
// a frame), so that a call registered later is swept too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ss_handle.h"
#include "interp/ci_interp.h"

namespace sweep {

// One exported call of the public headers (CV_API), as the compiler
// reads them: its name and the text of each parameter ("const CtFloat
// p1[3]"), none for (void).
struct HeaderCall {
  std::string name;
  std::vector<std::string> params;
};
std::vector<HeaderCall> header_calls();

// A parameter's text taken apart: its type's name, how many '*' follow
// it, and whether an array extent ("[3]", "[]") follows the name (its
// text in extent). False when the text is no such parameter (a function).
struct ParamShape {
  std::string type, extent;
  int stars = 0;
  bool is_const = false, array = false;
};
bool param_shape(const std::string &param, ParamShape &shape);

// The names of the types of the headers that hold a float or a double:
// the two themselves, every record with a member of such a type and every
// array of one (CtMatrix).
std::vector<std::string> float_types();

// Every registered function, in name order.
std::vector<CiFunction *> registered();

// The kind of kernel object an argument is a handle to (one the call reads,
// or changes in place), or SS_KIND_NONE.
SsKind handle_kind(const CiArg *arg);

// The registered arguments of f, in order.
std::vector<const CiArg *> arguments(const CiFunction *f);

// What a table gives an argument itself (a polygon, a property, a value):
// true when it has filled d.
using Fill = std::function<bool(const CiArg *arg, CtData &d)>;

// Calls f through its wrapper: argument k a handle when handle(k, kind)
// is asked for it, every floating-point input `scalar`, every other input
// zero (an empty string, an array of no elements), every output a zeroed
// buffer, unless fill gives the argument first. A call whose arrays do not
// fit is not made (false).
bool call(CiFunction *f, const std::function<void *(int k, SsKind kind)> &handle, double scalar = 0,
          const Fill &fill = nullptr);

// A call that leaves the process, waits for input or reaches files and
// windows by name: never swept.
bool kept_out(const char *name);

// Runs body in a child process; answers the child's exit status, or
// 128 + the signal that ended it.
int in_child(const std::function<int()> &body);

} // namespace sweep
