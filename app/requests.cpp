/*
 * Thin wrappers over the runtime's requester calls, passing the player's fixed texts and flags.
 */
#include "app/requests.h"

#include "runtime/system/requester.h"

void show_busy_message() {
    req_message("", "Идёт загрузка!", 48);  // exclamation icon, OK button
}

char* ask_file_to_open(int32_t at) {
    return req_open_file("", "", "*.*|*.*", 0, at);
}
