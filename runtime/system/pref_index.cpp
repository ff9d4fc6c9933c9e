// The entry list of the current preference file and the index that answers its lookups.
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"
#include "runtime/system/pref_state.h"

namespace {

// Only ASCII A to Z are lowered, so 'K' (0x4B) becomes 'k' (0x6B), and bytes of 0x80 or more stay
// as they are.
unsigned char fold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32) : byte;
}

}  // namespace

// The hash folds case the same way FoldEqual does, so "Volume" and "VOLUME" fall into the same
// bucket and then compare equal.
size_t FoldHash::operator()(std::string_view text) const {
    size_t hash = 14695981039346656037ull;  // FNV-1a over the folded bytes
    for (const char c : text) hash = (hash ^ fold(c)) * 1099511628211ull;
    return hash;
}

bool FoldEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

size_t PrefKeyHash::operator()(const PrefKeyRef& ref) const {
    // The section's address is mixed into the hash, which spreads one key name across its groups;
    // equality still checks the section itself.
    return FoldHash{}(ref.key) ^ (reinterpret_cast<uintptr_t>(ref.section) * 0x9E3779B97F4A7C15ull);
}

bool PrefKeyEqual::operator()(const PrefKeyRef& a, const PrefKeyRef& b) const {
    // Sections compare by entry address, not by group name.
    return a.section == b.section && FoldEqual{}(a.key, b.key);
}

// The pool is a deque, so emplace_back never moves the entries already in it, and the returned
// pointer and the next/prev links stay valid. Fields that are not set here start at zero.
PrefEntry* pref_new_entry(PrefState& state, PrefKind kind, char* key, char* text) {
    PrefEntry& entry = state.pool.emplace_back();
    entry.kind = kind;
    entry.key = key;
    entry.text = text;
    return &entry;
}

// When after is null the entry becomes the head. For example, on an empty list both first and last
// become the entry.
static void link_after(PrefState& state, PrefEntry* entry, PrefEntry* after) {
    entry->prev = after;
    entry->next = after ? after->next : state.first;
    (entry->next ? entry->next->prev : state.last) = entry;
    (after ? after->next : state.first) = entry;
}

// emplace keeps an existing mapping, so the first group or key of a name stays the one that is
// found. Comments also move the section's end, so a new key goes below them.
static void index_entry(PrefState& state, PrefEntry* entry, const PrefEntry* section) {
    PrefIndex& index = state.index;
    if (entry->kind == PrefKind::group) {
        index.groups.emplace(entry->text, entry);  // the first group of a name wins
        // With this entry, the first key added to a new group lands right under its header.
        index.section_last[entry] = entry;
        return;
    }
    if (entry->kind == PrefKind::key) index.keys.emplace(PrefKeyRef{section, entry->key}, entry);
    index.section_last[section] = entry;
}

void pref_append(PrefState& state, PrefEntry* entry, const PrefEntry* section) {
    link_after(state, entry, state.last);
    index_entry(state, entry, section);
}

void pref_insert_key(PrefState& state, PrefEntry* entry, const PrefEntry* section) {
    // A section that has no entry yet: a group's key goes right below it, a key of the top
    // of the file at the very start of the list.
    auto found = state.index.section_last.find(section);
    PrefEntry* after = found == state.index.section_last.end() ? nullptr : found->second;
    // index_entry then makes the key the section's last entry, so a second new key follows the
    // first.
    link_after(state, entry, after);
    index_entry(state, entry, section);
}

PrefEntry* pref_find_group(const PrefState& state, std::string_view name) {
    auto found = state.index.groups.find(name);
    return found == state.index.groups.end() ? nullptr : found->second;
}

PrefEntry* pref_find_key(const PrefState& state, std::string_view key) {
    // The lookup is within the selected group; a null group means the top of the file.
    auto found = state.index.keys.find(PrefKeyRef{state.group, key});
    return found == state.index.keys.end() ? nullptr : found->second;
}

// The copy gets a NUL terminator in text.size() + 1 bytes, so an empty view gives a one-byte
// block.
char* pref_copy_text(std::string_view text) {
    auto* copy = static_cast<char*>(HeapAlloc(program_heap, 0, text.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void pref_free_text(char* text) {
    if (text) HeapFree(program_heap, 0, text);
}
