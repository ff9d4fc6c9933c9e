/*
 * Turns the double-null-terminated filter string into UTF-8 filters and matches names against them
 * as case-insensitive shell patterns.
 */
#include <fnmatch.h>

#include <cstring>

#include "platform/comdlg32/chooser.h"
#include "platform/common/cp1251.h"

namespace comdlg {
namespace {

// Splits on ';', dropping leading spaces and empty items: "*.mp3; *.ogg;" gives "*.mp3" and
// "*.ogg".
std::vector<std::string> split_patterns(std::string_view list) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= list.size()) {
        size_t end = list.find(';', i);
        if (end == std::string_view::npos) end = list.size();
        std::string_view item = list.substr(i, end - i);
        size_t first = item.find_first_not_of(' ');
        std::string_view p =
            first == std::string_view::npos ? std::string_view() : item.substr(first);
        if (p == "*.*") p = "*";  // any name, with or without a dot
        if (!p.empty()) out.push_back(cp1251::to_utf8(p));
        i = end + 1;
    }
    return out;
}

}  // namespace

std::vector<Filter> parse_filters(LPCSTR filter) {
    std::vector<Filter> out;
    while (filter && *filter) {
        // Each description is followed by its pattern list; a description with an empty list ends
        // parsing, and its filter, having no patterns, matches every name.
        const char* pattern = filter + std::strlen(filter) + 1;
        out.push_back({cp1251::to_utf8(filter), split_patterns(pattern)});
        if (!*pattern) break;
        filter = pattern + std::strlen(pattern) + 1;
    }
    // With no filters at all, one filter matches any name, so filters is never empty.
    if (out.empty()) out.push_back({"*", {"*"}});
    return out;
}

bool matches(const Filter& f, const std::string& utf8_name) {
    for (const std::string& p : f.patterns)
        if (fnmatch(p.c_str(), utf8_name.c_str(), FNM_CASEFOLD) == 0) return true;
    return f.patterns.empty();
}

}  // namespace comdlg
