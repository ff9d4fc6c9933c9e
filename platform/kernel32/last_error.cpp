// The per-thread last-error code.
#include "platform/kernel32/kernel32.h"

namespace {
// Each thread starts at ERROR_SUCCESS, and SetLastError changes only the calling thread's code.
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

DWORD GetLastError() {
    return t_last_error;
}

void SetLastError(DWORD code) {
    t_last_error = code;
}
