// Audio files made by the tests: WAV written here, other formats encoded by the ffmpeg
// command line, MIDI written here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testaudio {

// A temporary folder removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }

  private:
    std::filesystem::path dir_;
};

// Interleaved 16-bit samples of a sine of `amplitude` (0..1) on every channel.
std::vector<int16_t> sine(double freq, int rate, int channels, double seconds,
                          double amplitude = 0.5);
// A canonical PCM WAV file; data_size_override (when non-zero) is written as the data
// chunk's size instead of the real one.
void write_wav(const std::filesystem::path& file, int rate, int channels,
               const std::vector<int16_t>& samples, uint32_t data_size_override = 0);

bool have_ffmpeg();
// Encodes with `ffmpeg -i src <args> dst`; false when ffmpeg is missing or fails.
bool encode(const std::filesystem::path& src, const std::filesystem::path& dst,
            const std::string& args);

// A Standard MIDI File (format 0, 480 ticks per quarter, 120 bpm) of `notes` quarter notes.
std::string midi_file(int notes);

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& data);

}  // namespace testaudio
