/*
 * Converts between the file's single-byte text and UTF-8 by treating each byte as the code point
 * of the same value. pref_to_utf8 widens bytes into a new string, and pref_from_utf8 narrows UTF-8
 * back into a caller's buffer, one output byte per sequence.
 */
#include "runtime/system/pref_utf8.h"

std::string pref_to_utf8(std::string_view bytes) {
    std::string out;
    // The worst case is every byte at 0x80 or above, which doubles the length.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            // Worked example: 0xE9 gives 0xC0 + 3 = 0xC3, then 0x80 + 0x29 = 0xA9.
            out.push_back(static_cast<char>(0xC0 + (byte >> 6)));
            out.push_back(static_cast<char>(0x80 + (byte & 0x3F)));
        }
    }
    return out;
}

namespace {

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts, or 0 for a byte that starts none.
size_t sequence_length(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

size_t pref_from_utf8(std::string_view utf8, char* out) {
    size_t written = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out[written++] = static_cast<char>(lead);
            ++i;
            continue;
        }
        const size_t length = sequence_length(lead);
        // The length test keeps the continuation scan below inside the view.
        if (length == 0 || utf8.size() - i < length) {  // stray or cut off: dropped
            ++i;
            continue;
        }
        size_t good = 1;
        while (good < length && is_continuation(static_cast<unsigned char>(utf8[i + good]))) ++good;
        if (good == length && length == 2) {
            // Worked example: C3 A9 gives (3 << 6) | 0x29 = 0xE9, while C4 80 gives 0x100, which
            // becomes '?'.
            const unsigned code = ((lead & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
            out[written++] = code < 256 ? static_cast<char>(code) : '?';
        } else {
            out[written++] = '?';  // longer sequences, or malformed up to the first bad byte
        }
        i += good;
    }
    return written;
}
