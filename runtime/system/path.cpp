// Path strings: the file part, the directory part, bare-name validity, the Windows directory.
#include <cstring>
#include <string_view>

#include "platform/kernel32/kernel32.h"
#include "runtime/system/builder_out.h"
#include "runtime/system/file.h"

namespace {

// Both slash forms count, for the directory part and for the file part alike.
bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// A path may come enclosed in double-quote characters.
std::string_view without_leading_quote(const char* path) {
    // Only the opening quote is removed here; each caller cuts the text at a closing one itself.
    std::string_view p = path ? path : "";
    if (!p.empty() && p.front() == '"') p.remove_prefix(1);
    return p;
}

bool is_forbidden_in_name(unsigned char byte) {
    return byte < 32 || std::strchr("\"*/:<>?\\|", byte) != nullptr;
}

}  // namespace

// Keeps what follows the last separator, up to any quote. For example "C:\dir\a.txt" in quotes
// gives a.txt.
char* file_part(const char* path, int32_t at) {
    std::string_view p = without_leading_quote(path);
    const size_t separator = p.find_last_of("\\/");
    if (separator != std::string_view::npos) p.remove_prefix(separator + 1);
    return builder_put(p.substr(0, p.find('"')), at);
}

// Cuts at the first '|', then keeps everything up to and including the last separator:
// "C:\dir\a.txt" gives "C:\dir\", and a bare name gives an empty string.
char* file_path_part(const char* path, int32_t at) {
    std::string_view p = without_leading_quote(path);
    p = p.substr(0, p.find('|'));
    size_t end = p.size();
    while (end > 0 && !is_separator(p[end - 1])) --end;
    return builder_put(p.substr(0, end), at);
}

// Empty or null names fail. Bytes 128 and above pass, because the byte is tested as unsigned.
int32_t file_name_is_valid(const char* name) {
    if (!name || !*name) return 0;
    for (const char* p = name; *p; ++p)
        if (is_forbidden_in_name(static_cast<unsigned char>(*p))) return 0;
    return 1;
}

// A length of 0 means the call failed, and a length of at least the buffer size means the path did
// not fit in 500 bytes; both give an empty string.
char* file_windows_directory(int32_t at) {
    char directory[500];
    const UINT length = GetWindowsDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) return builder_put("", at);
    return builder_put(std::string_view(directory, length), at);
}
