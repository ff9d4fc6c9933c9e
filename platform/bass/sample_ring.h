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
        for (size_t i = 0; i < n; ++i) buf_[slot(end_ + static_cast<int64_t>(i))] = samples[i];
        end_ += static_cast<int64_t>(n);
        begin_ = std::max(begin_, end_ - static_cast<int64_t>(buf_.size()));
    }

    int64_t begin() const { return begin_; }
    int64_t end() const { return end_; }
    size_t capacity() const { return buf_.size(); }

    // Copies positions [from, from + n); positions the ring does not hold read as 0.
    void copy(int64_t from, size_t n, float* out) const {
        for (size_t i = 0; i < n; ++i) {
            int64_t at = from + static_cast<int64_t>(i);
            out[i] = (at >= begin_ && at < end_) ? buf_[slot(at)] : 0.0f;
        }
    }

    // Adds positions [from, from + n) times gain into out; the caller keeps them held.
    void add_to(int64_t from, size_t n, float* out, float gain) const {
        for (size_t i = 0; i < n; ++i) out[i] += gain * buf_[slot(from + static_cast<int64_t>(i))];
    }

  private:
    size_t slot(int64_t at) const { return static_cast<size_t>(at) % buf_.size(); }

    std::vector<float> buf_;
    int64_t begin_ = 0;
    int64_t end_ = 0;
};

}  // namespace bass
