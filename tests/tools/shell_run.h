// cvshell run as a process on command files written for a test.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

struct ShellRun {
  int status = -1; // the exit status, or -1 when cvshell did not exit
  std::string out, err;
};

using Files = std::initializer_list<std::pair<const char *, std::string>>;

// The whole text of a file ("" when it cannot be read).
std::string read_text(const std::filesystem::path &path);

// How many times `what` occurs in `text`.
size_t count(const std::string &text, const std::string &what);

// Writes the files into a fresh folder of that name (under the test's
// build folder) and runs cvshell there with the arguments (quoted for the
// shell), with at most 1024 open files and the limit `ulimits` sets (a
// ulimit option and its value). A run that has not ended in 120 s is
// killed (status 137).
ShellRun run_shell_with(const char *name, Files files, const std::string &arguments,
                        const std::string &ulimits = "");

// cvshell run on the first of the files.
ShellRun run_shell(const char *name, Files files);
