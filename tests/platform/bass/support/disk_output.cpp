#include "tests/platform/bass/support/disk_output.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/platform/bass/support/audio_files.h"

namespace testaudio {

void use_disk_output(const std::filesystem::path& file) {
    setenv("RADIOTOLK_AUDIO", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

ToneStats analyse_disk_output(const std::filesystem::path& file) {
    std::string raw = read_file(file);
    std::vector<float> s(raw.size() / sizeof(float));
    std::memcpy(s.data(), raw.data(), s.size() * sizeof(float));
    ToneStats stats;
    size_t loud = 0, crossings = 0;
    constexpr float kThreshold = 0.02f;
    // A frame counts as loud when the 64 frames around it reach the threshold: a sine
    // passes through zero but its neighbourhood does not.
    for (size_t f = 0; f + 64 < s.size() / 2; f += 64) {
        float peak = 0;
        for (size_t i = f; i < f + 64; ++i) peak = std::max(peak, std::fabs(s[i * 2]));
        stats.peak = std::max<double>(stats.peak, peak);
        if (peak < kThreshold) continue;
        loud += 64;
        for (size_t i = f + 1; i <= f + 64; ++i)
            if ((s[(i - 1) * 2] < 0) != (s[i * 2] < 0)) ++crossings;
    }
    stats.loud_seconds = loud / 44100.0;
    stats.frequency = loud ? crossings / 2.0 / stats.loud_seconds : 0;
    return stats;
}

}  // namespace testaudio
