// fuzz_scratch_windows.h: what the workspace file targets share: a scratch
// folder made once and set as the Windows folder, removed with what it holds
// at exit, and one input written as a file in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the scratch folder (named from `prefix`) the first time, as the
// Windows folder, and writes the bytes as the file `name` in it; answers the
// file's path. Aborts when the folder or the file cannot be written.
const std::string &fz_write_windows_file(const char *prefix, const char *name, const uint8_t *data,
                                         size_t size);
