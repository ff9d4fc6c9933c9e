#include "platform/bass/channel.h"

#include <algorithm>

#include "platform/bass/fft.h"
#include "platform/bass/trace.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace bass {
namespace {

// How far the decoder runs ahead of the output: half a second rides out scheduling hiccups.
// It adds no delay: the output mixes from the front as soon as anything is there, a pause
// stops the mixing at once and a seek drops the lead.
constexpr int64_t kAheadSamples = kOutputRate / 2 * kOutputChannels;
// The output wakes the decoder only once the lead has fallen below this, so it decodes a
// quarter of a second in one go, about every other output callback, instead of waking for
// every callback.
constexpr int64_t kRefillSamples = kAheadSamples / 2;
// Holds the lead plus one chunk with room to spare: a second.
constexpr size_t kOutputCapacity = kOutputRate * kOutputChannels;

int chunk_frames(int rate) {
    return std::clamp(rate / 40, 256, 4096);
}

}  // namespace

Channel::Channel(std::unique_ptr<Decoder> decoder, bool live)
    : live_(live),
      rate_(decoder->rate()),
      channels_(decoder->channels()),
      decoder_(std::move(decoder)),
      output_(kOutputCapacity),
      history_(static_cast<size_t>(kFftSize + rate_)),
      length_(live ? -1 : decoder_->length_frames()) {
    reset_converter();
    thread_ = std::thread([this] { decode_loop(); });
}

Channel::~Channel() {
    stop();
    swr_free(&converter_);
}

void Channel::stop() {
    std::call_once(stop_once_, [this] {
        {
            std::lock_guard lock(mu_);
            quit_ = true;
            run_ = Activity::stopped;
        }
        decoder_->interrupt();
        wake_.notify_all();
        thread_.join();
    });
}

bool Channel::play() {
    std::lock_guard lock(mu_);
    if (quit_) return false;
    if (heard_end_) {
        if (live_) return false;
        // A file that played to its end starts again from the beginning.
        ++generation_;
        pending_seek_ = 0;
        output_.reset(0);
        output_read_ = queued_frames_ = 0;
        history_.reset(0);
        base_frame_ = decoded_end_ = 0;
        decoder_ended_ = heard_end_ = false;
        wake_.notify_all();
    }
    run_ = Activity::playing;
    trace_mark("play");
    return true;
}

bool Channel::pause() {
    std::lock_guard lock(mu_);
    if (run_ != Activity::playing) return false;
    run_ = Activity::paused;
    return true;
}

void Channel::set_volume(float volume) {
    std::lock_guard lock(mu_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

bool Channel::set_position(int64_t frame) {
    std::lock_guard lock(mu_);
    if (live_ || quit_ || frame < 0 || (length_ >= 0 && frame > length_)) return false;
    ++generation_;
    pending_seek_ = frame;
    output_.reset(0);
    output_read_ = queued_frames_ = 0;
    history_.reset(frame);
    base_frame_ = decoded_end_ = frame;
    decoder_ended_ = heard_end_ = false;
    wake_.notify_all();
    return true;
}

int64_t Channel::heard_frame() const {
    if (heard_end_) return decoded_end_;
    // The latest queued pull is heard as the clock advances from when it was handed over.
    int64_t read = output_read_ / kOutputChannels;
    if (queued_frames_ > 0) {
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - mixed_at_);
        auto played = static_cast<int64_t>(elapsed.count() * kOutputRate);
        read -= std::max<int64_t>(queued_frames_ - played, 0);
    }
    int64_t heard = base_frame_ + read * rate_ / kOutputRate;
    return std::min(heard, decoded_end_);
}

int64_t Channel::position() const {
    std::lock_guard lock(mu_);
    return heard_frame();
}

int64_t Channel::length() const {
    std::lock_guard lock(mu_);
    return length_;
}

Channel::Activity Channel::activity() const {
    std::lock_guard lock(mu_);
    // Only the network makes a stream wait; a file's decoder catches up at once.
    if (live_ && run_ == Activity::playing && !decoder_ended_ && output_.end() == output_read_)
        return Activity::stalled;
    return run_;
}

void Channel::heard_samples(float* out) const {
    std::lock_guard lock(mu_);
    history_.copy(heard_frame() - kFftSize, kFftSize, out);
}

void Channel::mix_into(float* out, int frames, bool queued) {
    std::lock_guard lock(mu_);
    if (run_ != Activity::playing) return;
    int64_t available = (output_.end() - output_read_) / kOutputChannels;
    int64_t n = std::min<int64_t>(frames, available);
    output_.add_to(output_read_, static_cast<size_t>(n * kOutputChannels), out, volume_);
    output_read_ += n * kOutputChannels;
    if (queued) {
        queued_frames_ = n;
        mixed_at_ = std::chrono::steady_clock::now();
    }
    if (n > 0 && !mixed_any_) {
        mixed_any_ = true;
        trace_mark(live_ ? "first samples mixed (live)" : "first samples mixed");
    }
    if (n < frames && decoder_ended_) {
        heard_end_ = true;
        run_ = Activity::stopped;
    }
    if (!decoder_ended_ && output_.end() - output_read_ < kRefillSamples) wake_.notify_all();
}

void Channel::decode_loop() {
    std::unique_lock lock(mu_);
    while (!quit_) {
        if (pending_seek_ >= 0) {
            do_seek(lock);
        } else if (decoder_ended_ || output_.end() - output_read_ >= kAheadSamples) {
            wake_.wait(lock);
        } else {
            decode_chunk(lock);
        }
    }
}

void Channel::do_seek(std::unique_lock<std::mutex>& lock) {
    int64_t target = pending_seek_;
    pending_seek_ = -1;
    uint64_t generation = generation_;
    lock.unlock();
    bool ok = decoder_->seek(target);
    reset_converter();
    lock.lock();
    if (generation == generation_ && !ok) decoder_ended_ = true;
}

void Channel::decode_chunk(std::unique_lock<std::mutex>& lock) {
    uint64_t generation = generation_;
    int want = chunk_frames(rate_);
    lock.unlock();
    decoded_.resize(static_cast<size_t>(want) * channels_);
    int got = decoder_->read(decoded_.data(), want);
    int out_frames = convert(got > 0 ? decoded_.data() : nullptr, std::max(got, 0), converted_);
    mono_.resize(static_cast<size_t>(std::max(got, 0)));
    for (int i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < channels_; ++c) sum += decoded_[static_cast<size_t>(i) * channels_ + c];
        mono_[i] = sum / channels_;
    }
    lock.lock();
    if (generation != generation_) return;  // a seek came in meanwhile
    output_.push(converted_.data(), static_cast<size_t>(out_frames) * kOutputChannels);
    if (got <= 0) {
        decoder_ended_ = true;
        if (!live_) length_ = decoded_end_;
        return;
    }
    history_.push(mono_.data(), mono_.size());
    if (decoded_end_ == 0) trace_mark("first chunk decoded");
    decoded_end_ += got;
}

int Channel::convert(const float* in, int frames, std::vector<float>& out) {
    if (passthrough()) {  // already the output's format: a copy, no converter
        out.assign(in, in + static_cast<size_t>(frames) * kOutputChannels);
        return frames;
    }
    if (!converter_) return 0;
    int cap = swr_get_out_samples(converter_, frames);
    if (cap <= 0) return 0;
    out.resize(static_cast<size_t>(cap) * kOutputChannels);
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    auto* src = reinterpret_cast<const uint8_t*>(in);
    int got = swr_convert(converter_, &dst, cap, in ? &src : nullptr, frames);
    return std::max(got, 0);
}

void Channel::reset_converter() {
    swr_free(&converter_);
    if (passthrough()) return;
    AVChannelLayout in, out;
    av_channel_layout_default(&in, channels_);
    av_channel_layout_default(&out, kOutputChannels);
    swr_alloc_set_opts2(&converter_, &out, AV_SAMPLE_FMT_FLT, kOutputRate, &in, AV_SAMPLE_FMT_FLT,
                        rate_, 0, nullptr);
    // Mono sounds whole on both sides (the default matrix would lower it by 3 dB).
    static const double kMonoToStereo[2] = {1.0, 1.0};
    if (converter_ && channels_ == 1) swr_set_matrix(converter_, kMonoToStereo, 1);
    if (converter_ && swr_init(converter_) < 0) swr_free(&converter_);
}

}  // namespace bass
