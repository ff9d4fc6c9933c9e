// Requesters: the modal message box and the open-file dialog. While one is up, the calling
// thread's other visible and enabled top-level windows are disabled, so that the program's
// borderless windows cannot be used behind it.
#pragma once

#include <cstdint>

// Start-up: the common controls and COM are initialised.
void req_init();
// MessageBoxA owned by the program's foreground window; its result (0 on failure).
int32_t req_message(const char* title, const char* text, uint32_t style);
// The chosen path in the string builder at `at`, or "" when the user cancels. pattern: pairs
// of description and pattern separated by "|" ("*.*|*.*"); index: the preselected pair, from 0;
// default_path: the initial folder and file name, split at its last separator.
char* req_open_file(const char* title, const char* default_path, const char* pattern, int32_t index,
                    int32_t at);
