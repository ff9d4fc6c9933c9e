/*
 * Keeps, per file, counts of open handles by the access they have and by the sharing they deny, so
 * that a new open can be refused when it clashes with one already open. share_acquire checks and
 * records under one lock. share_release must get the same access and share to undo exactly those
 * counts. A file's entry goes with its last handle.
 */
#include "platform/kernel32/share_modes.h"

#include <map>
#include <mutex>

#include "platform/kernel32/kernel32.h"

namespace k32 {

namespace {

// Per file: how many handles read or write, and how many deny each kind of access.
struct Usage {
    int readers = 0;
    int writers = 0;
    int deny_read = 0;
    int deny_write = 0;
    int deny_delete = 0;
    int handles = 0;
};

std::mutex g_mu;
std::map<FileKey, Usage> g_files;  // guarded by g_mu

bool has_data_access(DWORD access) {
    return access & (GENERIC_READ | GENERIC_WRITE);
}

// A clash in either direction: an existing handle denies the new access, or the new share mode
// denies access that an existing handle has. Example: a reader opened with FILE_SHARE_READ only
// makes deny_write 1, so a later GENERIC_WRITE open is refused.
bool conflicts(const Usage& u, DWORD access, DWORD share) {
    return ((access & GENERIC_READ) && u.deny_read) || ((access & GENERIC_WRITE) && u.deny_write) ||
           (!(share & FILE_SHARE_READ) && u.readers) || (!(share & FILE_SHARE_WRITE) && u.writers);
}

void count(Usage& u, DWORD access, DWORD share, int step) {
    u.readers += (access & GENERIC_READ) ? step : 0;
    u.writers += (access & GENERIC_WRITE) ? step : 0;
    u.deny_read += (share & FILE_SHARE_READ) ? 0 : step;
    u.deny_write += (share & FILE_SHARE_WRITE) ? 0 : step;
    u.deny_delete += (share & FILE_SHARE_DELETE) ? 0 : step;
    u.handles += step;
}

}  // namespace

bool share_acquire(const FileKey& key, DWORD access, DWORD share) {
    if (!has_data_access(access)) return true;
    std::lock_guard lock(g_mu);
    Usage& u = g_files[key];
    if (conflicts(u, access, share)) {
        // Drops the entry that g_files[key] just created, so a refused open leaves nothing behind.
        if (u.handles == 0) g_files.erase(key);
        return false;
    }
    count(u, access, share, +1);
    return true;
}

void share_release(const FileKey& key, DWORD access, DWORD share) {
    if (!has_data_access(access)) return;
    std::lock_guard lock(g_mu);
    auto it = g_files.find(key);
    if (it == g_files.end()) return;
    count(it->second, access, share, -1);
    if (it->second.handles <= 0) g_files.erase(it);
}

bool share_allows_delete(const FileKey& key) {
    std::lock_guard lock(g_mu);
    auto it = g_files.find(key);
    return it == g_files.end() || it->second.deny_delete == 0;
}

}  // namespace k32
