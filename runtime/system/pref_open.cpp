// Opening a preference file, reading it whole, and closing it (with write-back when changed).
#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"
#include "runtime/system/pref.h"
#include "runtime/system/pref_state.h"

PrefState& pref_state() {
    static PrefState state;
    return state;
}

void pref_init() {
    pref_state() = PrefState{};
}

namespace {

constexpr int32_t kUtf8 = 65001;

HANDLE open_existing(const char* name, DWORD access, DWORD share) {
    return CreateFileA(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Read and write when allowed; otherwise read only, also beside a writer.
HANDLE open_for_prefs(const char* name, bool* read_only) {
    HANDLE h = open_existing(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    *read_only = h == INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) h = open_existing(name, GENERIC_READ, FILE_SHARE_READ);
    if (h == INVALID_HANDLE_VALUE)
        h = open_existing(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

DWORD read_fully(HANDLE h, char* buffer, DWORD size) {
    DWORD total = 0;
    while (total < size) {
        DWORD got = 0;
        if (!ReadFile(h, buffer + total, size - total, &got, nullptr) || got == 0) break;
        total += got;
    }
    return total;
}

// Skips a UTF-8 byte-order mark (and notes the encoding); returns the bytes left to read.
DWORD skip_byte_order_mark(PrefState& state, DWORD size) {
    if (size < 3) return size;
    unsigned char mark[3] = {};
    if (read_fully(state.handle, reinterpret_cast<char*>(mark), 3) == 3 && mark[0] == 0xEF &&
        mark[1] == 0xBB && mark[2] == 0xBF) {
        state.encoding = kUtf8;
        return size - 3;
    }
    SetFilePointer(state.handle, 0, nullptr, FILE_BEGIN);
    return size;
}

// Out of memory (or a file too large for one block) leaves the entry list empty.
void load_contents(PrefState& state) {
    DWORD high = 0;
    const DWORD size = GetFileSize(state.handle, &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > 0x7FFFFFF0u) return;
    const DWORD rest = skip_byte_order_mark(state, size);
    state.contents = static_cast<char*>(HeapAlloc(program_heap, 0, rest + 2));
    if (!state.contents) return;
    const DWORD got = read_fully(state.handle, state.contents, rest);
    state.contents_end = state.contents + got;
    state.contents_end[0] = state.contents_end[1] = '\0';
    pref_parse(state);
}

void free_entries(PrefState& state) {
    for (PrefEntry* e = state.first; e; e = e->next) {
        if (e->key_owned) pref_free_text(e->key);
        if (e->text_owned) pref_free_text(e->text);
    }
    if (state.contents) HeapFree(program_heap, 0, state.contents);
}

void write_back(PrefState& state) {
    if (state.read_only) return;  // changes to a file that could only be read are dropped
    PrefBlock block{};
    if (!pref_build_block(state, &block)) return;  // out of memory: the old file stays
    if (state.handle) {
        CloseHandle(state.handle);  // the new text replaces the file, not this handle's view
        state.handle = nullptr;
    }
    pref_replace_file(state.name, block);
    HeapFree(program_heap, 0, block.data);
}

}  // namespace

int32_t pref_open(const char* name) {
    pref_close();
    PrefState& state = pref_state();
    state.current = true;
    state.name = name ? name : "";
    state.handle = open_for_prefs(state.name.c_str(), &state.read_only);
    if (!state.handle) {
        state.read_only = false;
        return 0;
    }
    load_contents(state);
    return 1;
}

void pref_close() {
    PrefState& state = pref_state();
    if (!state.current) return;
    if (state.modified) write_back(state);
    if (state.handle) CloseHandle(state.handle);
    free_entries(state);
    state = PrefState{};
}

void pref_end() {
    pref_close();
}
