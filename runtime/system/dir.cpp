// Numbered directory scans.
#include <cstring>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "runtime/system/builder_out.h"
#include "runtime/system/file.h"
#include "runtime/system/file_internal.h"

namespace {

// One scan's state: the find handle, whether the entry that FindFirstFileA already loaded into
// data has been handed out yet, and the data of the current entry.
struct DirRecord {
    HANDLE find;  // INVALID_HANDLE_VALUE for a directory without matches
    int32_t first_delivered;
    WIN32_FIND_DATAA data;
};

// Made on the first file_dir_examine; file_dir_reset drops the pointer so the next examine makes a
// new table.
ObjectTable* dir_table = nullptr;

// Also the table's release callback. A number with no scan is ignored; the find handle is closed
// only when the scan actually had matches.
void release_dir(ObjNumber number) {
    auto* d = static_cast<DirRecord*>(obj_lookup_strict(dir_table, number));
    if (!d) return;
    if (d->find != INVALID_HANDLE_VALUE) FindClose(d->find);
    obj_release(dir_table, number);
}

DirRecord* find_dir(ObjNumber number) {
    if (!dir_table) return nullptr;
    return static_cast<DirRecord*>(obj_lookup_strict(dir_table, number));
}

}  // namespace

void file_dir_reset() {
    dir_table = nullptr;
}

bool file_dir_search_string(const char* directory, const char* pattern, std::string* search) {
    const std::string_view dir = directory ? directory : "";
    const std::string_view pat = pattern && *pattern ? pattern : "*.*";
    if (dir.size() > MAX_PATH || pat.size() > MAX_PATH) return false;
    search->assign(dir);
    if (!dir.empty() && dir.back() != '\\') search->push_back('\\');
    search->append(pat);
    return true;
}

// A search string that is too long releases any scan already under this number and fails. A
// directory with no matches (ERROR_FILE_NOT_FOUND) still succeeds, with an invalid handle, so
// file_dir_next then returns 0. Any other find error frees the claimed slot. For -1 the result is
// the claimed number, otherwise 1.
intptr_t file_dir_examine(ObjNumber number, const char* path, const char* pattern) {
    if (!dir_table) dir_table = obj_table_new(sizeof(DirRecord), 16, release_dir);
    std::string search;
    if (!file_dir_search_string(path, pattern, &search)) {
        release_dir(number);
        return 0;
    }
    auto* d = static_cast<DirRecord*>(obj_claim(dir_table, number));
    if (!d) return 0;  // not an object number, or no memory
    const ObjNumber claimed = obj_number_of(dir_table, number, d);
    d->find = FindFirstFileA(search.c_str(), &d->data);
    if (d->find == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) {
        obj_release(dir_table, claimed);
        return 0;
    }
    return number == -1 ? claimed : 1;
}

// The first call reports the entry that FindFirstFileA already loaded, and later calls advance
// with FindNextFileA. The result is 0 for an unknown scan, a scan with no matches or one that has
// run out of entries.
int32_t file_dir_next(ObjNumber number) {
    DirRecord* d = find_dir(number);
    if (!d || d->find == INVALID_HANDLE_VALUE) return 0;
    if (!d->first_delivered) {
        d->first_delivered = 1;
        return 1;
    }
    return FindNextFileA(d->find, &d->data) ? 1 : 0;
}

// An unknown number gives an empty string; strnlen keeps the name within MAX_PATH bytes.
char* file_dir_entry_name(ObjNumber number, int32_t at) {
    const DirRecord* d = find_dir(number);
    if (!d) return builder_put("", at);
    return builder_put(std::string_view(d->data.cFileName, strnlen(d->data.cFileName, MAX_PATH)),
                       at);
}
