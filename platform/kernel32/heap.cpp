// Private heaps. Each heap remembers its blocks, so a pointer of another heap (or none) is
// refused instead of freed, and HeapDestroy releases every block still allocated. Heaps are
// locked internally whatever the flags say: HEAP_NO_SERIALIZE only tells us the caller does
// not need it, and a lock that is never contended costs next to nothing.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/common/handle_table.h"
#include "platform/kernel32/kernel32.h"

namespace {

// One heap: a map from each live block to its requested size, the running total, and the limit
// given to HeapCreate, all under one mutex.
class Heap {
  public:
    explicit Heap(SIZE_T maximum) : maximum_(maximum) {}
    ~Heap() { release_all(); }

    void* alloc(SIZE_T bytes, bool zero) {
        std::lock_guard lock(mu_);
        if (!fits(bytes)) return nullptr;
        // A zero-byte request gets one real byte so the pointer can be tracked and freed, but it
        // is recorded and counted as size 0.
        void* p = zero ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
        if (!p) return nullptr;
        blocks_.emplace(p, bytes);
        total_ += bytes;
        return p;
    }

    void* realloc(void* p, SIZE_T bytes, bool zero, bool in_place_only) {
        std::lock_guard lock(mu_);
        auto it = blocks_.find(p);
        if (it == blocks_.end()) return nullptr;
        SIZE_T old = it->second;
        // Only growth is checked against the limit; shrinking always fits.
        if (bytes > old && !fits(bytes - old)) return nullptr;
        // An in-place request can only keep or shrink a block. The recorded size changes while the
        // memory stays where it is.
        if (in_place_only && bytes > old) return nullptr;
        void* q = in_place_only ? p : std::realloc(p, bytes ? bytes : 1);
        if (!q) return nullptr;
        // Only the grown tail is zeroed; std::realloc already kept the old bytes.
        if (zero && bytes > old) std::memset(static_cast<char*>(q) + old, 0, bytes - old);
        // The entry gets a new key because std::realloc may move the block.
        blocks_.erase(it);
        blocks_.emplace(q, bytes);
        total_ = total_ - old + bytes;
        return q;
    }

    bool free(void* p) {
        std::lock_guard lock(mu_);
        auto it = blocks_.find(p);
        if (it == blocks_.end()) return false;
        total_ -= it->second;
        std::free(p);
        blocks_.erase(it);
        return true;
    }

    // The size of a block of this heap, or SIZE_T(-1) for a pointer it does not own.
    SIZE_T size(const void* p) {
        std::lock_guard lock(mu_);
        auto it = blocks_.find(const_cast<void*>(p));
        return it == blocks_.end() ? static_cast<SIZE_T>(-1) : it->second;
    }

    void release_all() {
        std::lock_guard lock(mu_);
        for (auto& [p, bytes] : blocks_) std::free(p);
        blocks_.clear();
        total_ = 0;
    }

  private:
    // The check is written as maximum_ - total_ so a huge request cannot wrap around. total_ never
    // exceeds maximum_, since every growth passes here. With a limit of 100 and 60 in use, 40 more
    // fits and 41 does not.
    bool fits(SIZE_T more) const { return maximum_ == 0 || more <= maximum_ - total_; }

    std::mutex mu_;
    std::unordered_map<void*, SIZE_T> blocks_;
    SIZE_T total_ = 0;
    const SIZE_T maximum_;  // 0: growable
};

rt::HandleTable<Heap>& heaps() {
    static auto* table = new rt::HandleTable<Heap>(rt::kHeap);
    return *table;
}

std::shared_ptr<Heap> find_heap(HANDLE h) {
    auto heap = heaps().get(rt::from_handle(h));
    if (!heap) SetLastError(ERROR_INVALID_HANDLE);
    return heap;
}

}  // namespace

HANDLE HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
    uint32_t h = heaps().add(std::make_shared<Heap>(dwMaximumSize));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return rt::to_handle<HANDLE>(h);
}

BOOL HeapDestroy(HANDLE hHeap) {
    // The process heap lasts for the whole program and cannot be destroyed.
    if (hHeap == GetProcessHeap()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto heap = heaps().remove(rt::from_handle(hHeap));
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Blocks are freed right away, not when the last reference to the heap is released.
    heap->release_all();
    return TRUE;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    auto heap = find_heap(hHeap);
    if (!heap) return nullptr;
    void* p = heap->alloc(dwBytes, dwFlags & HEAP_ZERO_MEMORY);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
    auto heap = find_heap(hHeap);
    if (!heap) return nullptr;
    if (!lpMem) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* p = heap->realloc(lpMem, dwBytes, dwFlags & HEAP_ZERO_MEMORY,
                            dwFlags & HEAP_REALLOC_IN_PLACE_ONLY);
    // A failed resize leaves the block recorded if this heap owns it. A known size therefore means
    // the heap ran out of room, and an unknown pointer is a bad parameter.
    if (!p)
        SetLastError(heap->size(lpMem) == static_cast<SIZE_T>(-1) ? ERROR_INVALID_PARAMETER
                                                                  : ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
    auto heap = find_heap(hHeap);
    if (!heap) return FALSE;
    // Freeing NULL succeeds and does nothing.
    if (!lpMem) return TRUE;
    if (heap->free(lpMem)) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) {
    auto heap = find_heap(hHeap);
    if (!heap) return static_cast<SIZE_T>(-1);
    SIZE_T size = heap->size(lpMem);
    if (size == static_cast<SIZE_T>(-1)) SetLastError(ERROR_INVALID_PARAMETER);
    return size;
}

HANDLE GetProcessHeap() {
    // The process heap is made on first use with no maximum, so it can grow without limit.
    static HANDLE process_heap = HeapCreate(0, 0, 0);
    return process_heap;
}
