// Which of a few known tones SDL's disk output held, in order: the sound is cut into 50 ms
// windows, each loud window is given the known tone nearest to its zero-crossing frequency,
// and neighbouring windows of one tone form a run.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

namespace e2e {

struct ToneRun {
    int tone = -1;       // index into the known tones
    double seconds = 0;  // length of the run
    bool operator==(const ToneRun&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ToneRun& r);

// Reads interleaved stereo float samples at 44100 Hz. Windows that are quiet or match no tone
// within 8 % end a run; runs shorter than `shortest` seconds (the edges of a track) are
// dropped, and runs of one tone that then stand next to each other are joined.
std::vector<ToneRun> tone_runs(const std::filesystem::path& raw, const std::vector<double>& tones,
                               double shortest = 0.3);

// The tones of `runs`, in order.
std::vector<int> tone_order(const std::vector<ToneRun>& runs);

}  // namespace e2e
