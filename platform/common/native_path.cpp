/*
 * Decodes a Windows-1251 path to UTF-8 and then turns every backslash into '/'; names from the
 * file system go back through the same code page.
 */
#include "platform/common/native_path.h"

#include "platform/common/cp1251.h"

namespace rt {

std::string native_path(std::string_view cp1251_path) {
    std::string path = cp1251::to_utf8(cp1251_path);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string cp1251_name(std::string_view utf8_name) { return cp1251::from_utf8(utf8_name); }

}  // namespace rt
