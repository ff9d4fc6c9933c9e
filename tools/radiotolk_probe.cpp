// radiotolk-probe <file-or-url> [seconds]: plays a file or a stream through the audio
// library and prints, twice a second, position, length, state, stream title and a spectrum.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/bass/bass.h"

namespace {

bool is_url(const char* s) {
    return std::strstr(s, "://") != nullptr;
}

// The text between StreamTitle=' and the next "';", or "".
std::string stream_title(const char* meta) {
    if (!meta) return "";
    const char* start = std::strstr(meta, "StreamTitle='");
    if (!start) return "";
    start += 13;
    const char* end = std::strstr(start, "';");
    return end ? std::string(start, end) : std::string(start);
}

// 16 columns of the spectrum on a log scale, ' ' (quiet) to '#' (loud).
std::string spectrum_bar(const float* bins) {
    static const char kShades[] = " .:-=+*#";
    std::string bar;
    for (int col = 0; col < 16; ++col) {
        int lo = 1 << (col * 10 / 16), hi = std::max(lo + 1, 1 << ((col + 1) * 10 / 16));
        float peak = 0;
        for (int k = lo; k < hi && k < 1024; ++k) peak = std::max(peak, bins[k]);
        double db = 20 * std::log10(peak + 1e-9);
        int level = std::clamp(static_cast<int>((db + 70) / 10), 0, 7);
        bar += kShades[level];
    }
    return bar;
}

void report(HSTREAM s) {
    QWORD pos = BASS_ChannelGetPosition(s, BASS_POS_BYTE);
    QWORD len = BASS_ChannelGetLength(s, BASS_POS_BYTE);
    float bins[1026] = {};
    BASS_ChannelGetData(s, bins, BASS_DATA_FFT2048);
    double len_s = len == ~QWORD{0} ? -1 : BASS_ChannelBytes2Seconds(s, len);
    std::printf("pos=%.2f len=%.2f active=%u title=\"%s\" spectrum=[%s]\n",
                BASS_ChannelBytes2Seconds(s, pos), len_s, BASS_ChannelIsActive(s),
                stream_title(BASS_ChannelGetTags(s, BASS_TAG_META)).c_str(),
                spectrum_bar(bins).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: radiotolk-probe <file-or-url> [seconds]\n");
        return 2;
    }
    double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    BASS_Init(-1, 44100, 0, nullptr, nullptr);
    // Wall-clock time of the call, so a script watching the output can time the first sound.
    double call_at =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto start = std::chrono::steady_clock::now();
    HSTREAM s = is_url(argv[1]) ? BASS_StreamCreateURL(argv[1], 0, 0, nullptr, nullptr)
                                : BASS_StreamCreateFile(FALSE, argv[1], 0, 0, 0);
    if (!s) {
        std::fprintf(stderr, "radiotolk-probe: cannot open %s\n", argv[1]);
        return 1;
    }
    double opened = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("opened in %.3f s (called at %.6f)\n", opened, call_at);
    BASS_ChannelPlay(s, FALSE);
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        report(s);
        if (BASS_ChannelIsActive(s) == BASS_ACTIVE_STOPPED) break;
    }
    BASS_StreamFree(s);
    return 0;
}
