// Shared pieces of the file calls: the path boundary with its name checks, and the mapping of
// POSIX errors to Win32 error codes.
#pragma once

#include <string>

#include "platform/common/wintypes.h"

namespace k32 {

// Converts a Windows-1251 path of an "A" call to the native UTF-8 path. A NULL or empty path,
// or one with characters Windows does not allow in names ('*', '?', '"', '<', '>', '|', control
// characters, the unassigned byte 0x98), fails with the matching last error.
bool native_file_path(LPCSTR path, std::string& native);

// The Win32 error for errno after a failed call on path; ENOENT becomes ERROR_PATH_NOT_FOUND
// when the folder that should hold path is missing too.
DWORD win32_error(int err, const std::string& path);
// Sets the last error from errno and returns FALSE.
BOOL fail_with_errno(const std::string& path);

}  // namespace k32
