// seed_commands.h: seeds of the command-file and custom-paths targets:
// binary command files (without their four signature bytes, which the
// target puts before every input) and custom paths files written by the
// workspace itself.
#pragma once

#include <string>

// Writes the binary command files into folder; the number not written.
int write_binary_command_seeds(const std::string &folder);
// Writes command scripts into folder (handles used after their object went
// or as another kind, data read as another type); the number not written.
int write_handle_script_seeds(const std::string &folder);
// Writes custom paths files into folder through the workspace's own
// writer, with the Windows folder pointed there; the number not written.
int write_custom_paths_seeds(const std::string &folder);
