/*
 * Reads a Standard MIDI File for timing only. parse checks the header and walks the chunks.
 * read_track walks each track's events, collecting tempo changes and the last tick, and finish
 * sorts the tempos gathered from all tracks. seconds_at and tick_at convert by summing spans
 * between tempo changes; SMPTE-divided files skip the tempo map and use a fixed tick rate.
 */
#include "platform/bass/midi_file.h"

#include <algorithm>

namespace bass {
namespace {

// Applies before the first tempo event and replaces a tempo of 0.
constexpr uint32_t kDefaultTempo = 500000;  // 120 beats per minute

uint32_t be32(std::string_view d, size_t at) {
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(d[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}
uint16_t be16(std::string_view d, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(d[at]) << 8 |
                                 static_cast<unsigned char>(d[at + 1]));
}

// Reads a variable-length quantity (at most four bytes); false when it runs off the end.
bool read_varlen(std::string_view d, size_t& i, uint32_t& out) {
    out = 0;
    for (int n = 0; n < 4; ++n) {
        if (i >= d.size()) return false;
        auto c = static_cast<unsigned char>(d[i++]);
        // Seven bits per byte, with the high bit marking that more follow: 0x81 0x00 gives 128. A
        // fourth byte with the high bit still set is refused.
        out = (out << 7) | (c & 0x7F);
        if (!(c & 0x80)) return true;
    }
    return false;
}

// Program change (0xC_) and channel pressure (0xD_) carry one data byte; the other channel
// messages carry two.
int data_bytes_of(unsigned status) {
    unsigned kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

}  // namespace

std::optional<MidiTiming> MidiTiming::parse(std::string_view d) {
    if (d.size() < 14 || d.substr(0, 4) != "MThd") return std::nullopt;
    uint32_t header_len = be32(d, 4);
    // header_len is bounded by the size before at = 8 + header_len is formed, so a huge length
    // cannot wrap the offset.
    if (header_len < 6 || header_len > d.size() - 8) return std::nullopt;
    uint16_t tracks = be16(d, 10);
    uint16_t division = be16(d, 12);
    MidiTiming t;
    if (division & 0x8000) {
        // The high byte is the negative frame rate and the low byte is ticks per frame: 0xE728 is
        // -25 fps and 40 ticks per frame, giving 1000 ticks per second.
        int fps = -static_cast<int8_t>(division >> 8);
        t.smpte_ticks_per_sec_ = static_cast<double>(fps) * (division & 0xFF);
    } else {
        t.ticks_per_quarter_ = division;
    }
    if (tracks == 0 || (t.ticks_per_quarter_ <= 0 && t.smpte_ticks_per_sec_ <= 0))
        return std::nullopt;
    size_t at = 8 + header_len;
    int found = 0;
    // Only as many MTrk chunks as the header declares are read; chunks of other types are skipped
    // by their length.
    while (at + 8 <= d.size() && found < tracks) {
        uint32_t len = be32(d, at + 4);
        // Written as a subtraction, which the loop condition keeps non-negative, so a length near
        // 4 GiB cannot overflow the bound.
        if (len > d.size() - at - 8) return std::nullopt;
        if (d.substr(at, 4) == "MTrk") {
            if (!t.read_track(d.substr(at + 8, len))) return std::nullopt;
            ++found;
        }
        at += 8 + static_cast<size_t>(len);
    }
    if (found == 0) return std::nullopt;
    t.finish();
    return t;
}

bool MidiTiming::read_track(std::string_view d) {
    int64_t tick = 0;
    unsigned running = 0;
    for (size_t i = 0; i < d.size();) {
        uint32_t delta, len;
        // An event must follow its delta time; a track that ends right after a delta is malformed.
        if (!read_varlen(d, i, delta) || i >= d.size()) return false;
        tick += delta;
        auto status = static_cast<unsigned char>(d[i]);
        if (status == 0xFF) {
            if (i + 2 > d.size()) return false;
            auto type = static_cast<unsigned char>(d[i + 1]);
            i += 2;
            if (!read_varlen(d, i, len) || len > d.size() - i) return false;
            // Set Tempo carries 24 bits: reading 32 bits from the length byte before and masking
            // keeps the three data bytes.
            if (type == 0x51 && len == 3) tempos_.push_back({tick, be32(d, i - 1) & 0xFFFFFF});
            i += len;
            // End of Track stops the walk; any bytes after it are ignored.
            if (type == 0x2F) break;
        } else if (status == 0xF0 || status == 0xF7) {
            ++i;
            if (!read_varlen(d, i, len) || len > d.size() - i) return false;
            i += len;
        } else {
            // Under running status a data byte reuses the last status, so a status byte is
            // consumed only when one is present.
            if (status & 0x80) {
                running = status;
                ++i;
            }
            if (!running) return false;
            i += data_bytes_of(running);
            if (i > d.size()) return false;
        }
    }
    // The file's length is the latest end tick over all its tracks.
    end_tick_ = std::max(end_tick_, tick);
    return true;
}

void MidiTiming::finish() {
    // The sort is stable, so changes at the same tick keep track order, and the last of them
    // governs what follows.
    std::stable_sort(tempos_.begin(), tempos_.end(),
                     [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    for (auto& tempo : tempos_)
        if (tempo.usec_per_quarter == 0) tempo.usec_per_quarter = kDefaultTempo;
}

double MidiTiming::seconds_at(int64_t tick) const {
    if (smpte_ticks_per_sec_ > 0) return tick / smpte_ticks_per_sec_;
    double seconds = 0;
    int64_t from = 0;
    uint32_t tempo = kDefaultTempo;
    for (const Tempo& t : tempos_) {
        if (t.tick >= tick) break;
        // For example, 960 ticks at 500000 µs per quarter and 480 ticks per quarter give 960 *
        // 500000 / (1e6 * 480) = 1 s.
        seconds += (t.tick - from) * tempo / (1e6 * ticks_per_quarter_);
        from = t.tick;
        tempo = t.usec_per_quarter;
    }
    return seconds + (tick - from) * tempo / (1e6 * ticks_per_quarter_);
}

int64_t MidiTiming::tick_at(double seconds) const {
    if (smpte_ticks_per_sec_ > 0) return static_cast<int64_t>(seconds * smpte_ticks_per_sec_);
    double at = 0;
    int64_t from = 0;
    uint32_t tempo = kDefaultTempo;
    for (const Tempo& t : tempos_) {
        double next = at + (t.tick - from) * tempo / (1e6 * ticks_per_quarter_);
        // The walk stops in the segment holding seconds, and the rest is converted at that
        // segment's tempo; the result truncates toward zero.
        if (next > seconds) break;
        at = next;
        from = t.tick;
        tempo = t.usec_per_quarter;
    }
    return from + static_cast<int64_t>((seconds - at) * 1e6 * ticks_per_quarter_ / tempo);
}

}  // namespace bass
