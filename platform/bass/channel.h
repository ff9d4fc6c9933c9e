// One stream: a decoder running ahead on the stream's own thread, the sound it has made
// waiting for the output, and the state the API reports. Every method is safe from any
// thread; after stop() the channel stays harmless to call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/bass/decoder.h"
#include "platform/bass/sample_ring.h"

struct SwrContext;

namespace bass {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

class Channel {
  public:
    enum class Activity { stopped = 0, playing = 1, stalled = 2, paused = 3 };

    Channel(std::unique_ptr<Decoder> decoder, bool live);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Ends the decoding thread; play() fails from then on.
    void stop();

    bool play();
    bool pause();
    void set_volume(float volume);
    bool set_position(int64_t frame);
    int64_t position() const;  // frames being heard
    int64_t length() const;    // frames, -1 when unknown
    Activity activity() const;
    // The latest kFftSize mono samples being heard, oldest first.
    void heard_samples(float* out) const;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    bool live() const { return live_; }

    // Output thread: adds this channel's next frames (stereo, 44100 Hz) into out. queued: out
    // starts playing now and is heard over the next frames/44100 s, not at once.
    void mix_into(float* out, int frames, bool queued);

  private:
    void decode_loop();
    void do_seek(std::unique_lock<std::mutex>& lock);
    void decode_chunk(std::unique_lock<std::mutex>& lock);
    int convert(const float* in, int frames, std::vector<float>& out);
    void reset_converter();
    bool passthrough() const { return rate_ == kOutputRate && channels_ == kOutputChannels; }
    int64_t heard_frame() const;

    const bool live_;
    const int rate_;
    const int channels_;
    std::unique_ptr<Decoder> decoder_;  // used by the decoding thread only
    SwrContext* converter_ = nullptr;   // likewise

    mutable std::mutex mu_;
    std::condition_variable wake_;
    SampleRing output_;   // stereo 44100 Hz, read from output_read_
    SampleRing history_;  // mono at the stream's rate, indexed by stream frame
    int64_t output_read_ = 0;
    // The frames of the latest queued pull still to be heard at mixed_at_ (0 when nothing waits).
    int64_t queued_frames_ = 0;
    std::chrono::steady_clock::time_point mixed_at_;
    int64_t base_frame_ = 0;   // stream frame where output position 0 lies (after a seek)
    int64_t decoded_end_ = 0;  // stream frame after the last decoded one
    int64_t length_;
    int64_t pending_seek_ = -1;
    uint64_t generation_ = 0;  // bumped by every seek: chunks decoded before it are dropped
    Activity run_ = Activity::stopped;
    bool decoder_ended_ = false;
    bool heard_end_ = false;
    bool quit_ = false;
    bool mixed_any_ = false;  // for the trace of the first sound
    float volume_ = 1.0f;
    std::once_flag stop_once_;
    std::vector<float> decoded_, converted_, mono_;  // decoding thread's scratch
    std::thread thread_;
};

}  // namespace bass
