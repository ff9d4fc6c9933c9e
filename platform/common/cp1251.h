// Windows-1251, the program's code page, and its conversion to and from Unicode.
// Every "A" call of the platform layer takes and returns text in this code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp1251 {

// The Unicode code point of one Windows-1251 byte. The one unassigned byte (0x98) maps to
// U+FFFD.
char32_t to_unicode(unsigned char byte);

// The Windows-1251 byte for a code point, or '?' when the code page cannot hold it.
char from_unicode(char32_t cp);

// Whole strings. to_utf8 never fails; from_utf8 turns each code point the code page cannot
// hold, and each malformed UTF-8 sequence, into '?'.
std::string to_utf8(std::string_view text);
std::string from_utf8(std::string_view utf8);
std::u32string to_utf32(std::string_view text);

// Lower and upper case of one byte, as CharLowerA/CharUpperA do under this code page
// (ASCII letters, А-Я/а-я, Ё/ё and the other Cyrillic capitals of the code page).
unsigned char to_lower(unsigned char byte);
unsigned char to_upper(unsigned char byte);

}  // namespace cp1251
