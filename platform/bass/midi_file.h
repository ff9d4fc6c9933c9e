// A Standard MIDI File read far enough to validate it and to map ticks to seconds, so the
// stream knows its length and where to seek.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace bass {

class MidiTiming {
  public:
    // Null for anything that is not a well-formed Standard MIDI File: bad header, chunk
    // lengths past the end of the data, no tracks, a zero time division, malformed events.
    static std::optional<MidiTiming> parse(std::string_view data);

    double seconds_at(int64_t tick) const;
    int64_t tick_at(double seconds) const;
    double length_seconds() const { return seconds_at(end_tick_); }

  private:
    struct Tempo {
        int64_t tick;
        uint32_t usec_per_quarter;
    };
    bool read_track(std::string_view track);
    void finish();

    double ticks_per_quarter_ = 0;    // musical time division
    double smpte_ticks_per_sec_ = 0;  // frame-based time division
    int64_t end_tick_ = 0;
    std::vector<Tempo> tempos_;
};

}  // namespace bass
