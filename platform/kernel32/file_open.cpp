// CreateFileA: dispositions, access and share modes, read-only files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel32/file_object.h"
#include "platform/kernel32/file_system.h"
#include "platform/kernel32/kernel32.h"

namespace {

// Result of the open step. existed is true only when a file that was already there got opened;
// later steps use it to decide truncation, the read-only refusal and ERROR_ALREADY_EXISTS.
struct Opened {
    int fd = -1;
    bool existed = false;
};

int open_flags(DWORD access) {
    // GENERIC_READ with GENERIC_WRITE gives O_RDWR, write alone gives O_WRONLY, and read alone or
    // neither gives O_RDONLY.
    bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    return O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
}

// Opens an existing file, or creates it when the disposition allows, without truncating yet:
// truncation waits until the share modes allow this open.
Opened open_by_disposition(const std::string& path, int flags, DWORD disposition, mode_t mode) {
    Opened o;
    if (disposition == CREATE_NEW) {
        // O_EXCL makes an existing file fail with EEXIST, which win32_error turns into
        // ERROR_FILE_EXISTS.
        o.fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        return o;
    }
    bool may_create = disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS;
    // Plain open and exclusive create take turns because another process may create or remove the
    // file between them. After eight lost races the last failed descriptor (-1) and its errno are
    // returned.
    for (int attempt = 0; attempt < 8; ++attempt) {
        o.fd = open(path.c_str(), flags);
        if (o.fd >= 0 || errno != ENOENT || !may_create) {
            o.existed = o.fd >= 0;
            return o;
        }
        o.fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (o.fd >= 0 || errno != EEXIST) return o;  // EEXIST: created meanwhile, open it
    }
    return o;
}

bool read_only(const struct stat& st) {
    return (st.st_mode & 0222) == 0;
}

// Checks what the descriptor turned out to be; on failure sets the last error.
bool acceptable(const struct stat& st, const Opened& o, DWORD access) {
    // A file this call just created with FILE_ATTRIBUTE_READONLY has mode 0444, but existed is
    // false, so its creator may still write to it.
    if (S_ISDIR(st.st_mode) || (o.existed && (access & GENERIC_WRITE) && read_only(st))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool valid_request(DWORD access, DWORD disposition) {
    // Only dispositions 1 through 5 are accepted, and TRUNCATE_EXISTING also needs GENERIC_WRITE.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return false;
    return disposition != TRUNCATE_EXISTING || (access & GENERIC_WRITE);
}

HANDLE fail(int fd) {
    close(fd);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    std::string path;
    if (!k32::native_file_path(lpFileName, path)) return INVALID_HANDLE_VALUE;
    if (!valid_request(dwDesiredAccess, dwCreationDisposition)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    Opened o = open_by_disposition(path, open_flags(dwDesiredAccess), dwCreationDisposition, mode);
    if (o.fd < 0) {
        k32::fail_with_errno(path);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (fstat(o.fd, &st) != 0) {
        k32::fail_with_errno(path);
        return fail(o.fd);
    }
    if (!acceptable(st, o, dwDesiredAccess)) return fail(o.fd);
    // Device and inode name the file however its path was spelled, so two paths to one file meet
    // the same share record.
    k32::FileKey key{st.st_dev, st.st_ino};
    if (!k32::share_acquire(key, dwDesiredAccess, dwShareMode)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return fail(o.fd);
    }
    // From here the File owns the descriptor and the share record.
    auto file = std::make_shared<k32::File>(o.fd, key, dwDesiredAccess, dwShareMode);
    // Truncation comes only after share_acquire, so an open that is refused cannot empty a file
    // another handle still shares.
    bool truncate = o.existed && (dwCreationDisposition == CREATE_ALWAYS ||
                                  dwCreationDisposition == TRUNCATE_EXISTING);
    if (truncate && ftruncate(o.fd, 0) != 0) {
        k32::fail_with_errno(path);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = k32::add_kernel_object(file);
    if (!h) return INVALID_HANDLE_VALUE;
    // A success on an existing file under CREATE_ALWAYS or OPEN_ALWAYS reports
    // ERROR_ALREADY_EXISTS; every other success sets ERROR_SUCCESS.
    bool reopened = o.existed && (dwCreationDisposition == CREATE_ALWAYS ||
                                  dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}
