// A bounded pipe of bytes between a download thread (the writer) and a reader that may block.
// Either side may end it: the writer with the end of the data or an error, the reader by
// closing, which wakes a blocked read at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace net {

class BytePipe {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr long kFailed = -1;

    explicit BytePipe(size_t capacity);

    // Writer: whether n bytes fit now, and an all-or-nothing write. When they do not fit, the
    // writer is told through on_room once a read has made room.
    bool has_room(size_t n);
    bool write(const char* data, size_t n);
    // Writer: the data is complete (ok) or broken off (!ok). Buffered bytes stay readable.
    void finish(bool ok);
    // Called with no lock held after a read makes room while the writer waits for it.
    void set_on_room(std::function<void()> on_room);

    // Reader: waits until at least `min` bytes are buffered (fewer at the end of the data),
    // copies up to `max`, and returns the count. 0 at the end of the data; kFailed after an
    // error, a close or when the deadline passes with nothing to give.
    long read(char* buf, size_t max, size_t min,
              Clock::time_point deadline = Clock::time_point::max());
    // Reader: gives up; blocked and later reads fail, writes are dropped.
    void close();

  private:
    enum class State { open, ended, failed };
    size_t take(char* buf, size_t n);

    mutable std::mutex mu_;
    std::condition_variable changed_;
    std::vector<char> buf_;
    size_t head_ = 0;
    size_t size_ = 0;
    State state_ = State::open;
    bool closed_ = false;
    bool writer_waiting_ = false;
    std::function<void()> on_room_;
};

}  // namespace net
