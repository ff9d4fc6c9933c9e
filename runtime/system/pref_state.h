// The current preference file: its entries, the lookup index over them, and the record that
// `pref_open` fills and `pref_close` clears. Internal to the preference-file library.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/common/wintypes.h"

enum class PrefKind : uint8_t { group, comment, key };

// A line that carries something. Texts read from the file are NUL-terminated in place inside
// the contents buffer; texts made later are separate blocks of the program heap (owned).
struct PrefEntry {
    PrefKind kind;
    bool key_owned;
    bool text_owned;
    char* key;   // key lines only
    char* text;  // group name, comment text or value
    PrefEntry* next;
    PrefEntry* prev;
};

// Keys and group names compare ignoring the case of ASCII letters, as _stricmp does.
struct FoldHash {
    size_t operator()(std::string_view text) const;
};
struct FoldEqual {
    bool operator()(std::string_view a, std::string_view b) const;
};

// A key within its section (the group entry it follows; null for the top of the file).
struct PrefKeyRef {
    const PrefEntry* section;
    std::string_view key;
};
struct PrefKeyHash {
    size_t operator()(const PrefKeyRef& ref) const;
};
struct PrefKeyEqual {
    bool operator()(const PrefKeyRef& a, const PrefKeyRef& b) const;
};

// Answers the lookups of the file's rules (first group of a name, first key of a name within
// a section, the end of a section) in constant time, so that reading every key of a large
// station list stays linear. Views point at entry texts, which live until `pref_close`; a key
// rewritten in another letter case keeps its bytes' place, so its view stays valid.
struct PrefIndex {
    std::unordered_map<std::string_view, PrefEntry*, FoldHash, FoldEqual> groups;
    std::unordered_map<PrefKeyRef, PrefEntry*, PrefKeyHash, PrefKeyEqual> keys;
    // The last entry of each section: a new key of that section goes after it. For a group
    // with nothing below it this is the group itself; for an empty top it is null.
    std::unordered_map<const PrefEntry*, PrefEntry*> section_last;
};

struct PrefState {
    bool current = false;  // a file (existing or to be created) is current
    HANDLE handle = nullptr;
    std::string name;
    bool modified = false;
    bool read_only = false;
    char* contents = nullptr;  // file bytes after the byte-order mark, then two zero bytes
    char* contents_end = nullptr;
    int32_t encoding = 0;  // 0 single-byte text, 65001 UTF-8
    PrefEntry* first = nullptr;
    PrefEntry* last = nullptr;
    PrefEntry* group = nullptr;  // null: the top of the file
    bool pending = false;
    std::string pending_group;
    std::deque<PrefEntry> pool;
    PrefIndex index;
};

PrefState& pref_state();

// Splits contents .. contents_end into entries appended to the state's list.
void pref_parse(PrefState& state);

// List and index maintenance.
PrefEntry* pref_new_entry(PrefState& state, PrefKind kind, char* key, char* text);
void pref_append(PrefState& state, PrefEntry* entry, const PrefEntry* section);
void pref_insert_key(PrefState& state, PrefEntry* entry, const PrefEntry* section);
PrefEntry* pref_find_group(const PrefState& state, std::string_view name);
PrefEntry* pref_find_key(const PrefState& state, std::string_view key);

// Blocks of the program heap for texts made while the file is current; null when out of
// memory.
char* pref_copy_text(std::string_view text);
void pref_free_text(char* text);

// The new text of the file, in the write-back format, in a block of the program heap.
struct PrefBlock {
    char* data;
    size_t size;
};
bool pref_build_block(const PrefState& state, PrefBlock* block);
// Replaces the file by the block through a file beside it; false when the old file stays.
bool pref_replace_file(const std::string& name, const PrefBlock& block);
