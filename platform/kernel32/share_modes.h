// Share modes among this process's file handles, keyed by the file's device and inode so that
// two names (or a rename) of one file are one file.
#pragma once

#include <sys/types.h>

#include "platform/common/wintypes.h"

namespace k32 {

struct FileKey {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileKey&) const = default;
};

// Records an open with data access (GENERIC_READ/GENERIC_WRITE) and share mode, or returns
// false when it conflicts with a handle already open on the file. Opens without data access
// are neither checked nor recorded, as on Win32.
bool share_acquire(const FileKey& key, DWORD access, DWORD share);
void share_release(const FileKey& key, DWORD access, DWORD share);

// Whether the file may be deleted or renamed: every open handle shares delete access.
bool share_allows_delete(const FileKey& key);

}  // namespace k32
