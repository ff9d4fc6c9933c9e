// Checked handles for the platform layer. A handle is an opaque 32-bit value that encodes a
// kind tag, a slot index and that slot's generation, so a stale handle (its object freed, its
// slot reused) or a handle of another kind is refused without ever being dereferenced.
// Objects are held by shared_ptr: a thread that looked an object up keeps it alive while
// another thread removes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {

// The kind tags of the platform's handle tables; one per table, so handles never coincide.
enum HandleKind : uint32_t {
    kKernelObject = 1,  // files, threads, events: what CloseHandle and the waits take
    kFindHandle = 2,
    kHeap = 3,
    kModule = 4,
    kWindow = 5,
    kGdiObject = 6,
    kDeviceContext = 7,
    kIcon = 8,  // icons and cursors
    kAccelerator = 9,
    kMenu = 10,
    kAudioStream = 11,  // the audio library's stream handles
    kInternet = 12,     // WinINet handles
};

// A lock for the handle tables' short critical sections (a lookup and a reference count
// increment, or a slot change): every Win32 call passes through one, often several, and a
// pthread mutex costs more than the work it guards. A waiter spins briefly, then yields.
class SpinLock {
  public:
    void lock() {
        if (locked_.exchange(true, std::memory_order_acquire)) [[unlikely]]
            wait();
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

  private:
    // Out of line: inlined, the waiting loop (a call in it) made every lookup save registers.
    [[gnu::noinline, gnu::cold]] void wait() {
        int spins = 0;
        do {
            while (locked_.load(std::memory_order_relaxed)) {
                if (++spins > 64) std::this_thread::yield();
            }
            ++spins;
        } while (locked_.exchange(true, std::memory_order_acquire));
    }

    std::atomic<bool> locked_{false};
};

template <class T>
class HandleTable {
  public:
    // kind: 1..15, distinct per table so that handles of different kinds never coincide.
    explicit HandleTable(uint32_t kind) : kind_(kind & 0xF) {}

    // Registers an object and returns its handle (never 0, never 0xFFFFFFFF), or 0 when the
    // table is full.
    uint32_t add(std::shared_ptr<T> obj) {
        std::lock_guard lock(mu_);
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots) return 0;
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
            slot_count_ = static_cast<uint32_t>(slots_.size());
        }
        Slot& s = slots_[index];
        s.obj = std::move(obj);
        return encode(index, s.generation);
    }

    // The live object of a handle, or null for 0, a stale, foreign or malformed handle.
    std::shared_ptr<T> get(uint64_t handle) const {
        std::lock_guard lock(mu_);
        const Slot* s = find(handle);
        return s ? s->obj : nullptr;
    }

    // Runs fn on the live object of a handle under the table's lock and returns its result, or
    // `fail` for 0, a stale, foreign or malformed handle. For quick reads of fields that do not
    // change while the object is registered: no reference is taken, so nothing is counted.
    // fn must not call into the table, nor make or destroy objects.
    template <class R, class Fn>
    R visit(uint64_t handle, R fail, Fn fn) const {
        std::lock_guard lock(mu_);
        const Slot* s = find(handle);
        return s ? fn(static_cast<const T&>(*s->obj)) : fail;
    }

    // Unregisters the object of a handle and returns it (null when the handle is not live).
    // The handle and every copy of it are refused from then on.
    std::shared_ptr<T> remove(uint64_t handle) {
        std::lock_guard lock(mu_);
        Slot* s = const_cast<Slot*>(find(handle));
        if (!s) return nullptr;
        std::shared_ptr<T> obj = std::move(s->obj);
        s->obj.reset();
        s->generation = s->generation % kMaxGeneration + 1;
        free_.push_back(static_cast<uint32_t>(s - slots_.data()));
        return obj;
    }

    // Removes every object and returns them, e.g. for a shutdown that releases them all.
    std::vector<std::shared_ptr<T>> remove_all() {
        std::lock_guard lock(mu_);
        std::vector<std::shared_ptr<T>> out;
        for (size_t i = 0; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            if (!s.obj) continue;
            out.push_back(std::move(s.obj));
            s.obj.reset();
            s.generation = s.generation % kMaxGeneration + 1;
            free_.push_back(static_cast<uint32_t>(i));
        }
        return out;
    }

    // A snapshot of the live handles, in slot order.
    std::vector<uint32_t> handles() const {
        std::lock_guard lock(mu_);
        std::vector<uint32_t> out;
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].obj)
                out.push_back(encode(static_cast<uint32_t>(i), slots_[i].generation));
        return out;
    }

    size_t size() const {
        std::lock_guard lock(mu_);
        return slots_.size() - free_.size();
    }

  private:
    static constexpr uint32_t kMaxSlots = 0xFFFF;      // index 0xFFFF is never used
    static constexpr uint32_t kMaxGeneration = 0xFFF;  // generations run 1..0xFFF

    struct Slot {
        uint32_t generation = 1;
        std::shared_ptr<T> obj;
    };

    uint32_t encode(uint32_t index, uint32_t generation) const {
        return (kind_ << 28) | (generation << 16) | index;
    }

    const Slot* find(uint64_t handle) const {
        if (handle == 0 || handle > 0xFFFFFFFFu) return nullptr;
        auto h = static_cast<uint32_t>(handle);
        uint32_t index = h & 0xFFFF;
        if ((h >> 28) != kind_ || index >= slot_count_) return nullptr;
        const Slot& s = slots_[index];
        if (!s.obj || s.generation != ((h >> 16) & 0xFFF)) return nullptr;
        return &s;
    }

    const uint32_t kind_;
    mutable SpinLock mu_;  // no object's constructor or destructor ever runs under it
    std::vector<Slot> slots_;
    uint32_t slot_count_ = 0;  // slots_.size(), which lookups need without a division
    std::vector<uint32_t> free_;
};

// Converts between handle values and the pointer-typed handles of the Win32 headers.
template <class H>
H to_handle(uint32_t value) {
    return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}
template <class H>
uint64_t from_handle(H handle) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace rt
