// Samples indexed by their absolute position in a stream; the newest `capacity` are kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bass {

class SampleRing {
  public:
    explicit SampleRing(size_t capacity) : buf_(std::max<size_t>(capacity, 1)) {}

    // Empties the ring; the next push lands at position `start`.
    void reset(int64_t start) { begin_ = end_ = start; }

    void push(const float* samples, size_t n) {
        size_t keep = std::min(n, buf_.size());  // of more than fit, the newest
        int64_t first = end_ + static_cast<int64_t>(n - keep);
        for_runs(buf_.data(), buf_.size(), first, keep,
                 [&](float* ring, size_t done, size_t count) {
                     std::copy_n(samples + (n - keep) + done, count, ring);
                 });
        end_ += static_cast<int64_t>(n);
        begin_ = std::max(begin_, end_ - static_cast<int64_t>(buf_.size()));
    }

    int64_t begin() const { return begin_; }
    int64_t end() const { return end_; }
    size_t capacity() const { return buf_.size(); }

    // Copies positions [from, from + n); positions the ring does not hold read as 0.
    void copy(int64_t from, size_t n, float* out) const {
        int64_t to = from + static_cast<int64_t>(n);
        int64_t lo = std::clamp(begin_, from, to), hi = std::clamp(end_, lo, to);
        std::fill(out, out + (lo - from), 0.0f);
        for_runs(buf_.data(), buf_.size(), lo, static_cast<size_t>(hi - lo),
                 [&](const float* ring, size_t done, size_t count) {
                     std::copy_n(ring, count, out + (lo - from) + done);
                 });
        std::fill(out + (hi - from), out + n, 0.0f);
    }

    // Adds positions [from, from + n) times gain into out; the caller keeps them held.
    void add_to(int64_t from, size_t n, float* out, float gain) const {
        for_runs(buf_.data(), buf_.size(), from, n,
                 [&](const float* ring, size_t done, size_t count) {
                     for (size_t i = 0; i < count; ++i) out[done + i] += gain * ring[i];
                 });
    }

  private:
    // Calls fn(run, done, count) for the one or two runs of `data` (the ring's storage, `size`
    // slots) that hold positions [from, from + n), n at most `size`; `done` positions of the
    // range come before each run.
    template <typename T, typename Fn>
    static void for_runs(T* data, size_t size, int64_t from, size_t n, Fn fn) {
        size_t at = static_cast<size_t>(from) % size, first = std::min(n, size - at);
        fn(data + at, size_t{0}, first);
        if (first < n) fn(data, first, n - first);
    }

    std::vector<float> buf_;
    int64_t begin_ = 0;
    int64_t end_ = 0;
};

}  // namespace bass
