// The write-back of a changed preference file: the normalised text, written beside the file
// and renamed over it, so that the old file survives any failure on the way.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"
#include "runtime/system/pref_state.h"

namespace {

// This matches the encoding that opening notes when the file starts with a UTF-8 mark.
constexpr int32_t kUtf8 = 65001;
// strlen counts its five bytes, the mark followed by a line end.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF\r\n";

// The sizes must match what put_entry writes, because pref_build_block allocates their sum. For
// example, key "a" with value "1" gives 1 + 3 + 1 + 2 = 7 bytes for "a = 1\r\n".
size_t entry_size(const PrefEntry& e) {
    const size_t text = std::strlen(e.text);
    switch (e.kind) {
        case PrefKind::group:
            return text + 4;  // [name]\r\n
        case PrefKind::comment:
            return text + 4;  // "; " text \r\n
        case PrefKind::key:
            return std::strlen(e.key) + 3 + text + 2;  // key " = " value \r\n
    }
    return 0;
}

// No terminator is written; the next put continues at the returned position.
char* put(char* out, const char* text) {
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

char* put_entry(char* out, const PrefEntry& e) {
    switch (e.kind) {
        case PrefKind::group:
            out = put(put(put(out, "["), e.text), "]");
            break;
        case PrefKind::comment:
            out = put(put(out, "; "), e.text);
            break;
        case PrefKind::key:
            out = put(put(put(out, e.key), " = "), e.text);
            break;
    }
    return put(out, "\r\n");
}

bool write_all(HANDLE h, const PrefBlock& block) {
    size_t done = 0;
    while (done < block.size) {
        DWORD wrote = 0;
        // Each chunk is capped at 1 GiB so that it fits a DWORD.
        const auto chunk = static_cast<DWORD>(std::min<size_t>(block.size - done, 1u << 30));
        // A zero-byte write counts as failure, so the loop cannot spin forever.
        if (!WriteFile(h, block.data + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

std::string temporary_name(const std::string& name) {
    // The temporary file lies beside the target, for example "a.ini.1234.tmp", so the move that
    // follows is a rename within one folder.
    return name + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
}

bool write_new_file(const std::string& path, const PrefBlock& block) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The data is flushed before the rename, and a failed close also gives false.
    const bool written = write_all(h, block) && FlushFileBuffers(h);
    return CloseHandle(h) && written;
}

}  // namespace

bool pref_build_block(const PrefState& state, PrefBlock* block) {
    const bool utf8 = state.encoding == kUtf8;
    size_t size = utf8 ? std::strlen(kUtf8Mark) : 0;
    for (const PrefEntry* e = state.first; e; e = e->next) size += entry_size(*e);
    // The extra byte is not counted in block.size.
    auto* data = static_cast<char*>(HeapAlloc(program_heap, 0, size + 1));
    if (!data) return false;
    // The mark is written back only when the file had one when it was read.
    char* out = utf8 ? put(data, kUtf8Mark) : data;
    for (const PrefEntry* e = state.first; e; e = e->next) out = put_entry(out, *e);
    *block = PrefBlock{data, size};
    return true;
}

bool pref_replace_file(const std::string& name, const PrefBlock& block) {
    const std::string temporary = temporary_name(name);
    if (write_new_file(temporary, block) &&
        MoveFileExA(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    // On any failure the temporary file is removed and the original is left untouched.
    DeleteFileA(temporary.c_str());
    return false;
}
