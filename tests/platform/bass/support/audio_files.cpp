/*
 * Builds audio inputs for tests. Sine samples become a 16-bit PCM WAV file written to disk, other
 * formats come from running the ffmpeg command on such a file, and MIDI files are assembled in
 * memory as byte strings. The little-endian helpers put16 and put32 lay out the WAV header fields,
 * and put32be writes the big-endian MIDI chunk lengths. TempDir gives each test a unique folder
 * under the system temp directory, and the whole folder is deleted when the object is destroyed.
 */
#include "tests/platform/bass/support/audio_files.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

namespace testaudio {
namespace {

// Writes the low byte first, so 0x1234 becomes the bytes 0x34 then 0x12.
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
void put32be(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

}  // namespace

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "rtaudio-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in templ's own buffer and creates the folder, so templ
    // must be writable and live until this call returns.
    dir_ = mkdtemp(templ.data());
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload is used so the destructor never throws, even if the folder is
    // already gone.
    std::filesystem::remove_all(dir_, ec);
}

std::vector<int16_t> sine(double freq, int rate, int channels, double seconds, double amplitude) {
    // The frame count is truncated, so 0.5 s at 44100 Hz gives 22050 frames, and 44100 samples in
    // stereo.
    size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2 * std::numbers::pi * freq * i / rate);
        // Every channel of a frame gets the same value; with amplitude 0.5 the peaks are about
        // ±16383.
        for (int c = 0; c < channels; ++c) out[i * channels + c] = static_cast<int16_t>(v * 32767);
    }
    return out;
}

void write_wav(const std::filesystem::path& file, int rate, int channels,
               const std::vector<int16_t>& samples, uint32_t data_size_override) {
    // Two bytes per sample. The RIFF size is 36 + data because 36 bytes follow the size field
    // before the samples start: "WAVE", the 24-byte fmt chunk and the 8-byte data chunk header.
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::string s = "RIFF";
    put32(s, 36 + data);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, channels);
    put32(s, rate);
    // Byte rate: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
    put32(s, rate * channels * 2);
    put16(s, channels * 2);
    put16(s, 16);
    s += "data";
    // A non-zero override makes the declared data size disagree with the samples that follow.
    put32(s, data_size_override ? data_size_override : data);
    for (int16_t v : samples) put16(s, static_cast<uint16_t>(v));
    write_file(file, s);
}

bool have_ffmpeg() {
    return std::system("ffmpeg -version > /dev/null 2>&1") == 0;
}

bool encode(const std::filesystem::path& src, const std::filesystem::path& dst,
            const std::string& args) {
    // Both paths are wrapped in single quotes for the shell; args is pasted in unquoted so that it
    // can carry several options.
    std::string cmd = "ffmpeg -loglevel error -y -i '" + src.string() + "' " + args + " '" +
                      dst.string() + "' < /dev/null > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string midi_file(int notes) {
    std::string track;
    for (int i = 0; i < notes; ++i) {
        // The pitch is 60 + i % 12, so the 13th note repeats the first note's pitch.
        track += std::string("\x00\x90", 2) + static_cast<char>(60 + i % 12) + '\x64';
        track += std::string("\x83\x60\x80", 3) + static_cast<char>(60 + i % 12) + '\x00';
    }
    track += std::string("\x00\xFF\x2F\x00", 4);
    std::string s = "MThd";
    put32be(s, 6);
    s += std::string("\x00\x00\x00\x01\x01\xE0", 6);
    s += "MTrk";
    put32be(s, static_cast<uint32_t>(track.size()));
    return s + track;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::filesystem::path& file, const std::string& data) {
    std::ofstream(file, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace testaudio
