// The decoder of live MP3 streams on bytes from memory: joining mid-way, junk between frames,
// corrupt data, and a stream that changes its rate and channel count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/bass/decoder.h"
#include "tests/platform/bass/support/audio_files.h"

namespace {

constexpr int kMp3Frame = 1152;  // samples per channel in an MPEG-1 layer 3 frame

// Bytes from memory in reads of at most `chunk` bytes, as a live stream's decoder gets them.
class MemorySource final : public bass::ByteSource {
  public:
    explicit MemorySource(std::string bytes, size_t chunk = 4096)
        : bytes_(std::move(bytes)), chunk_(chunk) {}
    int read(uint8_t* buf, int n) override {
        size_t take = std::min({bytes_.size() - pos_, static_cast<size_t>(n), chunk_});
        std::memcpy(buf, bytes_.data() + pos_, take);
        pos_ += take;
        return static_cast<int>(take);
    }
    void interrupt() override {}

  private:
    std::string bytes_;
    size_t chunk_;
    size_t pos_ = 0;
};

struct Decoded {
    bool opened = false;
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    bool first_is_sound = false;

    int64_t frames() const {
        return channels ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
    double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0; }
    // The frequency of channel 0 between two times, from its zero crossings.
    double frequency(double from, double to) const {
        auto a = static_cast<int64_t>(from * rate), b = static_cast<int64_t>(to * rate);
        b = std::min(b, frames());
        int crossings = 0;
        for (int64_t i = a + 1; i < b; ++i)
            crossings += (samples[(i - 1) * channels] < 0) != (samples[i * channels] < 0);
        return b > a ? crossings / 2.0 / (static_cast<double>(b - a) / rate) : 0;
    }
};

// Everything the decoder makes of `bytes`, read as a live stream.
Decoded decode_all(std::string bytes, size_t chunk = 4096) {
    Decoded d;
    auto dec = bass::open_mpg123_stream(std::make_shared<MemorySource>(std::move(bytes), chunk));
    if (!dec) return d;
    d.opened = true;
    d.rate = dec->rate();
    d.channels = dec->channels();
    EXPECT_EQ(dec->length_frames(), -1);
    EXPECT_FALSE(dec->seek(0));
    std::vector<float> buf(static_cast<size_t>(4096) * d.channels);
    for (int n; (n = dec->read(buf.data(), 4096)) > 0;) {
        if (d.samples.empty())
            d.first_is_sound =
                std::any_of(buf.begin(), buf.begin() + d.channels, [](float v) { return v != 0; });
        d.samples.insert(d.samples.end(), buf.begin(), buf.begin() + n * d.channels);
    }
    return d;
}

class LiveMp3 : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new testaudio::TempDir;
        const std::string lame = "-c:a libmp3lame -write_xing 0 -id3v2_version 0 ";
        ok_ = make("tone", 44100, 2, 2.0, 0.5, lame + "-b:a 128k") &&
              make("silence", 44100, 2, 2.0, 0.0, lame + "-b:a 128k") &&
              // With their Xing frames, as files joined into one stream carry them.
              make("stereo44", 44100, 2, 1.0, 0.5, "-c:a libmp3lame -id3v2_version 0") &&
              make("mono22", 22050, 1, 1.0, 0.5, "-c:a libmp3lame -id3v2_version 0");
    }
    static void TearDownTestSuite() { delete dir_; }
    void SetUp() override {
        if (!ok_) GTEST_SKIP() << "ffmpeg with an MP3 encoder is not installed";
    }

    static bool make(const std::string& name, int rate, int channels, double seconds,
                     double amplitude, const std::string& args) {
        auto wav = dir_->path(name + ".wav"), mp3 = dir_->path(name + ".mp3");
        testaudio::write_wav(wav, rate, channels,
                             testaudio::sine(1000, rate, channels, seconds, amplitude));
        return testaudio::encode(wav, mp3, args);
    }
    static std::string mp3(const std::string& name) {
        return testaudio::read_file(dir_->path(name + ".mp3"));
    }
    // Where the first frame header at or after the middle of `bytes` starts.
    static size_t header_after_middle(const std::string& bytes) {
        size_t at = bytes.find("\xFF\xFB", bytes.size() / 2);
        EXPECT_NE(at, std::string::npos);
        return at;
    }

    static inline testaudio::TempDir* dir_ = nullptr;
    static inline bool ok_ = false;
};

// A listener who joins mid-way hears the station at once: the decoder finds the frames
// wherever the bytes start, and the frames that decode to zeros for want of the data before
// them are skipped, but a station sending digital silence still plays (nearly) all of it.
TEST_F(LiveMp3, JoiningMidStreamStartsWithSoundAndKeepsRealSilence) {
    struct Case {
        const char* file;
        size_t past_header;  // where the join falls after a frame header
        size_t chunk;        // bytes per read
    } cases[] = {
        {"tone", 0, 4096},  {"silence", 0, 4096}, {"tone", 1, 4096},  // inside the header itself
        {"tone", 211, 1},  // mid-frame, the bytes trickling in one at a time
        {"tone", 211, 333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " +" + std::to_string(c.past_header) + " in reads of " +
                     std::to_string(c.chunk));
        std::string bytes = mp3(c.file);
        std::string rest = bytes.substr(header_after_middle(bytes) + c.past_header);
        Decoded d = decode_all(rest, c.chunk);
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.channels, 2);
        int64_t frames_sent = static_cast<int64_t>(rest.size() / 418 * kMp3Frame);  // 128 kbit/s
        EXPECT_EQ(d.first_is_sound, std::string(c.file) == "tone");
        EXPECT_GT(d.frames(), frames_sent - 4096 - 2 * kMp3Frame);
        EXPECT_LT(d.frames(), frames_sent + kMp3Frame);
    }
}

// Junk between two frames (a server's glitch, a tag a relay passes on) costs at most the
// frames around it; what follows plays on.
TEST_F(LiveMp3, JunkBetweenFramesIsSkipped) {
    std::mt19937 rng(11);
    auto random_bytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& ch : s) ch = static_cast<char>(rng());
        return s;
    };
    std::string false_headers;  // frame headers whose frames never come
    for (int i = 0; i < 8; ++i) false_headers += "\xFF\xFB\x90\x64" + random_bytes(100);
    std::string id3_tag =
        std::string("ID3\x04\x00\x00\x00\x00\x02\x00", 10) + std::string(256, 'T');
    struct Case {
        const char* name;
        std::string junk;
    } cases[] = {
        {"random bytes, more than a resync usually allows", random_bytes(5000)},
        {"zeros", std::string(3000, '\0')},
        {"an HTML error page", "<html><body>" + std::string(2000, 'x') + "</body></html>"},
        {"false frame headers", false_headers},
        {"an ID3v2 tag", id3_tag},
    };
    std::string clean = mp3("tone");
    size_t cut = header_after_middle(clean);
    Decoded reference = decode_all(clean);
    ASSERT_TRUE(reference.opened);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode_all(clean.substr(0, cut) + c.junk + clean.substr(cut));
        ASSERT_TRUE(d.opened);
        EXPECT_GT(d.frames(), reference.frames() - 3 * kMp3Frame);
        EXPECT_LT(d.frames(), reference.frames() + 3 * kMp3Frame);
        EXPECT_NEAR(d.frequency(d.seconds() - 0.5, d.seconds() - 0.1), 1000, 20);
    }
}

// Whatever the bytes, the decoder ends when they do: it refuses what holds no frame of sound,
// decodes no more frames than it was given, and plays a damaged stream past the damage.
TEST_F(LiveMp3, CorruptDataEndsCleanly) {
    std::mt19937 rng(5);
    std::string random(64 * 1024, '\0');
    for (char& ch : random) ch = static_cast<char>(rng());
    std::string tone = mp3("tone");
    std::string damaged = tone;
    for (size_t i = damaged.size() / 4; i < damaged.size() / 2; i += 7)
        damaged[i] = static_cast<char>(rng());
    std::string headers_only;
    for (int i = 0; i < 2000; ++i) headers_only += "\xFF\xFB\x90\x64";
    const int kFrames = 100;
    std::string random_bodies;  // well-formed 417-byte frames of noise
    for (int i = 0; i < kFrames; ++i)
        random_bodies += "\xFF\xFB\x90\x64" + random.substr(i * 413, 413);
    struct Case {
        const char* name;
        std::string bytes;
        double min_seconds, max_seconds;  // both 0: refused
    } cases[] = {
        {"nothing", "", 0, 0},
        {"half a frame", tone.substr(0, 200), 0, 0},
        {"frame headers only", headers_only, 0, 0},
        {"random bytes", random, 0, 0},
        {"random frame bodies", random_bodies, 0.5, kFrames * kMp3Frame / 44100.0},
        {"damaged in the middle", damaged, 1.5, 2.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode_all(c.bytes);
        ASSERT_EQ(d.opened, c.max_seconds > 0);
        EXPECT_GE(d.seconds(), c.min_seconds);
        EXPECT_LE(d.seconds(), c.max_seconds);
    }
}

// A stream that switches rate and channel count (joined files, a station changing its
// encoder) keeps the format it started with; the rest is converted, at the same pitch.
TEST_F(LiveMp3, KeepsItsFirstFormatWhenTheStreamChangesIt) {
    struct Case {
        const char* first;
        const char* second;
        int rate;
        int channels;
    } cases[] = {
        {"stereo44", "mono22", 44100, 2},
        {"mono22", "stereo44", 22050, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        Decoded d = decode_all(mp3(c.first) + mp3(c.second));
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_NEAR(d.seconds(), 2.0, 0.15);
        EXPECT_NEAR(d.frequency(0.2, 0.8), 1000, 20);
        EXPECT_NEAR(d.frequency(d.seconds() - 0.8, d.seconds() - 0.2), 1000, 20);
    }
}

}  // namespace
