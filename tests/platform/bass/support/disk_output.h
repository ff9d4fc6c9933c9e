// SDL's disk output for tests: where it writes, and what a tone in it looks like.
#pragma once

#include <filesystem>
#include <string>

namespace testaudio {

// Makes the audio library open SDL's disk driver writing to `file` (call before BASS_Init).
void use_disk_output(const std::filesystem::path& file);

struct ToneStats {
    double loud_seconds = 0;  // stereo float frames louder than a threshold, in seconds
    double frequency = 0;     // from the zero crossings of the left channel while loud
    double peak = 0;
};
// Reads interleaved stereo float samples at 44100 Hz (what the library asks SDL for).
ToneStats analyse_disk_output(const std::filesystem::path& file);

}  // namespace testaudio
