// The audio library's costs: the FFT call the display makes every 35 ms, and decoding speed
// of files and of live MP3 streams.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/bass/bass.h"
#include "platform/bass/decoder.h"
#include "platform/bass/fft.h"

namespace {

// A 60-second 1 kHz MP3 at 128 kbit/s made once with the ffmpeg command line.
const std::string& mp3_file() {
    static const std::string path = [] {
        auto p = std::filesystem::temp_directory_path() / "radiotolk-bench-60s.mp3";
        if (!std::filesystem::exists(p))
            std::system(("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=1000:duration=60 "
                         "-ac 2 -ar 44100 -c:a libmp3lame -b:a 128k '" +
                         p.string() + "'")
                            .c_str());
        return p.string();
    }();
    return path;
}

void BM_FftMagnitudes(benchmark::State& state) {
    std::vector<float> samples(bass::kFftSize), bins(bass::kFftBins);
    for (int i = 0; i < bass::kFftSize; ++i) samples[i] = std::sin(0.3f * i);
    bass::Fft fft;
    for (auto _ : state) {
        fft.magnitudes(samples.data(), bins.data());
        benchmark::DoNotOptimize(bins.data());
    }
}
BENCHMARK(BM_FftMagnitudes);

// The whole call as the display makes it, on a playing stream.
void BM_ChannelGetDataFft(benchmark::State& state) {
    static const bool init = BASS_Init(-1, 44100, 0, nullptr, nullptr);
    (void)init;
    HSTREAM s = BASS_StreamCreateFile(FALSE, mp3_file().c_str(), 0, 0, 0);
    if (!s) {
        state.SkipWithError("no MP3 (ffmpeg missing?)");
        return;
    }
    BASS_ChannelPlay(s, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    float bins[1026];
    for (auto _ : state) benchmark::DoNotOptimize(BASS_ChannelGetData(s, bins, BASS_DATA_FFT2048));
    BASS_StreamFree(s);
}
BENCHMARK(BM_ChannelGetDataFft);

// Decoding a 60-second MP3 to float PCM; "x_realtime" is seconds of audio per second.
void BM_DecodeMp3(benchmark::State& state) {
    std::vector<float> buf(4096 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        auto dec = bass::open_ffmpeg_file(mp3_file());
        if (!dec) {
            state.SkipWithError("no MP3 (ffmpeg missing?)");
            return;
        }
        while (int n = dec->read(buf.data(), 4096)) frames += n;
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 44100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);

// A live stream's bytes from memory, in the pipe's reads of 4 KiB.
class MemorySource final : public bass::ByteSource {
  public:
    explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
    int read(uint8_t* buf, int n) override {
        size_t take = std::min(bytes_.size() - pos_, static_cast<size_t>(n));
        std::memcpy(buf, bytes_.data() + pos_, take);
        pos_ += take;
        return static_cast<int>(take);
    }
    void interrupt() override {}

  private:
    const std::string& bytes_;
    size_t pos_ = 0;
};

// The same 60 s decoded as a live MP3 stream: arg 0 by libmpg123 (what URL streams use),
// arg 1 by FFmpeg's MP3 demuxer and decoder, for comparison.
void BM_DecodeMp3Stream(benchmark::State& state) {
    std::stringstream in;
    in << std::ifstream(mp3_file(), std::ios::binary).rdbuf();
    const std::string bytes = in.str();
    std::vector<float> buf(4096 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        auto source = std::make_shared<MemorySource>(bytes);
        auto dec = state.range(0) == 0 ? bass::open_mpg123_stream(source)
                                       : bass::open_ffmpeg_stream(source, "mp3");
        if (!dec) {
            state.SkipWithError("no MP3 (ffmpeg missing?)");
            return;
        }
        while (int n = dec->read(buf.data(), 4096)) frames += n;
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 44100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMp3Stream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
