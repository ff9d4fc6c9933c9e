// The conversions of a UTF-8 preference file: single bytes are the code points U+0000 to
// U+00FF (ISO 8859-1) on the way in, and UTF-8 comes back as single bytes on the way out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Each byte of 0x80 or more becomes two bytes.
std::string pref_to_utf8(std::string_view bytes);

// Writes the single-byte form of utf8 to out (room for utf8.size() bytes is enough: the
// result is never longer) and returns its length. A code point above 0xFF, a three- or
// four-byte sequence, and a lead byte with malformed continuation bytes give '?'; stray
// continuation bytes and a lead byte cut off by the end are dropped.
size_t pref_from_utf8(std::string_view utf8, char* out);
