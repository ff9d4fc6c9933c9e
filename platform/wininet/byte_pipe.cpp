/*
 * Keeps a ring buffer of bytes under one mutex, shared by a writing thread and a reading thread.
 * Writes are all-or-nothing. A refused write or has_room check sets writer_waiting_, and the next
 * read that takes bytes calls on_room_ outside the lock. finish and close wake a waiting read
 * through the same condition variable.
 */
#include "platform/wininet/byte_pipe.h"

#include <algorithm>
#include <cstring>

namespace net {

BytePipe::BytePipe(size_t capacity) : buf_(std::max<size_t>(capacity, 1)) {}

bool BytePipe::has_room(size_t n) {
    std::lock_guard lock(mu_);
    if (closed_ || n <= buf_.size() - size_) return true;
    writer_waiting_ = true;
    return false;
}

bool BytePipe::write(const char* data, size_t n) {
    std::lock_guard lock(mu_);
    if (closed_) return true;  // nobody reads any more: drop
    if (n > buf_.size() - size_) {
        writer_waiting_ = true;
        return false;
    }
    // The free region may wrap. With capacity 8, head 6 and size 1, tail is 7 and first is 1 for a
    // 3-byte write, so the other 2 bytes go to index 0.
    size_t tail = (head_ + size_) % buf_.size();
    size_t first = std::min(n, buf_.size() - tail);
    std::memcpy(buf_.data() + tail, data, first);
    std::memcpy(buf_.data(), data + first, n - first);
    size_ += n;
    changed_.notify_all();
    return true;
}

void BytePipe::finish(bool ok) {
    std::lock_guard lock(mu_);
    // Only the first call sets the end state, so a later finish never turns an error into an end
    // or back.
    if (state_ == State::open) state_ = ok ? State::ended : State::failed;
    changed_.notify_all();
}

void BytePipe::set_on_room(std::function<void()> on_room) {
    std::lock_guard lock(mu_);
    on_room_ = std::move(on_room);
}

size_t BytePipe::take(char* buf, size_t n) {
    n = std::min(n, size_);
    size_t first = std::min(n, buf_.size() - head_);
    std::memcpy(buf, buf_.data() + head_, first);
    std::memcpy(buf + first, buf_.data(), n - first);
    head_ = (head_ + n) % buf_.size();
    size_ -= n;
    return n;
}

long BytePipe::read(char* buf, size_t max, size_t min, Clock::time_point deadline) {
    std::function<void()> notify;
    long result;
    {
        std::unique_lock lock(mu_);
        // Clamping keeps the wait satisfiable: min 0 waits for 1 byte, and a min above the
        // capacity waits only for a full buffer.
        min = std::clamp<size_t>(min, 1, std::min(max, buf_.size()));
        bool ready = changed_.wait_until(
            lock, deadline, [&] { return closed_ || size_ >= min || state_ != State::open; });
        if (closed_) return kFailed;
        // When finish ended the wait, bytes below min are still given; for example, 100 bytes left
        // with min 4096 are returned, and the next read returns 0 or kFailed.
        if (size_ > 0 && (ready || size_ >= min)) {
            result = static_cast<long>(take(buf, max));
        } else if (!ready) {
            return kFailed;  // deadline passed
        } else {
            return state_ == State::ended ? 0 : kFailed;
        }
        if (writer_waiting_) {
            writer_waiting_ = false;
            notify = on_room_;
        }
    }
    // Called from a copy with the lock released, since the callback resumes the transfer under its
    // own lock.
    if (notify) notify();
    return result;
}

void BytePipe::close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    changed_.notify_all();
}

}  // namespace net
