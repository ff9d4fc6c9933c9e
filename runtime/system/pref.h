// Preference files: one current INI-style file at a time, read whole at `pref_open`, queried
// and changed in memory, written back at `pref_close` only when something was changed.
#pragma once

#include <cstdint>

void pref_init();
// Nonzero when the file exists and is open; 0 when it does not (it still becomes the current,
// empty file and is created by `pref_close` if anything is written).
int32_t pref_open(const char* name);
// 1 when the selected group exists (the top of the file always does), 0 otherwise.
int32_t pref_group(const char* name);
// The key's value in the current group, blanks cut at both ends, or the default.
char* pref_read_string(const char* key, const char* default_value, int32_t at);
void pref_write_string(const char* key, const char* value);
void pref_close();
void pref_end();
