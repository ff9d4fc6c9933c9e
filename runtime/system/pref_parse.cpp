// Splitting the contents of a preference file into entries. One pass over the bytes; each
// text is NUL-terminated in place (the buffer carries two zero bytes past its end).
#include <cstring>

#include "runtime/system/pref_state.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

char* skip_blanks(char* p, char* end) {
    while (p < end && is_blank(*p)) ++p;
    return p;
}

PrefEntry* parse_comment(PrefState& state, char* p, char* end) {
    ++p;  // the ';'
    if (p < end && *p == ' ') ++p;
    *end = '\0';
    return pref_new_entry(state, PrefKind::comment, nullptr, p);
}

PrefEntry* parse_group(PrefState& state, char* p, char* end) {
    char* name = p + 1;
    auto* close = static_cast<char*>(std::memchr(name, ']', static_cast<size_t>(end - name)));
    *(close ? close : end) = '\0';
    return pref_new_entry(state, PrefKind::group, nullptr, name);
}

PrefEntry* parse_key(PrefState& state, char* p, char* end) {
    auto* equals = static_cast<char*>(std::memchr(p, '=', static_cast<size_t>(end - p)));
    char* key_end = equals ? equals : end;
    while (key_end > p && is_blank(key_end[-1])) --key_end;
    char* value = equals ? skip_blanks(equals + 1, end) : end;
    *end = '\0';
    *key_end = '\0';
    return pref_new_entry(state, PrefKind::key, p, value);
}

// One line without its line end; a NUL byte ends what the line says.
PrefEntry* parse_line(PrefState& state, char* p, char* end) {
    if (auto* nul = static_cast<char*>(std::memchr(p, '\0', static_cast<size_t>(end - p))))
        end = nul;
    p = skip_blanks(p, end);
    if (p == end) return nullptr;
    if (*p == ';') return parse_comment(state, p, end);
    if (*p == '[') return parse_group(state, p, end);
    return parse_key(state, p, end);
}

}  // namespace

void pref_parse(PrefState& state) {
    char* p = state.contents;
    char* const end = state.contents_end;
    const PrefEntry* section = nullptr;
    while (p < end) {
        while (p < end && is_line_end(*p)) ++p;
        char* line = p;
        while (p < end && !is_line_end(*p)) ++p;
        if (line == p) break;
        char* line_end = p;
        if (p < end) ++p;  // past the line end before the parse overwrites it with the NUL
        PrefEntry* entry = parse_line(state, line, line_end);
        if (!entry) continue;
        pref_append(state, entry, section);
        if (entry->kind == PrefKind::group) section = entry;
    }
}
