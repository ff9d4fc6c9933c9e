// Decoders turn a file or a network byte stream into interleaved float samples at the
// stream's own rate and channel count. A decoder is used by one thread at a time, except for
// interrupt(), which any thread may call to end a blocked read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace bass {

class Decoder {
  public:
    virtual ~Decoder() = default;
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Frames in the whole stream, or -1 when unknown (live streams).
    int64_t length_frames() const { return length_; }
    // Decodes up to max_frames frames into out; 0 at the end of the stream.
    virtual int read(float* out, int max_frames) = 0;
    // Moves to an exact frame; false when the stream cannot seek.
    virtual bool seek(int64_t frame) = 0;
    virtual void interrupt() {}

  protected:
    int rate_ = 0;
    int channels_ = 0;
    int64_t length_ = -1;
};

// The bytes of a network stream as the decoder reads them.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Blocks until at least one byte is there; the count, 0 at the end, -1 on an error, a
    // timeout or after interrupt().
    virtual int read(uint8_t* buf, int n) = 0;
    virtual void interrupt() = 0;
};

// A file in any format FFmpeg decodes (UTF-8 path); null when it holds no decodable audio.
std::unique_ptr<Decoder> open_ffmpeg_file(const std::string& path);

// A live stream; format_hint is an FFmpeg demuxer name ("aac", "ogg", ...) or empty to
// probe. Reads from the source until the first frame is decoded; null on failure.
std::unique_ptr<Decoder> open_ffmpeg_stream(std::shared_ptr<ByteSource> source,
                                            const std::string& format_hint);

// A live MPEG audio stream (MP3, also layers 1 and 2) decoded by libmpg123. Reads from the
// source until the first frame with sound is decoded; null when none comes.
std::unique_ptr<Decoder> open_mpg123_stream(std::shared_ptr<ByteSource> source);

// A Standard MIDI File synthesised with the General MIDI soundfont; null for a malformed
// file or when no soundfont is installed.
std::unique_ptr<Decoder> open_midi_file(const std::string& path);

}  // namespace bass
