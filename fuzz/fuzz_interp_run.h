// Running one fuzz input as a command file: text (its whole and its first
// line as a single statement) or binary (the input after the signature).
#pragma once

#include <cstddef>
#include <cstdint>

// True when the input names the word (inputs that `source` a file by
// name are skipped: the word opens what its statement names).
bool fz_contains(const uint8_t *data, size_t size, const char *word);
void fz_run_text(const uint8_t *data, size_t size);
void fz_run_binary(const uint8_t *data, size_t size);
