/*
 * Checks the bytes of "A" path arguments before converting them to native paths, and turns the
 * errno of a failed POSIX call into a Win32 error code. native_file_path is the first check of a
 * path call. fail_with_errno reads errno itself, so it has to run right after the failed call,
 * before anything else can change errno.
 */
#include "platform/kernel32/file_system.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/common/native_path.h"
#include "platform/kernel32/kernel32.h"

namespace k32 {

namespace {

bool valid_name_byte(unsigned char c) {
    // Bytes below 0x20, the byte 0x98 and the listed wildcard, quote and redirection characters
    // are refused. Both slash kinds and ':' pass so that full paths still work.
    if (c < 0x20 || c == 0x98) return false;
    switch (c) {
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            return true;
    }
}

bool parent_exists(const std::string& path) {
    // "a/b/c" checks "a/b" and "/x" checks "/". A name with no slash counts as having a parent, so
    // an ENOENT on it gives ERROR_FILE_NOT_FOUND.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool native_file_path(LPCSTR path, std::string& native) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    for (const char* p = path; *p; ++p) {
        if (!valid_name_byte(static_cast<unsigned char>(*p))) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
    }
    native = rt::native_path(path);
    return true;
}

DWORD win32_error(int err, const std::string& path) {
    switch (err) {
        case ENOENT:
            // The extra stat tells a missing file in a real folder (ERROR_FILE_NOT_FOUND) from a
            // missing folder (ERROR_PATH_NOT_FOUND).
            return parent_exists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EILSEQ:
            return ERROR_INVALID_NAME;
        default:
            // Any errno not listed above gives ERROR_INVALID_FUNCTION.
            return ERROR_INVALID_FUNCTION;
    }
}

BOOL fail_with_errno(const std::string& path) {
    SetLastError(win32_error(errno, path));
    return FALSE;
}

}  // namespace k32
