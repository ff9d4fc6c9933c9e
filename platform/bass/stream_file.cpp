// Streams from local files: MIDI goes to FluidSynth, everything else to FFmpeg.
#include <fstream>

#include "platform/bass/stream.h"

namespace bass {
namespace {

constexpr std::streamoff kId3Size = 128;

std::string read_head(std::ifstream& in, size_t n) {
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

// The ID3v1 record ("TAG" + title, artist, album, year, comment, genre) closing the file.
std::string read_id3v1(std::ifstream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    if (in.tellg() < kId3Size) return "";
    in.seekg(-kId3Size, std::ios::end);
    std::string tag = read_head(in, kId3Size);
    return tag.size() == kId3Size && tag.compare(0, 3, "TAG") == 0 ? tag : "";
}

}  // namespace

std::shared_ptr<Stream> open_file_stream(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::string head = read_head(in, 4);
    if (head.size() < 4) return nullptr;
    std::string id3 = read_id3v1(in);
    in.close();
    auto decoder = head == "MThd" ? open_midi_file(path) : open_ffmpeg_file(path);
    if (!decoder) return nullptr;
    auto stream = std::make_shared<Stream>();
    stream->channel = std::make_shared<Channel>(std::move(decoder), false);
    stream->id3 = std::move(id3);
    return stream;
}

}  // namespace bass
