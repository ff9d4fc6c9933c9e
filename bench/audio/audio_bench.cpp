// The audio library's costs: the FFT call the display makes every 35 ms, and decoding speed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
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

}  // namespace
