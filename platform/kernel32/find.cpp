// Directory scans. FindFirstFileA reads the matching names at once; each entry's details are
// read when it is handed out, and an entry that has vanished by then is skipped, so a folder
// emptied or removed during a scan simply ends it.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/cp1251.h"
#include "platform/common/handle_table.h"
#include "platform/common/native_path.h"
#include "platform/kernel32/file_system.h"
#include "platform/kernel32/filetime.h"
#include "platform/kernel32/kernel32.h"

namespace {

// native_name finds the entry on disk; name is what gets copied into cFileName.
struct Entry {
    std::string native_name;
    std::string name;  // Windows-1251
};

// One FindFirstFileA result: the matching names, fixed when the scan began, and the index of the
// next one to hand out.
struct Scan {
    std::mutex mu;
    std::string folder;  // native, ends with '/'
    std::vector<Entry> entries;
    size_t next = 0;  // guarded by mu
};

rt::HandleTable<Scan>& scans() {
    // The table is allocated and never destroyed, so it stays usable while other static objects
    // are destroyed at exit.
    static auto* table = new rt::HandleTable<Scan>(rt::kFindHandle);
    return *table;
}

unsigned char fold(char c) {
    return cp1251::to_lower(static_cast<unsigned char>(c));
}

// '*' matches any run of characters, '?' exactly one; letters compare case-insensitively.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    // star holds the last '*' seen and resume the name position it has taken up to. On a mismatch
    // the '*' takes one more character and matching starts again after it. For "a*c" against
    // "abbc" the '*' takes "", then "b", then "bb", and then "c" matches the last character.
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// As on Windows, a pattern ending in ".*" also matches names without an extension ("*.*"
// matches every name).
bool name_matches(std::string_view pattern, std::string_view name) {
    if (wildcard_match(pattern, name)) return true;
    // "a.*" on its own fails against "a"; then "a" is matched against the pattern with its ".*"
    // removed, and succeeds.
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           wildcard_match(pattern.substr(0, pattern.size() - 2), name);
}

// Splits "dir\\pattern" into the native folder (with a trailing '/') and the pattern.
void split_search(const std::string& native, std::string& folder, std::string& pattern) {
    size_t slash = native.find_last_of('/');
    folder = slash == std::string::npos ? "./" : native.substr(0, slash + 1);
    std::string native_pattern = slash == std::string::npos ? native : native.substr(slash + 1);
    pattern = cp1251::from_utf8(native_pattern);
}

// Whether the search string holds characters a path cannot (the wildcards are allowed in the
// last component only).
bool valid_search(LPCSTR search, std::string& native) {
    if (!search || !*search) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string folder_part = search;
    size_t slash = folder_part.find_last_of("\\/");
    // Only the folder part goes through native_file_path, because that would refuse the '*' and
    // '?' the last component may hold. The folder part keeps its trailing separator, and a bare
    // pattern is checked as ".".
    folder_part = slash == std::string::npos ? "." : folder_part.substr(0, slash + 1);
    std::string ignored;
    if (!k32::native_file_path(folder_part.c_str(), ignored)) return false;
    native = rt::native_path(search);
    return true;
}

bool read_matches(const std::string& folder, const std::string& pattern, Scan& scan) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* d = readdir(dir)) {
        std::string name = rt::cp1251_name(d->d_name);
        // Names of MAX_PATH bytes or more are left out, because cFileName must hold the name plus
        // its closing zero.
        if (name.size() < MAX_PATH && name_matches(pattern, name))
            scan.entries.push_back({d->d_name, std::move(name)});
    }
    closedir(dir);
    return true;
}

bool fill(const Scan& scan, const Entry& e, WIN32_FIND_DATAA& data) {
    struct stat st;
    std::string path = scan.folder + e.native_name;
    // lstat is the fallback, so a symbolic link whose target is missing is still listed, with the
    // link's own details.
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return false;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & 0222) == 0) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    // POSIX keeps no creation time, so the status-change time stands in for it.
    data.ftCreationTime = k32::to_filetime(st.st_ctim);
    data.ftLastAccessTime = k32::to_filetime(st.st_atim);
    data.ftLastWriteTime = k32::to_filetime(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(data.cFileName, e.name.c_str(), e.name.size() + 1);
    return true;
}

// Hands out the next entry that still exists.
bool next_entry(Scan& scan, WIN32_FIND_DATAA& data) {
    // The lock gives threads that share one handle different entries. next moves on before fill
    // runs, so an entry found missing is skipped for good.
    std::lock_guard lock(scan.mu);
    while (scan.next < scan.entries.size())
        if (fill(scan, scan.entries[scan.next++], data)) return true;
    return false;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    std::string native;
    if (!valid_search(lpFileName, native)) return INVALID_HANDLE_VALUE;
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto scan = std::make_shared<Scan>();
    std::string pattern;
    split_search(native, scan->folder, pattern);
    if (!read_matches(scan->folder, pattern, *scan)) {
        // ENOENT and ENOTDIR from opendir mean the folder itself is missing, so they skip
        // win32_error's parent check.
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : k32::win32_error(errno, scan->folder));
        return INVALID_HANDLE_VALUE;
    }
    // The first entry is read before any handle exists, so a search with no match leaves nothing
    // to close.
    if (!next_entry(*scan, *lpFindFileData)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    uint32_t h = scans().add(scan);
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return rt::to_handle<HANDLE>(h);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    // The returned shared pointer keeps the scan alive even if FindClose removes it from the table
    // during this call.
    auto scan = scans().get(rt::from_handle(hFindFile));
    if (!scan) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (next_entry(*scan, *lpFindFileData)) return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE hFindFile) {
    // Removal only drops the table's reference; a FindNextFileA already running keeps its own.
    if (scans().remove(rt::from_handle(hFindFile))) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
