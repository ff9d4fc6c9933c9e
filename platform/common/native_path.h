// The file-system boundary: a Windows-1251 path of the "A" calls becomes a UTF-8 path with
// '/' separators, and a UTF-8 name read from the file system becomes Windows-1251 ('?' for
// characters the code page cannot hold).
#pragma once

#include <string>
#include <string_view>

namespace rt {

std::string native_path(std::string_view cp1251_path);
std::string cp1251_name(std::string_view utf8_name);

}  // namespace rt
