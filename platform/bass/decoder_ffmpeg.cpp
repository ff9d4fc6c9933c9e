// Files and network streams decoded with libavformat/libavcodec, converted with libswresample
// to interleaved float at the stream's own rate and channel count. Both libraries are opened
// with the first file or stream that needs them (avformat_lazy.h, avcodec_lazy.h).
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bass/avcodec_lazy.h"
#include "platform/bass/avformat_lazy.h"
#include "platform/bass/decoder.h"
#include "platform/bass/join_silence.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace bass {
namespace {

// A corrupt file can yield packet after packet that decodes to nothing; give up after this
// many in a row instead of spinning through the whole file.
constexpr int kMaxFruitlessPackets = 256;
// Bytes per read from a network source: the size of the AVIO buffer and of each chunk handed to
// the AAC parser.
constexpr int kIoBufferSize = 4096;

// AVIO read callback over a ByteSource. Its 0 becomes AVERROR_EOF, so the demuxer sees a clean
// end. Any negative result (error, timeout or interrupt) becomes AVERROR_EXIT.
int read_source(void* opaque, uint8_t* buf, int size) {
    int n = static_cast<ByteSource*>(opaque)->read(buf, size);
    if (n == 0) return AVERROR_EOF;
    return n < 0 ? AVERROR_EXIT : n;
}

// There are two ways in. open_file and open_stream run a demuxer, while a stream hinted "aac" runs
// a parser over the raw bytes. Either way, read() pulls frames through decode_frame, which feeds
// packets and converts each decoded frame with libswresample into pending_. It then trims join
// silence and any samples before a seek target.
class FfmpegDecoder final : public Decoder {
  public:
    // Opening can stop partway, so the releases expect a partly built decoder. cf_ and af_ are
    // checked because the function tables may never have been obtained. The AVIO buffer is freed
    // on its own, and the format context is closed before io_ because io_ was given to it as
    // custom I/O.
    ~FfmpegDecoder() override {
        av_frame_free(&frame_);
        swr_free(&swr_);
        if (cf_) {
            cf_->packet_free(&packet_);
            if (parser_) cf_->parser_close(parser_);
            cf_->free_context(&codec_);
        }
        if (af_) af_->close_input(&format_);
        if (io_) av_freep(&io_->buffer);
        if (af_) af_->io_free(&io_);
        av_channel_layout_uninit(&in_layout_);
    }

    bool open_file(const std::string& path) {
        cf_ = avcodec_api();
        af_ = avformat_api();
        if (!cf_ || !af_ || af_->open_input(&format_, path.c_str(), nullptr, nullptr) < 0)
            return false;
        // find_stream_info reads ahead so that every stream's codec parameters are filled in
        // before a decoder is chosen.
        if (af_->find_stream_info(format_, nullptr) < 0) return false;
        // Only files can seek. seekable_ also selects find_best_stream and makes open_codec fill
        // in the length.
        seekable_ = true;
        return open_codec();
    }

    // The source's bytes reach libavformat through a custom AVIO context whose reads go to
    // read_source, so a blocked read ends when the source is interrupted.
    bool open_stream(std::shared_ptr<ByteSource> source, const std::string& hint) {
        source_ = std::move(source);
        // Only live streams arm the join-silence trimmer with a limit.
        join_silence_ = JoinSilence(kMaxJoinSilenceFrames);
        cf_ = avcodec_api();
        if (!cf_) return false;
        // ADTS AAC skips libavformat altogether and goes through the parser path, so af_ stays
        // null.
        if (hint == "aac") return open_parsed(AV_CODEC_ID_AAC);
        af_ = avformat_api();
        if (!af_) return false;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        if (!buffer) return false;
        io_ = af_->io_alloc(buffer, kIoBufferSize, 0, source_.get(), read_source, nullptr, nullptr);
        if (!io_) {
            av_free(buffer);
            return false;
        }
        // The source cannot rewind, so demuxers must not try to seek back in it.
        io_->seekable = 0;
        format_ = af_->alloc_context();
        if (!format_) return false;
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Probing is capped at 32768 bytes and half a second (AV_TIME_BASE / 2 = 500000 µs), so
        // playback starts without reading far into the stream.
        format_->probesize = 32768;
        format_->max_analyze_duration = AV_TIME_BASE / 2;
        const AVInputFormat* forced = hint.empty() ? nullptr : af_->find_input_format(hint.c_str());
        if (af_->open_input(&format_, nullptr, forced, nullptr) < 0) return false;
        // With a forced format the stream-info pass is skipped. This is why first_audio_stream
        // must cope with a stream that has no sample rate yet.
        if (!forced && af_->find_stream_info(format_, nullptr) < 0) return false;
        return open_codec();
    }

    // An elementary stream of self-describing frames (ADTS AAC): libavcodec's parser finds
    // the frames, no demuxer needed.
    bool open_parsed(AVCodecID id) {
        // Same duties as open_codec without a format context: the codec context is opened bare and
        // the first decoded frame supplies the rate and channel count.
        const AVCodec* codec = cf_->find_decoder(id);
        parser_ = cf_->parser_init(id);
        if (!codec || !parser_) return false;
        codec_ = cf_->alloc_context(codec);
        if (!codec_ || cf_->open(codec_, codec, nullptr) < 0) return false;
        packet_ = cf_->packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) return false;
        // FFmpeg needs AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes past the input it parses, so the
        // buffer holds kIoBufferSize plus that padding.
        in_buf_.assign(kIoBufferSize + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        return decode_frame();
    }

    // pending_ counts samples while out counts frames. With 2 channels, max_frames 1024 and 600
    // samples left, take is 600 and done grows by 300. A new frame is decoded only once pending_
    // is used up.
    int read(float* out, int max_frames) override {
        int done = 0;
        while (done < max_frames) {
            if (pending_pos_ == pending_.size() && !decode_frame()) break;
            size_t take = std::min<size_t>(pending_.size() - pending_pos_,
                                           static_cast<size_t>(max_frames - done) * channels_);
            std::memcpy(out + static_cast<size_t>(done) * channels_, pending_.data() + pending_pos_,
                        take * sizeof(float));
            pending_pos_ += take;
            done += static_cast<int>(take / channels_);
        }
        return done;
    }

    // Converts the target frame to the stream's time base and adds its start time: at 44100 Hz
    // with time base 1/90000, frame 44100 gives ts 90000 plus the start. It tries a keyframe at or
    // before ts first, then any frame.
    bool seek(int64_t frame) override {
        if (!seekable_) return false;
        AVStream* st = format_->streams[stream_];
        int64_t ts = av_rescale_q(frame, AVRational{1, rate_}, st->time_base) + start_pts();
        if (af_->seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            af_->seek_frame(format_, stream_, ts, AVSEEK_FLAG_ANY) < 0)
            return false;
        // Flushing drops frames buffered for the old position. discard_until_ then makes
        // drop_before_seek_target cut the decoded samples that still lie before the target.
        cf_->flush_buffers(codec_);
        draining_ = false;
        finished_ = false;
        pending_.clear();
        pending_pos_ = 0;
        discard_until_ = frame;
        return true;
    }

    void interrupt() override {
        if (source_) source_->interrupt();
    }

  private:
    // A stream's timestamps need not start at zero; a missing start time counts as zero.
    int64_t start_pts() const {
        int64_t s = format_->streams[stream_]->start_time;
        return s == AV_NOPTS_VALUE ? 0 : s;
    }

    // A live stream opened without probing has no sample rate yet, which av_find_best_stream
    // would hold against it: take the first audio stream.
    int first_audio_stream() const {
        if (seekable_)
            return af_->find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                return static_cast<int>(i);
        return -1;
    }

    bool open_codec() {
        stream_ = first_audio_stream();
        if (stream_ < 0) return false;
        AVStream* st = format_->streams[stream_];
        const AVCodec* codec = cf_->find_decoder(st->codecpar->codec_id);
        if (!codec) return false;
        codec_ = cf_->alloc_context(codec);
        if (!codec_ || cf_->parameters_to_context(codec_, st->codecpar) < 0) return false;
        if (cf_->open(codec_, codec, nullptr) < 0) return false;
        packet_ = cf_->packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) return false;
        // The first frame settles the rate and channel count and proves the data decodes.
        if (!decode_frame()) return false;
        // Only files report a length; streams keep -1.
        if (seekable_) length_ = file_length(st);
        return true;
    }

    // Uses the stream's duration first, else the container's in AV_TIME_BASE units: 3000000 µs at
    // 44100 Hz gives 132300 frames. The result is -1 when neither is known.
    int64_t file_length(const AVStream* st) const {
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            return av_rescale_q(st->duration, st->time_base, AVRational{1, rate_});
        if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
            return av_rescale(format_->duration, rate_, AV_TIME_BASE);
        return -1;
    }

    // Decodes the next frame into pending_; false at the end of the stream.
    bool decode_frame() {
        // Frames already inside the decoder are taken first, and EAGAIN means it needs another
        // packet. Any other result, or EAGAIN after the null flush packet, ends the stream. Frames
        // that convert to nothing are skipped without counting; only packets the decoder refuses
        // count toward the limit.
        for (int fruitless = 0; fruitless < kMaxFruitlessPackets && !finished_;) {
            int r = cf_->receive_frame(codec_, frame_);
            if (r == 0) {
                bool kept = convert_frame();
                av_frame_unref(frame_);
                if (kept) return true;
                continue;
            }
            if (r != AVERROR(EAGAIN) || draining_) {
                finished_ = true;
                break;
            }
            if (!feed_packet()) ++fruitless;
        }
        // finished_ stays set, so later reads return 0 at once until a seek clears it.
        finished_ = true;
        return false;
    }

    // Sends one packet of our stream to the decoder; false when it was refused.
    bool feed_packet() {
        // At the end of input or on a read error, the decoder gets a null packet, which starts
        // draining its buffered frames. Packets of other streams are dropped.
        if (parser_) return feed_parsed();
        for (;;) {
            int r = af_->read_frame(format_, packet_);
            if (r < 0) {
                draining_ = true;
                return cf_->send_packet(codec_, nullptr) == 0;
            }
            if (packet_->stream_index != stream_) {
                cf_->packet_unref(packet_);
                continue;
            }
            r = cf_->send_packet(codec_, packet_);
            cf_->packet_unref(packet_);
            return r == 0;
        }
    }

    // Like feed_packet, with the frames cut out of the source's bytes by the parser.
    bool feed_parsed() {
        for (;;) {
            // Refills only once the bytes in hand are all parsed. A source result of 0 or less
            // ends the input for good.
            if (in_pos_ == in_len_ && !in_ended_) {
                int n = source_->read(in_buf_.data(), kIoBufferSize);
                in_pos_ = 0;
                in_len_ = std::max(n, 0);
                in_ended_ = n <= 0;
            }
            uint8_t* data = nullptr;
            int size = 0;
            // After the end, the parser gets no data and size zero, which makes it release the
            // last frame it still holds.
            const uint8_t* in = in_ended_ ? nullptr : in_buf_.data() + in_pos_;
            int used = cf_->parser_parse2(parser_, codec_, &data, &size, in, in_len_ - in_pos_,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            // The parser's consumed count is kept within the bytes in hand, so in_pos_ never
            // passes in_len_.
            in_pos_ += std::clamp(used, 0, in_len_ - in_pos_);
            if (size > 0) {
                packet_->data = data;  // not ours: the decoder copies it
                packet_->size = size;
                int r = cf_->send_packet(codec_, packet_);
                packet_->data = nullptr;
                packet_->size = 0;
                return r == 0;
            }
            // The input is over and the flushed parser gave nothing more, so the null packet makes
            // the decoder drain.
            if (in_ended_) {
                draining_ = true;
                return cf_->send_packet(codec_, nullptr) == 0;
            }
        }
    }

    // Frames without a channel order get the default layout for their channel count. The first
    // frame fixes rate_ and channels_ (1 to 8), and later frames are converted to them: a 48000 Hz
    // frame in a 44100 Hz stream is resampled. The context is rebuilt only when sample format,
    // rate or layout change.
    bool ensure_resampler() {
        AVChannelLayout in;
        if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
            frame_->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&in, std::max(1, frame_->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&in, &frame_->ch_layout);
        if (rate_ == 0) {
            rate_ = frame_->sample_rate;
            channels_ = in.nb_channels;
            if (rate_ <= 0 || channels_ <= 0 || channels_ > 8) {
                av_channel_layout_uninit(&in);
                return false;
            }
        }
        bool same = swr_ && frame_->format == in_format_ && frame_->sample_rate == in_rate_ &&
                    av_channel_layout_compare(&in, &in_layout_) == 0;
        if (!same) {
            swr_free(&swr_);
            AVChannelLayout out;
            av_channel_layout_default(&out, channels_);
            swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, rate_, &in,
                                static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0,
                                nullptr);
            av_channel_layout_uninit(&out);
            // A failed setup leaves swr_ null, so this frame is dropped.
            if (!swr_ || swr_init(swr_) < 0) swr_free(&swr_);
            in_format_ = frame_->format;
            in_rate_ = frame_->sample_rate;
            av_channel_layout_uninit(&in_layout_);
            av_channel_layout_copy(&in_layout_, &in);
        }
        av_channel_layout_uninit(&in);
        return swr_ != nullptr;
    }

    // Converts frame_ into pending_, dropping what lies before a seek target.
    bool convert_frame() {
        if (frame_->nb_samples <= 0 || !ensure_resampler()) return false;
        // swr_get_out_samples gives an upper bound that includes samples still buffered inside the
        // resampler.
        int cap = swr_get_out_samples(swr_, frame_->nb_samples);
        if (cap <= 0) return false;
        pending_.resize(static_cast<size_t>(cap) * channels_);
        auto* dst = reinterpret_cast<uint8_t*>(pending_.data());
        int got = swr_convert(swr_, &dst, cap, const_cast<const uint8_t**>(frame_->extended_data),
                              frame_->nb_samples);
        if (got <= 0) return false;
        pending_.resize(static_cast<size_t>(got) * channels_);
        pending_pos_ = 0;
        // skip returns the sample offset past any join silence at the start; a frame that is all
        // silence is dropped.
        pending_pos_ = join_silence_.skip(pending_.data(), pending_.size(), channels_);
        return pending_pos_ < pending_.size() && drop_before_seek_target();
    }

    // In stereo, a target of 100000 and a frame starting at 99000 with 1152 frames drops 1000
    // frames, so pending_pos_ becomes 2000. A frame ending before the target is dropped whole and
    // decoding goes on. A frame without a timestamp ends the trimming.
    bool drop_before_seek_target() {
        if (discard_until_ < 0) return true;
        int64_t pts = frame_->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            discard_until_ = -1;
            return true;
        }
        AVStream* st = format_->streams[stream_];
        int64_t start = av_rescale_q(pts - start_pts(), st->time_base, AVRational{1, rate_});
        int64_t frames = static_cast<int64_t>(pending_.size()) / channels_;
        int64_t drop = std::clamp<int64_t>(discard_until_ - start, 0, frames);
        if (drop == frames) return false;
        pending_pos_ = static_cast<size_t>(drop) * channels_;
        discard_until_ = -1;
        return true;
    }

    const AvcodecApi* cf_ = nullptr;
    const AvformatApi* af_ = nullptr;  // files and probed streams only
    AVFormatContext* format_ = nullptr;
    AVCodecParserContext* parser_ = nullptr;  // parsed streams only
    // Raw source bytes for the parser, consumed from in_pos_ up to in_len_.
    std::vector<uint8_t> in_buf_;
    int in_pos_ = 0;
    int in_len_ = 0;
    bool in_ended_ = false;
    AVIOContext* io_ = nullptr;  // ours for network streams
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    // The input format swr_ was built for; a frame differing in any of these three rebuilds it.
    AVChannelLayout in_layout_{};
    int in_format_ = -1;
    int in_rate_ = 0;
    int stream_ = -1;
    bool seekable_ = false;
    bool draining_ = false;
    bool finished_ = false;
    // Stream frame to trim up to after a seek; -1 when there is none.
    int64_t discard_until_ = -1;
    JoinSilence join_silence_;  // live streams only
    // Converted samples of the current frame, read from pending_pos_.
    std::vector<float> pending_;
    size_t pending_pos_ = 0;
    std::shared_ptr<ByteSource> source_;
};

// The function-local static runs its initializer once, even with concurrent callers, so the log
// level is set by the first open.
void quiet_ffmpeg_log() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

}  // namespace

// A failed open returns null, and the decoder's destructor releases whatever was built.
std::unique_ptr<Decoder> open_ffmpeg_file(const std::string& path) {
    quiet_ffmpeg_log();
    auto dec = std::make_unique<FfmpegDecoder>();
    if (!dec->open_file(path)) return nullptr;
    return dec;
}

std::unique_ptr<Decoder> open_ffmpeg_stream(std::shared_ptr<ByteSource> source,
                                            const std::string& format_hint) {
    quiet_ffmpeg_log();
    auto dec = std::make_unique<FfmpegDecoder>();
    if (!dec->open_stream(std::move(source), format_hint)) return nullptr;
    return dec;
}

}  // namespace bass
