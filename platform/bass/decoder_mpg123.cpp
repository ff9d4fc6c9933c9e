// Live MP3 streams decoded by libmpg123 in feed mode: whenever it asks for more, the stream's
// next bytes are read from the source and handed over; each decoded frame comes back as float
// at the stream's own rate and channel count. libmpg123 needs nothing but libc, so a radio
// stream never loads libavcodec and the encoders' libraries it drags in.
#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/bass/decoder.h"
#include "platform/bass/join_silence.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace bass {
namespace {

constexpr int kFeedBytes = 4096;
// libmpg123 finds its way back into the frames by itself; what it still reports as an error
// makes us start over on the bytes that follow. A stream that fails this many times in a
// row without a frame of sound is given up.
constexpr int kMaxFailures = 256;

// 32-bit float, mono or stereo, at every rate an MPEG audio stream can have: the only output
// we take, so libmpg123 never converts on its own.
void accept_float_only(mpg123_handle* mh) {
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

class Mpg123Decoder final : public Decoder {
  public:
    ~Mpg123Decoder() override {
        if (mh_) {
            mpg123_close(mh_);
            mpg123_delete(mh_);
        }
        swr_free(&swr_);
    }

    bool open(std::shared_ptr<ByteSource> source) {
        source_ = std::move(source);
        static const int init = mpg123_init();  // a no-op since libmpg123 1.27; older ones need it
        if (init != MPG123_OK) return false;
        mh_ = mpg123_new(nullptr, nullptr);
        if (!mh_) return false;
        // Bad data is ours to handle, not stderr's. No gapless trimming: a live stream has no
        // end to trim and may be several files one after the other. Junk of any length
        // between frames is skipped, as the other stream formats do.
        mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
        mpg123_param(mh_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        mpg123_param(mh_, MPG123_RESYNC_LIMIT, -1, 0);
        accept_float_only(mh_);
        if (mpg123_open_feed(mh_) != MPG123_OK) return false;
        // The first frame settles the rate and channel count and proves the data decodes.
        return next_frame();
    }

    int read(float* out, int max_frames) override {
        int done = 0;
        while (done < max_frames) {
            if (pending_pos_ == pending_len_ && !next_frame()) break;
            size_t take = std::min(pending_len_ - pending_pos_,
                                   static_cast<size_t>(max_frames - done) * channels_);
            std::memcpy(out + static_cast<size_t>(done) * channels_, pending_ + pending_pos_,
                        take * sizeof(float));
            pending_pos_ += take;
            done += static_cast<int>(take / channels_);
        }
        return done;
    }

    bool seek(int64_t) override { return false; }

    void interrupt() override { source_->interrupt(); }

  private:
    // Decodes the next frame into pending_ (after a join, the next one with sound); false at
    // the end of the stream.
    bool next_frame() {
        pending_pos_ = pending_len_ = 0;
        for (int failures = 0; failures < kMaxFailures && !ended_;) {
            off_t frame_number = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            int r = mpg123_decode_frame(mh_, &frame_number, &audio, &bytes);
            if (r == MPG123_OK) {
                if (take(reinterpret_cast<const float*>(audio), bytes / sizeof(float))) return true;
            } else if (r == MPG123_NEED_MORE) {
                ended_ = !feed();
            } else if (r == MPG123_NEW_FORMAT) {
                ended_ = !take_format();
            } else if (r == MPG123_DONE) {
                ended_ = true;
            } else {
                ++failures;
                ended_ = !restart();
            }
        }
        ended_ = true;
        return false;
    }

    // Hands the source's next bytes to libmpg123; false at the end of the stream, on an error
    // or after interrupt().
    bool feed() {
        int n = source_->read(input_.data(), kFeedBytes);
        return n > 0 && mpg123_feed(mh_, input_.data(), static_cast<size_t>(n)) == MPG123_OK;
    }

    // Forgets the bytes in hand and looks for the next frame in what comes after them.
    bool restart() {
        mpg123_close(mh_);
        return mpg123_open_feed(mh_) == MPG123_OK;
    }

    // The format of the frames to come. The first one is the stream's for good; frames of
    // another rate or channel count (stations switch, or join files) are converted to it.
    bool take_format() {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK) return false;
        if (rate <= 0 || channels < 1 || channels > 2 || encoding != MPG123_ENC_FLOAT_32)
            return false;
        if (rate_ == 0) {
            rate_ = static_cast<int>(rate);
            channels_ = channels;
        }
        if (rate == in_rate_ && channels == in_channels_) return true;
        in_rate_ = static_cast<int>(rate);
        in_channels_ = channels;
        swr_free(&swr_);
        if (in_rate_ == rate_ && in_channels_ == channels_) return true;
        AVChannelLayout in, out;
        av_channel_layout_default(&in, in_channels_);
        av_channel_layout_default(&out, channels_);
        swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, rate_, &in, AV_SAMPLE_FMT_FLT, in_rate_,
                            0, nullptr);
        if (swr_ && swr_init(swr_) < 0) swr_free(&swr_);
        return swr_ != nullptr;
    }

    // Makes a decoded frame (count samples, interleaved) the pending one, in the stream's
    // format and less the silence of a join; false when nothing of it is left.
    bool take(const float* samples, size_t count) {
        if (rate_ == 0 || count == 0) return false;
        if (swr_) {
            samples = convert(samples, count / in_channels_, count);
        }
        pending_ = samples;
        pending_len_ = count - count % channels_;
        pending_pos_ = join_silence_.skip(pending_, pending_len_, channels_);
        return pending_pos_ < pending_len_;
    }

    // Resamples and remixes `frames` frames of the current input format; count receives
    // the samples made.
    const float* convert(const float* in, size_t frames, size_t& count) {
        count = 0;
        int cap = swr_get_out_samples(swr_, static_cast<int>(frames));
        if (cap <= 0) return nullptr;
        converted_.resize(static_cast<size_t>(cap) * channels_);
        auto* dst = reinterpret_cast<uint8_t*>(converted_.data());
        auto* src = reinterpret_cast<const uint8_t*>(in);
        int got = swr_convert(swr_, &dst, cap, &src, static_cast<int>(frames));
        if (got > 0) count = static_cast<size_t>(got) * channels_;
        return converted_.data();
    }

    std::shared_ptr<ByteSource> source_;
    mpg123_handle* mh_ = nullptr;
    std::array<unsigned char, kFeedBytes> input_;
    bool ended_ = false;
    int in_rate_ = 0;  // the format libmpg123 decodes to now
    int in_channels_ = 0;
    SwrContext* swr_ = nullptr;  // while that differs from the stream's format
    std::vector<float> converted_;
    JoinSilence join_silence_{kMaxJoinSilenceFrames};
    // The frame being read: libmpg123's own buffer or converted_, valid until next_frame().
    const float* pending_ = nullptr;
    size_t pending_len_ = 0;
    size_t pending_pos_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> open_mpg123_stream(std::shared_ptr<ByteSource> source) {
    auto dec = std::make_unique<Mpg123Decoder>();
    if (!dec->open(std::move(source))) return nullptr;
    return dec;
}

}  // namespace bass
