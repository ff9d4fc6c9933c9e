#include "app/requests.h"

#if __has_include("runtime/system/requester.h")
#include "runtime/system/requester.h"

void show_busy_message() {
    req_message("", "Идёт загрузка!", 48);
}

char* ask_file_to_open(int32_t at) {
    return req_open_file("", "", "*.*|*.*", 0, at);
}

#else
// Until the runtime's requesters are part of the build: the same two calls made directly.
#include "app/text.h"
#include "platform/comdlg32/comdlg32.h"
#include "platform/user32/user32.h"

void show_busy_message() {
    MessageBoxA(GetForegroundWindow(), "Идёт загрузка!", "", 48);
}

char* ask_file_to_open(int32_t at) {
    char path[260] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = 76;
    dialog.hwndOwner = GetForegroundWindow();
    dialog.lpstrFilter = "*.*\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    dialog.Flags = 0x8080C;
    if (!GetOpenFileNameA(&dialog)) path[0] = 0;
    return put_text(path, at);
}
#endif
