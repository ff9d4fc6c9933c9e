// Calls on files by name: attributes, deleting, renaming, creating directories.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/kernel32/file_system.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/share_modes.h"

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

DWORD attributes_of(const struct stat& st) {
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// A file that another handle holds open without FILE_SHARE_DELETE cannot be deleted or
// renamed; a missing file is left for the call itself to report.
bool deletable(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) != 0 || k32::share_allows_delete({st.st_dev, st.st_ino});
}

bool is_read_only(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int rename_without_replacing(const std::string& from, const std::string& to) {
    int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc == 0 || errno != EINVAL) return rc;
    // A file system without RENAME_NOREPLACE: check, then rename.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

// A rename fails with ENOENT both for a missing source and for a missing target folder.
BOOL fail_rename(const std::string& from) {
    struct stat st;
    if (errno == ENOENT && lstat(from.c_str(), &st) == 0) return fail(ERROR_PATH_NOT_FOUND);
    return k32::fail_with_errno(from);
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR lpFileName) {
    std::string path;
    struct stat st;
    if (!k32::native_file_path(lpFileName, path)) return INVALID_FILE_ATTRIBUTES;
    if (stat(path.c_str(), &st) != 0) {
        k32::fail_with_errno(path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes_of(st);
}

// Only the read-only bit has a counterpart here: it takes away or gives back write permission.
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    std::string path;
    struct stat st;
    if (!k32::native_file_path(lpFileName, path)) return FALSE;
    if (stat(path.c_str(), &st) != 0) return k32::fail_with_errno(path);
    mode_t mode = st.st_mode & 07777;
    mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | 0200);
    if (chmod(path.c_str(), mode) != 0) return k32::fail_with_errno(path);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
    std::string path;
    if (!k32::native_file_path(lpFileName, path)) return FALSE;
    if (is_directory(path) || is_read_only(path)) return fail(ERROR_ACCESS_DENIED);
    if (!deletable(path)) return fail(ERROR_SHARING_VIOLATION);
    if (unlink(path.c_str()) != 0) return k32::fail_with_errno(path);
    return TRUE;
}

// With MOVEFILE_REPLACE_EXISTING the target is replaced in one step (rename(2) is atomic), so
// a file rewritten beside its old copy and moved over it is never seen half-written.
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    std::string from, to;
    if (!k32::native_file_path(lpExistingFileName, from)) return FALSE;
    if (!k32::native_file_path(lpNewFileName, to)) return FALSE;
    if (!deletable(from) || !deletable(to)) return fail(ERROR_SHARING_VIOLATION);
    if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
        if (is_directory(to) || is_read_only(to)) return fail(ERROR_ACCESS_DENIED);
        if (rename(from.c_str(), to.c_str()) != 0) return fail_rename(from);
        return TRUE;
    }
    if (rename_without_replacing(from, to) != 0) {
        if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
        return fail_rename(from);
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    std::string path;
    if (!k32::native_file_path(lpPathName, path)) return FALSE;
    if (mkdir(path.c_str(), 0777) == 0) return TRUE;
    if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
    return k32::fail_with_errno(path);
}
