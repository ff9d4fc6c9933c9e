// Reading, writing, positions and sizes of open files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel32/file_object.h"
#include "platform/kernel32/file_system.h"
#include "platform/kernel32/kernel32.h"

namespace k32 {

// Closing the descriptor and releasing this handle's share-mode entry lets later opens that
// conflicted with it succeed.
File::~File() {
    close(fd_);
    share_release(key_, access_, share_);
}

bool File::can_read() const {
    return access_ & GENERIC_READ;
}
bool File::can_write() const {
    return access_ & GENERIC_WRITE;
}

std::shared_ptr<File> file_of(HANDLE h) {
    return kernel_object_of<File>(h);
}

}  // namespace k32

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The member-function pointer chooses which access to require. A handle that is not a file yields
// null without setting an error here, while a file lacking the access sets ERROR_ACCESS_DENIED.
std::shared_ptr<k32::File> file_for(HANDLE h, bool (k32::File::*allowed)() const) {
    auto file = k32::file_of(h);
    if (file && !((*file).*allowed)()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

DWORD io_error(DWORD fallback) {
    // Out-of-space errno values become ERROR_DISK_FULL, and anything else becomes the caller's
    // fallback.
    return (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) ? ERROR_DISK_FULL : fallback;
}

}  // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, void* lpOverlapped) {
    // The count reads as zero even when the call fails before any I/O.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto file = file_for(hFile, &k32::File::can_read);
    if (!file) return FALSE;
    if (!lpBuffer && nNumberOfBytesToRead) return fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    // read may return fewer bytes than asked, so it loops and retries EINTR. The count is updated
    // after each chunk, so a later failure still reports the bytes read.
    while (done < nNumberOfBytesToRead) {
        ssize_t n =
            read(file->fd(), static_cast<char*>(lpBuffer) + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(io_error(ERROR_READ_FAULT));
        if (n == 0) break;  // end of file: success with fewer bytes
        done += static_cast<DWORD>(n);
        if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    }
    return TRUE;
}

// A write that cannot complete (a full disk) reports FALSE with the bytes that did get written.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, void* lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto file = file_for(hFile, &k32::File::can_write);
    if (!file) return FALSE;
    if (!lpBuffer && nNumberOfBytesToWrite) return fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = write(file->fd(), static_cast<const char*>(lpBuffer) + done,
                          nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 bytes is treated as a full disk.
        if (n <= 0) return fail(n == 0 ? ERROR_DISK_FULL : io_error(ERROR_WRITE_FAULT));
        done += static_cast<DWORD>(n);
        if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    }
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                     DWORD dwMoveMethod) {
    auto file = k32::file_of(hFile);
    if (!file) return INVALID_SET_FILE_POINTER;
    // The low part is taken as unsigned only when a high part is given. With high 1 and low -1 the
    // distance is 0x1FFFFFFFF. Without a high part, -1 means one byte back.
    int64_t distance =
        lpDistanceToMoveHigh
            ? static_cast<int64_t>((static_cast<uint64_t>(*lpDistanceToMoveHigh) << 32) |
                                   static_cast<uint32_t>(lDistanceToMove))
            : lDistanceToMove;
    // Indexed by the move method: FILE_BEGIN, FILE_CURRENT, FILE_END.
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (dwMoveMethod > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t base = dwMoveMethod == FILE_BEGIN ? 0 : lseek(file->fd(), 0, kWhence[dwMoveMethod]);
    // A target before offset 0 is rejected with ERROR_NEGATIVE_SEEK instead of being passed to
    // lseek.
    if (base < 0 || base + distance < 0) {
        SetLastError(base < 0 ? ERROR_INVALID_PARAMETER : ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    off_t position = lseek(file->fd(), base + distance, SEEK_SET);
    if (position < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // The low 32 bits are returned and the high 32 go back through the pointer.
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
    SetLastError(ERROR_SUCCESS);  // tells a position of 0xFFFFFFFF from a failure
    return static_cast<DWORD>(position);
}

BOOL SetEndOfFile(HANDLE hFile) {
    auto file = file_for(hFile, &k32::File::can_write);
    if (!file) return FALSE;
    // ftruncate sets the size to the current position. It shrinks the file, or extends it with
    // zeros when the position is past the end.
    off_t position = lseek(file->fd(), 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->fd(), position) != 0)
        return fail(io_error(ERROR_WRITE_FAULT));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
    auto file = file_for(hFile, &k32::File::can_write);
    if (!file) return FALSE;
    // EINVAL, for a descriptor that cannot be synced, counts as success.
    if (fsync(file->fd()) != 0 && errno != EINVAL) return fail(io_error(ERROR_WRITE_FAULT));
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto file = k32::file_of(hFile);
    struct stat st;
    if (!file || fstat(file->fd(), &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<uint64_t>(st.st_size);
    // The size is split into a low 32-bit return value and an optional high half. Clearing the
    // error tells a true low part of 0xFFFFFFFF from INVALID_FILE_SIZE.
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}
