// Selecting groups, reading and writing keys of the current preference file.
#include <cstring>
#include <string>

#include "runtime/string/str.h"
#include "runtime/system/builder_out.h"
#include "runtime/system/pref.h"
#include "runtime/system/pref_state.h"
#include "runtime/system/pref_utf8.h"

namespace {

constexpr int32_t kUtf8 = 65001;

// A name or text of the program in the form the entries hold it.
std::string stored_form(const PrefState& state, const char* text) {
    std::string_view bytes = text ? text : "";
    return state.encoding == kUtf8 ? pref_to_utf8(bytes) : std::string(bytes);
}

std::string_view trimmed(const char* text) {
    std::string_view value = text;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
}

char* put_value(const PrefState& state, std::string_view value, int32_t at) {
    if (state.encoding != kUtf8) return builder_put(value, at);
    const auto room = static_cast<int32_t>(value.size());
    char* out = str_reserve(room, at);  // values live outside the builder
    const auto length = static_cast<int32_t>(pref_from_utf8(value, out));
    out[length] = '\0';
    str_unreserve(room - length);
    return out;
}

// Appends the pending group at the end of the file and selects it; false when out of memory.
bool create_pending_group(PrefState& state) {
    char* name = pref_copy_text(state.pending_group);
    if (!name) return false;
    PrefEntry* group = pref_new_entry(state, PrefKind::group, nullptr, name);
    group->text_owned = true;
    pref_append(state, group, nullptr);
    state.group = group;
    state.pending = false;
    state.pending_group.clear();
    return true;
}

// Replaces a value, reusing its storage when the new one is not longer.
bool set_value(PrefEntry* entry, const std::string& value) {
    if (value.size() <= std::strlen(entry->text)) {
        std::memcpy(entry->text, value.c_str(), value.size() + 1);
        return true;
    }
    char* copy = pref_copy_text(value);
    if (!copy) return false;
    if (entry->text_owned) pref_free_text(entry->text);
    entry->text = copy;
    entry->text_owned = true;
    return true;
}

bool add_key(PrefState& state, const std::string& key, const std::string& value) {
    char* key_copy = pref_copy_text(key);
    char* value_copy = key_copy ? pref_copy_text(value) : nullptr;
    if (!value_copy) {
        pref_free_text(key_copy);
        return false;
    }
    PrefEntry* entry = pref_new_entry(state, PrefKind::key, key_copy, value_copy);
    entry->key_owned = entry->text_owned = true;
    pref_insert_key(state, entry, state.group);
    return true;
}

// A key as the program spells it, looked up without copying it unless it must be converted.
const PrefEntry* find_key(const PrefState& state, const char* key) {
    if (state.encoding == kUtf8) return pref_find_key(state, stored_form(state, key));
    return pref_find_key(state, key ? key : "");
}

}  // namespace

int32_t pref_group(const char* name) {
    PrefState& state = pref_state();
    state.pending = false;
    state.pending_group.clear();
    if (!state.current) return 0;
    if (!name || !*name) {
        state.group = nullptr;
        return 1;
    }
    std::string stored = stored_form(state, name);
    if (PrefEntry* group = pref_find_group(state, stored)) {
        state.group = group;
        return 1;
    }
    state.pending = true;
    state.pending_group = std::move(stored);
    return 0;
}

char* pref_read_string(const char* key, const char* default_value, int32_t at) {
    const PrefState& state = pref_state();
    const PrefEntry* entry = nullptr;
    if (state.current && !state.pending) entry = find_key(state, key);
    if (!entry) return builder_put(default_value ? default_value : "", at);
    return put_value(state, trimmed(entry->text), at);
}

void pref_write_string(const char* key, const char* value) {
    PrefState& state = pref_state();
    if (!state.current) return;
    const std::string stored_key = stored_form(state, key);
    const std::string stored_value = stored_form(state, value);
    if (state.pending && !create_pending_group(state)) return;
    if (PrefEntry* entry = pref_find_key(state, stored_key)) {
        // Equal ignoring case means equal length: the new spelling takes the old bytes' place.
        std::memcpy(entry->key, stored_key.data(), stored_key.size());
        if (!set_value(entry, stored_value)) return;
    } else if (!add_key(state, stored_key, stored_value)) {
        return;
    }
    state.modified = true;
}
