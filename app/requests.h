// The two requesters the player shows: the busy message and the open-file dialog.
#pragma once

#include <cstdint>

// "Идёт загрузка!" with an empty caption and the exclamation icon.
void show_busy_message();
// The path chosen in the open-file dialog (all files), written into the builder at `at`; ""
// when the user cancels.
char* ask_file_to_open(int32_t at);
