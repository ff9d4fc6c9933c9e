/*
 * Reads raw float samples from a file and judges each 2205-frame (50 ms) window of the left
 * channel by its peak level and zero-crossing frequency. The results are merged in two passes. The
 * first pass joins consecutive equal windows, quiet ones included. The second pass drops quiet,
 * unmatched and short runs, then joins neighbouring runs of the same tone. tone_order only lists
 * the tones of the result.
 */
#include "tests/e2e/support/tone_runs.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace e2e {
namespace {

constexpr int kRate = 44100;
constexpr size_t kWindow = kRate / 20;  // frames
constexpr float kLoud = 0.02f;

std::vector<float> read_samples(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Trailing bytes that do not fill a whole float are dropped, and a missing file gives no
    // samples and so no runs.
    std::vector<float> s(bytes.size() / sizeof(float));
    std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
    return s;
}

// The known tone of one window of the left channel, -1 when it is quiet or none is near.
int window_tone(const float* left, const std::vector<double>& tones) {
    float peak = 0;
    int crossings = 0;
    for (size_t i = 0; i < kWindow; ++i) {
        peak = std::max(peak, std::fabs(left[i * 2]));
        if (i && (left[(i - 1) * 2] < 0) != (left[i * 2] < 0)) ++crossings;
    }
    if (peak < kLoud) return -1;
    // Each period has two crossings, so a 440 Hz tone gives 44 crossings in 2205 frames: 44 / 2 *
    // 44100 / 2205 = 440. Each crossing is worth 10 Hz.
    double frequency = crossings / 2.0 * kRate / kWindow;
    // The first known tone within 8 % wins; for 440 Hz the window must measure between 404.8 and
    // 475.2 Hz.
    for (size_t t = 0; t < tones.size(); ++t)
        if (std::fabs(frequency - tones[t]) < tones[t] * 0.08) return static_cast<int>(t);
    return -1;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const ToneRun& r) {
    return os << "{tone " << r.tone << ", " << r.seconds << " s}";
}

std::vector<ToneRun> tone_runs(const std::filesystem::path& raw, const std::vector<double>& tones,
                               double shortest) {
    std::vector<float> s = read_samples(raw);
    std::vector<ToneRun> windows;
    // Only whole windows are read, so a tail shorter than 50 ms is ignored.
    for (size_t f = 0; (f + kWindow) * 2 <= s.size(); f += kWindow) {
        int tone = window_tone(&s[f * 2], tones);
        if (!windows.empty() && windows.back().tone == tone)
            windows.back().seconds += 1.0 / 20;
        else
            windows.push_back({tone, 1.0 / 20});
    }
    std::vector<ToneRun> runs;
    for (const ToneRun& w : windows) {
        // Dropping quiet and short runs before the merge lets two stretches of one tone that a
        // brief glitch split join again, e.g. 1 s of tone 0, 50 ms of silence and 1 s of tone 0
        // become one 2 s run.
        if (w.tone < 0 || w.seconds < shortest) continue;
        if (!runs.empty() && runs.back().tone == w.tone)
            runs.back().seconds += w.seconds;
        else
            runs.push_back(w);
    }
    return runs;
}

std::vector<int> tone_order(const std::vector<ToneRun>& runs) {
    std::vector<int> order;
    for (const ToneRun& r : runs) order.push_back(r.tone);
    return order;
}

}  // namespace e2e
