// Requesters over MessageBoxA and GetOpenFileNameA.
#include "runtime/system/requester.h"

#include <cstring>
#include <vector>

#include "platform/comctl32/comctl32.h"
#include "platform/comdlg32/comdlg32.h"
#include "platform/kernel32/kernel32.h"
#include "platform/ole32/ole32.h"
#include "platform/user32/user32.h"
#include "runtime/core/core.h"
#include "runtime/system/builder_out.h"
#include "runtime/system/file.h"

namespace {

// This is the size of the result buffer, including its NUL; a default file name must be shorter
// than this to be used.
constexpr DWORD kResultSize = 260;
// OFN_NOCHANGEDIR keeps the process's current directory, and OFN_HIDEREADONLY hides the read-only
// check box.
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;

// The windows a requester disabled. Each call keeps its own, so a thread only enables again
// what it disabled itself.
using DisabledWindows = std::vector<HWND>;

// A foreground window of another process is not used as owner; null is given instead.
HWND owner_window() {
    HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    if (!foreground || !GetWindowThreadProcessId(foreground, &process)) return nullptr;
    return process == GetCurrentProcessId() ? foreground : nullptr;
}

// The callback skips windows of other threads, hidden windows and windows that are already
// disabled, so that enable_again never enables a window it did not disable. It also skips the
// foreground window, which owner_window picks as the owner. Returning TRUE each time keeps the
// enumeration going.
BOOL CALLBACK disable_one(HWND window, LPARAM param) {
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return TRUE;
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    if (window == GetForegroundWindow()) return TRUE;
    EnableWindow(window, FALSE);
    reinterpret_cast<DisabledWindows*>(param)->push_back(window);
    return TRUE;
}

DisabledWindows disable_others() {
    DisabledWindows disabled;
    // EnumWindows walks the top-level windows and passes the address of the local vector through
    // the LPARAM.
    EnumWindows(disable_one, reinterpret_cast<LPARAM>(&disabled));
    return disabled;
}

void enable_again(const DisabledWindows& disabled) {
    for (HWND window : disabled)
        if (IsWindow(window)) EnableWindow(window, TRUE);
}

char* heap_text(size_t size) {
    // The memory is zeroed, which gives the filter its two closing NULs and starts the file buffer
    // as "".
    return static_cast<char*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, size));
}

// "a|b|c|d" becomes "a\0b\0c\0d\0\0": the dialog's pairs of description and pattern.
char* make_filter(const char* pattern) {
    size_t length = std::strlen(pattern);
    char* filter = heap_text(length + 2);
    if (!filter) return nullptr;
    // Worked example: "*.*|*.*" (7 bytes) becomes "*.*\0*.*\0\0" in 9 bytes; the last two zeros
    // come from heap_text.
    for (size_t i = 0; i < length; ++i) filter[i] = pattern[i] == '|' ? 0 : pattern[i];
    return filter;
}

// The default path's folder (into a new buffer, "" without one) and its file name (into the
// result buffer, left empty when it is not a valid file name).
char* split_default_path(const char* path, char* file) {
    const char* separator = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    // Whichever separator comes last wins, so "C:\a/b.txt" splits at '/'.
    if (!separator || (slash && slash > separator)) separator = slash;
    if (separator == path) separator = nullptr;  // only at the very start: a file name
    size_t dir_length = separator ? static_cast<size_t>(separator - path) : 0;
    char* dir = heap_text(dir_length + 1);
    if (dir) std::memcpy(dir, path, dir_length);
    const char* name = separator ? separator + 1 : path;
    // For example, "C:\data\x.ini" gives the folder "C:\data" and the file "x.ini".
    if (file_name_is_valid(name) && std::strlen(name) < kResultSize) std::strcpy(file, name);
    return dir;
}

void free_text(char* text) {
    if (text) HeapFree(program_heap, 0, text);
}

}  // namespace

void req_init() {
    InitCommonControls();
    CoInitialize(nullptr);
}

int32_t req_message(const char* title, const char* text, uint32_t style) {
    HWND owner = owner_window();
    // Other windows are disabled only for as long as the box is up.
    DisabledWindows disabled = disable_others();
    int32_t result = MessageBoxA(owner, text ? text : "", title ? title : "", style);
    enable_again(disabled);
    return result;
}

char* req_open_file(const char* title, const char* default_path, const char* pattern, int32_t index,
                    int32_t at) {
    char* file = heap_text(kResultSize);
    // Each buffer is made only when the one before it was, so a failure leaves dir null and the
    // dialog is never shown.
    char* filter = file ? make_filter(pattern ? pattern : "") : nullptr;
    char* dir = filter ? split_default_path(default_path ? default_path : "", file) : nullptr;
    BOOL chosen = FALSE;
    if (dir) {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
        ofn.hwndOwner = owner_window();
        ofn.lpstrFilter = filter;
        // The index from 0 becomes the dialog's index from 1, so index 0 selects the first pair.
        ofn.nFilterIndex = static_cast<DWORD>(index + 1);
        ofn.lpstrFile = file;
        ofn.nMaxFile = kResultSize;
        ofn.lpstrInitialDir = dir;
        ofn.lpstrTitle = title;
        ofn.Flags = kOpenFlags;
        DisabledWindows disabled = disable_others();
        chosen = GetOpenFileNameA(&ofn);
        enable_again(disabled);
    }
    // On a cancel, or when any buffer could not be made, "" goes to the builder.
    char* result = builder_put(chosen ? file : "", at);
    free_text(dir);
    free_text(filter);
    free_text(file);
    return result;
}
