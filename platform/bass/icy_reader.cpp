/*
 * Splits a stream with a three-state machine (audio, length, meta) whose counters survive between
 * feed calls, so a block cut across several reads is rebuilt whole.
 */
#include "platform/bass/icy_reader.h"

#include <algorithm>
#include <cctype>

namespace bass {

namespace {
// 1048576 bytes; larger intervals parse to 0, which turns metadata off.
constexpr int64_t kMaxMetaint = 1 << 20;
}

int64_t IcyReader::parse_metaint(std::string_view h) {
    while (!h.empty() && std::isspace(static_cast<unsigned char>(h.front()))) h.remove_prefix(1);
    while (!h.empty() && std::isspace(static_cast<unsigned char>(h.back()))) h.remove_suffix(1);
    // More than nine digits is refused before the loop, which keeps value far from int64 overflow.
    // Signs and inner spaces fail the digit test.
    if (h.empty() || h.size() > 9) return 0;
    int64_t value = 0;
    for (char c : h) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= kMaxMetaint ? value : 0;
}

void IcyReader::feed(std::string_view in, std::string& audio) {
    if (metaint_ <= 0) {
        audio.append(in);
        return;
    }
    while (!in.empty()) {
        switch (part_) {
            case Part::audio: {
                size_t n = static_cast<size_t>(std::min<int64_t>(audio_left_, in.size()));
                audio.append(in.substr(0, n));
                in.remove_prefix(n);
                audio_left_ -= static_cast<int64_t>(n);
                if (audio_left_ == 0) part_ = Part::length;
                break;
            }
            case Part::length:
                // The length byte counts 16-byte units: 0x02 means 32 bytes of text, while 0 means
                // no block, and audio resumes at once.
                meta_left_ = static_cast<unsigned char>(in.front()) * size_t{16};
                in.remove_prefix(1);
                meta_.clear();
                part_ = meta_left_ ? Part::meta : Part::audio;
                // The audio count restarts here rather than after the text, since the length byte
                // ends the interval either way.
                audio_left_ = metaint_;
                break;
            case Part::meta: {
                size_t n = std::min(meta_left_, in.size());
                meta_.append(in.substr(0, n));
                in.remove_prefix(n);
                meta_left_ -= n;
                if (meta_left_ == 0) {
                    part_ = Part::audio;
                    // Text stops at the first NUL of the padding; a block that is padding only is
                    // not reported.
                    std::string text = meta_.substr(0, meta_.find('\0'));
                    if (!text.empty()) on_meta_(std::move(text));
                }
                break;
            }
        }
    }
}

}  // namespace bass
