// Takes the ICY metadata out of a Shoutcast/Icecast stream: after every `metaint` audio
// bytes come one length byte L and L x 16 bytes of NUL-padded text. The count carries over
// from one read to the next, so blocks split anywhere are found exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bass {

class IcyReader {
  public:
    // The interval of an icy-metaint header; 0 (no metadata) when missing, not a plain
    // number, zero, negative or beyond any real server's value.
    static int64_t parse_metaint(std::string_view header);

    using OnMeta = std::function<void(std::string text)>;
    // metaint 0: every byte is audio.
    IcyReader(int64_t metaint, OnMeta on_meta)
        : metaint_(metaint), on_meta_(std::move(on_meta)), audio_left_(metaint) {}

    // Appends the audio bytes of `in` to `audio`; each complete non-empty block goes to
    // on_meta with its padding removed.
    void feed(std::string_view in, std::string& audio);

  private:
    enum class Part { audio, length, meta };
    int64_t metaint_;
    OnMeta on_meta_;
    Part part_ = Part::audio;
    int64_t audio_left_;
    size_t meta_left_ = 0;
    std::string meta_;
};

}  // namespace bass
