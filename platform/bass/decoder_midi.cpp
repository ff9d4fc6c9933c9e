// MIDI files synthesised by FluidSynth with a General MIDI soundfont, rendered on demand
// at 44100 Hz stereo. The library is loaded with the first MIDI file (fluidsynth_lazy.h).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/bass/decoder.h"
#include "platform/bass/fluidsynth_lazy.h"
#include "platform/bass/midi_file.h"

namespace bass {
namespace {

constexpr int kRate = 44100;
// 16 MiB (16 << 20 = 16777216 bytes) is the largest MIDI file accepted.
constexpr size_t kMaxMidiBytes = 16u << 20;
constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* kSoundfontDirs[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts"};

// RADIOTOLK_SOUNDFONT names the soundfont outright (a missing file means none); otherwise the
// General MIDI default, else any .sf2 in the usual folders.
std::string find_soundfont() {
    // When the variable is set it alone decides. A name that is not a regular file yields the
    // empty string, with no fallback to the defaults.
    if (const char* forced = std::getenv("RADIOTOLK_SOUNDFONT"))
        return std::filesystem::is_regular_file(forced) ? forced : "";
    std::error_code ec;
    if (std::filesystem::is_regular_file(kDefaultSoundfont, ec)) return kDefaultSoundfont;
    for (const char* dir : kSoundfontDirs) {
        // With the error_code overload, a missing folder yields an empty range rather than
        // throwing. The first .sf2 in directory order wins.
        for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() == ".sf2") return entry.path().string();
        }
    }
    return "";
}

std::string read_small_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::string data;
    // Reading one byte past the limit shows whether the file is larger: a gcount of kMaxMidiBytes
    // + 1 gives the empty string. A file that will not open gives the empty string too.
    data.resize(kMaxMidiBytes + 1);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<size_t>(in.gcount()));
    return data.size() > kMaxMidiBytes ? "" : data;
}

class MidiDecoder final : public Decoder {
  public:
    MidiDecoder(const FluidsynthApi& fs, MidiTiming timing) : fs_(fs), timing_(timing) {}
    ~MidiDecoder() override {
        if (player_) fs_.delete_player(player_);
        if (synth_) fs_.delete_synth(synth_);
        if (settings_) fs_.delete_settings(settings_);
    }

    bool open(std::string data, const std::string& soundfont) {
        data_ = std::move(data);
        settings_ = fs_.new_settings();
        if (!settings_) return false;
        fs_.settings_setnum(settings_, "synth.sample-rate", kRate);
        fs_.settings_setint(settings_, "synth.dynamic-sample-loading", 1);
        // Sample timing ties the player's clock to the frames rendered, so the song keeps its
        // tempo however fast read() is called.
        fs_.settings_setstr(settings_, "player.timing-source", "sample");
        synth_ = fs_.new_synth(settings_);
        if (!synth_ || fs_.synth_sfload(synth_, soundfont.c_str(), 1) == FLUID_FAILED) return false;
        rate_ = kRate;
        channels_ = 2;
        // The length comes from the parsed timing, not the player: 2.5 s gives 110250 frames.
        length_ = static_cast<int64_t>(timing_.length_seconds() * kRate);
        return restart_player(0);
    }

    int read(float* out, int max_frames) override {
        // Reading stops once the player is no longer playing or pos_ reaches length_: with 1000
        // frames left, a request for 4096 renders 1000.
        if (fs_.player_get_status(player_) != FLUID_PLAYER_PLAYING) return 0;
        int n = static_cast<int>(std::min<int64_t>(max_frames, length_ - pos_));
        if (n <= 0) return 0;
        // Left samples go to out at offset 0 and right samples at offset 1, each stepping by 2,
        // which interleaves the stereo frames.
        fs_.synth_write_float(synth_, n, out, 0, 2, out, 1, 2);
        pos_ += n;
        return n;
    }

    bool seek(int64_t frame) override {
        // The frame becomes seconds and then a tick through timing_: frame 88200 is 2.0 s.
        if (!restart_player(timing_.tick_at(static_cast<double>(frame) / kRate))) return false;
        pos_ = frame;
        return true;
    }

  private:
    // A fresh player at a tick: seeking a player that has finished is not possible.
    bool restart_player(int64_t tick) {
        if (player_) {
            fs_.player_stop(player_);
            fs_.delete_player(player_);
        }
        // Channel -1 silences every channel, so notes sounding at the old position do not carry
        // over.
        fs_.synth_all_sounds_off(synth_, -1);
        player_ = fs_.new_player(synth_);
        if (!player_ || fs_.player_add_mem(player_, data_.data(), data_.size()) != FLUID_OK ||
            fs_.player_play(player_) != FLUID_OK)
            return false;
        // A fresh player starts at tick 0, so only other ticks need a seek.
        return tick == 0 || fs_.player_seek(player_, static_cast<int>(tick)) == FLUID_OK;
    }

    const FluidsynthApi& fs_;
    MidiTiming timing_;
    std::string data_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    int64_t pos_ = 0;
};

}  // namespace

// Any failure gives null: a file that cannot be read or parsed, no soundfont, or no FluidSynth.
std::unique_ptr<Decoder> open_midi_file(const std::string& path) {
    std::string data = read_small_file(path);
    auto timing = MidiTiming::parse(data);
    if (!timing) return nullptr;
    std::string soundfont = find_soundfont();
    if (soundfont.empty()) return nullptr;
    const FluidsynthApi* fs = fluidsynth_api();
    if (!fs) return nullptr;
    auto dec = std::make_unique<MidiDecoder>(*fs, *timing);
    if (!dec->open(std::move(data), soundfont)) return nullptr;
    return dec;
}

}  // namespace bass
