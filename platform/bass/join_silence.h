// Joining a live stream mid-way, the first frames decode to exact zeros: an MP3 frame's data
// lies partly in the frames before it, and every transform codec overlaps each frame with
// the last. Those zeros are not the station's sound, only a wait before it; up to
// kMaxJoinSilenceFrames of them are dropped (a station that really sends digital silence
// still starts).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace bass {

constexpr int64_t kMaxJoinSilenceFrames = 4096;

class JoinSilence {
  public:
    // limit: the most frames dropped; 0 keeps everything (files).
    explicit JoinSilence(int64_t limit = 0) : left_(limit) {}

    // The samples to skip at the start of `count` interleaved samples of the next decoded
    // frame: all of them while the silence lasts, none once sound has come.
    size_t skip(const float* samples, size_t count, int channels) {
        if (left_ <= 0) return 0;
        const float* end = samples + count;
        const float* sound = std::find_if(samples, end, [](float v) { return v != 0; });
        int64_t drop = std::min<int64_t>((sound - samples) / channels, left_);
        left_ = sound == end ? left_ - drop : 0;
        return static_cast<size_t>(drop) * static_cast<size_t>(channels);
    }

  private:
    int64_t left_;
};

}  // namespace bass
