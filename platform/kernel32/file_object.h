// An open file: a POSIX descriptor with the access and share mode it was opened with.
#pragma once

#include "platform/kernel32/kernel_object.h"
#include "platform/kernel32/share_modes.h"

namespace k32 {

class File : public KernelObject {
  public:
    File(int fd, FileKey key, DWORD access, DWORD share)
        : fd_(fd), key_(key), access_(access), share_(share) {}
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int fd() const { return fd_; }
    bool can_read() const;
    bool can_write() const;

  private:
    const int fd_;
    const FileKey key_;
    const DWORD access_;
    const DWORD share_;
};

// The file of a handle; otherwise null with ERROR_INVALID_HANDLE.
std::shared_ptr<File> file_of(HANDLE h);

}  // namespace k32
