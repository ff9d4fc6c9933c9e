// File streams through the API with the null output: formats, lengths and positions,
// seeking, states, the FFT, tags, bad files and bad handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "platform/bass/bass.h"
#include "platform/bass/decoder.h"
#include "tests/platform/bass/support/audio_files.h"
#include "tests/platform/bass/support/waiting.h"

namespace {

using testaudio::wait_until;
// The all-ones value that the position and length calls return on failure; the tests compare
// against it rather than against 0, which is a valid position.
constexpr QWORD kBad = ~QWORD{0};

// Fixture files are written once per suite into a shared temporary directory. Each test then works
// on its own streams: those made through open() are freed in TearDown.
class FileStreams : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new testaudio::TempDir;
        // One second of stereo 16-bit audio at 44100 Hz, so 44100 × 2 × 2 = 176400 bytes. That
        // figure is the end position used in the seek tests.
        testaudio::write_wav(path("tone.wav"), 44100, 2,
                             testaudio::sine(1000, 44100, 2, 1.0, 0.99));
        testaudio::write_wav(path("short.wav"), 44100, 2, testaudio::sine(440, 44100, 2, 0.3));
        testaudio::write_wav(path("mono22.wav"), 22050, 1, testaudio::sine(500, 22050, 1, 0.5));
        testaudio::write_file(path("notes.mid"), testaudio::midi_file(4));
        have_ffmpeg_ = testaudio::have_ffmpeg();
    }
    static void TearDownTestSuite() { delete dir_; }
    // The result is ignored: BeforeInit shows that a second BASS_Init returns FALSE, and the
    // initialisation made by the first call stays in effect for later tests.
    void SetUp() override { BASS_Init(-1, 44100, 0, nullptr, nullptr); }
    void TearDown() override {
        // Only nonzero handles were recorded. A handle that a test already freed fails again here
        // harmlessly, as BadHandlesFailHarmlessly checks.
        for (HSTREAM s : streams_) BASS_StreamFree(s);
    }

    static std::string path(const std::string& name) { return dir_->path(name).string(); }
    // An encoded copy of tone.wav; "" when ffmpeg is not there.
    static std::string encoded(const std::string& name, const std::string& args) {
        // An existing encoded file is reused, so each name is encoded once per suite. A later call
        // with other arguments gets the first encoding.
        if (!have_ffmpeg_) return "";
        if (!std::filesystem::exists(dir_->path(name)) &&
            !testaudio::encode(dir_->path("tone.wav"), dir_->path(name), args))
            return "";
        return path(name);
    }
    HSTREAM open(const std::string& file) {
        HSTREAM s = BASS_StreamCreateFile(FALSE, file.c_str(), 0, 0, 0);
        // Failed opens are not recorded, so TearDown never frees 0.
        if (s) streams_.push_back(s);
        return s;
    }

    static inline testaudio::TempDir* dir_ = nullptr;
    static inline bool have_ffmpeg_ = false;
    std::vector<HSTREAM> streams_;
};

// This holds only while nothing earlier in the process has called BASS_Init. The test is
// registered before any FileStreams test, which initialises in SetUp.
TEST(BeforeInit, StreamsNeedInitAndInitWorksOnce) {
    testaudio::TempDir dir;
    testaudio::write_wav(dir.path("a.wav"), 44100, 1, testaudio::sine(440, 44100, 1, 0.1));
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, dir.path("a.wav").c_str(), 0, 0, 0), 0u);
    EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
}

// Uncompressed and lossless sources must match the byte count exactly (tolerance 0). The lossy
// ones may differ by up to 50 ms. Opus is resampled to 48000 Hz, so its expected rate is 48000.
TEST_F(FileStreams, LengthsPerFormat) {
    struct Case {
        std::string file;
        int rate, channels;
        double seconds, tolerance;
    } cases[] = {
        {path("tone.wav"), 44100, 2, 1.0, 0.0},
        {path("mono22.wav"), 22050, 1, 0.5, 0.0},
        {path("notes.mid"), 44100, 2, 2.0, 0.001},
        {encoded("tone.flac", "-c:a flac"), 44100, 2, 1.0, 0.0},
        {encoded("tone.aiff", ""), 44100, 2, 1.0, 0.0},
        {encoded("tone.mp3", "-c:a libmp3lame -b:a 128k"), 44100, 2, 1.0, 0.05},
        {encoded("tone.ogg", "-c:a libvorbis"), 44100, 2, 1.0, 0.05},
        {encoded("tone.opus", "-c:a libopus -ar 48000"), 48000, 2, 1.0, 0.05},
        {encoded("tone.m4a", "-c:a aac"), 44100, 2, 1.0, 0.05},
    };
    for (const Case& c : cases) {
        // Entries from encoded() may be empty; they are skipped rather than failed.
        if (c.file.empty()) continue;  // ffmpeg missing or without that encoder
        SCOPED_TRACE(c.file);
        HSTREAM s = open(c.file);
        ASSERT_NE(s, 0u);
        QWORD len = BASS_ChannelGetLength(s, BASS_POS_BYTE);
        ASSERT_NE(len, kBad);
        // A length must hold whole frames of 16-bit samples: 4 bytes for stereo, 2 for mono.
        EXPECT_EQ(len % (c.channels * 2), 0u);
        // For example, mono22.wav gives 22050 bytes / (22050 × 1 × 2) = 0.5 s. The added 1e-9
        // keeps a zero tolerance from failing on floating-point rounding.
        EXPECT_NEAR(static_cast<double>(len) / (c.rate * c.channels * 2), c.seconds,
                    c.tolerance + 1e-9);
        EXPECT_NEAR(BASS_ChannelBytes2Seconds(s, len), c.seconds, c.tolerance + 1e-9);
        EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), 0u);
        // A file stream has no META tags; the Icecast tests read those from a server.
        EXPECT_EQ(BASS_ChannelGetTags(s, BASS_TAG_META), nullptr);
    }
}

TEST_F(FileStreams, SetPositionRoundsDownToWholeFrames) {
    struct Case {
        const char* file;
        QWORD request, expected;
    } cases[] = {
        {"tone.wav", 10003, 10000}, {"tone.wav", 4, 4},           {"mono22.wav", 10003, 10002},
        {"mono22.wav", 1, 0},       {"tone.wav", 176400, 176400},
    };
    for (const Case& c : cases) {
        HSTREAM s = open(path(c.file));
        ASSERT_NE(s, 0u);
        EXPECT_TRUE(BASS_ChannelSetPosition(s, c.request, BASS_POS_BYTE))
            << c.file << " " << c.request;
        EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), c.expected)
            << c.file << " " << c.request;
    }
    HSTREAM s = open(path("tone.wav"));
    // One frame past the end is refused rather than clamped.
    EXPECT_FALSE(BASS_ChannelSetPosition(s, 176400 + 4, BASS_POS_BYTE));  // past the end
}

// The decoder is driven directly, bypassing the API. Its float output is compared with the source
// samples, which are 16-bit values scaled by 1/32768.
TEST_F(FileStreams, SeekingLandsOnTheExactSample) {
    auto pcm = testaudio::sine(1000, 44100, 2, 1.0, 0.99);
    for (std::string file : {path("tone.wav"), encoded("tone.flac", "-c:a flac")}) {
        if (file.empty()) continue;
        auto dec = bass::open_ffmpeg_file(file);
        ASSERT_TRUE(dec) << file;
        // Targets count frames and jump both forward and back: 12345 is followed by 7. The stereo
        // samples are interleaved, so frame t starts at index 2t.
        for (int64_t target : {12345, 7, 40000, 100}) {
            ASSERT_TRUE(dec->seek(target));
            float got[64 * 2];
            ASSERT_EQ(dec->read(got, 64), 64);
            for (int i = 0; i < 64 * 2; ++i)
                ASSERT_NEAR(got[i], pcm[static_cast<size_t>(target) * 2 + i] / 32768.0, 1e-4)
                    << file << " target " << target << " sample " << i;
        }
    }
}

TEST_F(FileStreams, ActivityThroughPlayPauseAndEnd) {
    HSTREAM s = open(path("short.wav"));
    ASSERT_NE(s, 0u);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(BASS_ChannelPause(s));
    EXPECT_TRUE(BASS_ChannelPlay(s, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(BASS_ChannelPause(s));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PAUSED);
    EXPECT_FALSE(BASS_ChannelPause(s));
    QWORD paused_at = BASS_ChannelGetPosition(s, BASS_POS_BYTE);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // While paused, the position does not move over 50 ms.
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), paused_at);
    EXPECT_TRUE(BASS_ChannelPlay(s, FALSE));
    ASSERT_TRUE(wait_until([&] { return BASS_ChannelIsActive(s) == BASS_ACTIVE_STOPPED; }));
    // A stream that played to its end reports a position equal to its length.
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), BASS_ChannelGetLength(s, BASS_POS_BYTE));
    // Played to its end, a file starts over.
    EXPECT_TRUE(BASS_ChannelPlay(s, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
    EXPECT_LT(BASS_ChannelGetPosition(s, BASS_POS_BYTE), BASS_ChannelGetLength(s, BASS_POS_BYTE));
}

TEST_F(FileStreams, PositionIsWhatIsHeard) {
    HSTREAM s = open(path("tone.wav"));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double heard = BASS_ChannelBytes2Seconds(s, BASS_ChannelGetPosition(s, BASS_POS_BYTE));
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The decoder runs ahead; the position does not.
    EXPECT_GT(heard, 0.05);
    // The position follows what has been output. It may not exceed the wall time since play, plus
    // a 20 ms margin.
    EXPECT_LE(heard, elapsed + 0.02);
}

TEST_F(FileStreams, FftOfAOneKilohertzTonePeaksAtItsBin) {
    HSTREAM s = open(path("tone.wav"));
    // Even at volume 0.1 the peak must stay between 0.35 and 0.55, which shows that the FFT is
    // taken before volume is applied.
    BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.1f);  // volume does not reach the FFT
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    // This waits for more than 16384 bytes, 4096 stereo frames, so a 2048-point window can be
    // filled from played audio.
    ASSERT_TRUE(wait_until([&] { return BASS_ChannelGetPosition(s, BASS_POS_BYTE) > 4 * 4096; }));
    // Two extra slots beyond the 1024 bins let the test check that nothing is written past them.
    std::vector<float> bins(1026, 0.0f);
    EXPECT_EQ(BASS_ChannelGetData(s, bins.data(), BASS_DATA_FFT2048), 2048u * 4);
    auto peak = std::max_element(bins.begin(), bins.begin() + 1024) - bins.begin();
    // 1000 × 2048 / 44100 ≈ 46.44, so bin 46.
    EXPECT_EQ(peak, std::lround(1000.0 * 2048 / 44100));
    EXPECT_GT(bins[peak], 0.35f);
    EXPECT_LT(bins[peak], 0.55f);
    EXPECT_EQ(bins[1024], 0.0f);  // only 1024 values are written
    // Another data flag value is refused with the all-ones error value.
    EXPECT_EQ(BASS_ChannelGetData(s, bins.data(), 0x80000002), ~DWORD{0});
}

TEST_F(FileStreams, Id3v1RecordIsTagZero) {
    std::string record = "TAG" + std::string("Песня") + std::string(25, '\0') + "Artist";
    // The record is padded to the fixed 128 bytes of an ID3v1 record and appended after the WAV
    // data.
    record.resize(128, '\0');
    std::string wav = testaudio::read_file(path("short.wav"));
    testaudio::write_file(dir_->path("tagged.wav"), wav + record);
    HSTREAM tagged = open(path("tagged.wav"));
    ASSERT_NE(tagged, 0u);
    const char* tag = BASS_ChannelGetTags(tagged, BASS_TAG_ID3);
    ASSERT_NE(tag, nullptr);
    // The tag comes back as the raw 128 bytes, with no conversion of its text.
    EXPECT_EQ(std::string(tag, 128), record);
    // An untagged file yields null, not an empty record.
    EXPECT_EQ(BASS_ChannelGetTags(open(path("short.wav")), BASS_TAG_ID3), nullptr);
}

TEST_F(FileStreams, CyrillicFileNamesAreWindows1251) {
    // The copy's name is given as raw bytes. The open below succeeds only if the Windows-1251
    // literal is converted to that name.
    std::filesystem::copy_file(dir_->path("short.wav"), dir_->path("\xD1\x82\xD0\xBE\xD0\xBD.wav"));
    std::string cp1251_name = path("") + "тон.wav";  // the program's literal, Windows-1251
    EXPECT_NE(open(cp1251_name), 0u);
}

TEST_F(FileStreams, MidiWithoutASoundfontFailsCleanly) {
    // The third argument, 1, overwrites any existing value. With the variable unset again, the
    // default soundfont must let the same file open.
    setenv("RADIOTOLK_SOUNDFONT", "/nonexistent/none.sf2", 1);
    EXPECT_EQ(open(path("notes.mid")), 0u);
    unsetenv("RADIOTOLK_SOUNDFONT");
    EXPECT_NE(open(path("notes.mid")), 0u);
}

// Whether a shared library whose file name contains `name` is mapped into this process.
bool library_mapped(const std::string& name) {
    // This reads the process's Linux memory map, which lists the path of every mapped file.
    std::string maps = testaudio::read_file("/proc/self/maps");
    return maps.find(name) != std::string::npos;
}

// In a fresh process (earlier tests have played MIDI): the synthesiser library stays out
// until the first MIDI file, and a WAV file does not bring it in.
TEST(LazyLibraries, FluidsynthComesWithTheFirstMidiFile) {
    // With the threadsafe style, the child runs in a newly started copy of the test program, so
    // libraries loaded by earlier tests are absent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto child = [] {
        testaudio::TempDir dir;
        testaudio::write_wav(dir.path("a.wav"), 44100, 2, testaudio::sine(440, 44100, 2, 0.1));
        testaudio::write_file(dir.path("a.mid"), testaudio::midi_file(1));
        // Each failing step exits with its own code from 10 to 14, and the mismatch report shows
        // which one.
        if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) std::_Exit(10);
        if (!BASS_StreamCreateFile(FALSE, dir.path("a.wav").c_str(), 0, 0, 0)) std::_Exit(11);
        if (library_mapped("libfluidsynth")) std::_Exit(12);
        if (!BASS_StreamCreateFile(FALSE, dir.path("a.mid").c_str(), 0, 0, 0)) std::_Exit(13);
        std::_Exit(library_mapped("libfluidsynth") ? 0 : 14);
    };
    // The empty pattern accepts any stderr output; only the exit code is checked.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(FileStreams, BadFilesFailOrEndEarly) {
    // A fixed seed makes the random and corrupted inputs the same on every run.
    std::mt19937 rng(7);
    std::string random(8192, '\0');
    for (char& c : random) c = static_cast<char>(rng());
    std::string wav = testaudio::read_file(path("short.wav"));
    std::string mp3 =
        have_ffmpeg_ ? testaudio::read_file(encoded("tone.mp3", "-c:a libmp3lame")) : wav;
    std::string ogg =
        have_ffmpeg_ ? testaudio::read_file(encoded("tone.ogg", "-c:a libvorbis")) : wav;
    std::string corrupt = mp3;
    // Every 7th byte in the middle half is overwritten, leaving the header intact.
    for (size_t i = corrupt.size() / 4; i < corrupt.size() / 2; i += 7)
        corrupt[i] = static_cast<char>(rng());
    std::string midi_absurd = testaudio::midi_file(2);
    midi_absurd[21] = '\x7F';  // track length far past the end
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"random", random},
        {"random with MIDI magic", "MThd" + random},
        {"midi absurd length", midi_absurd},
        {"wav header only", wav.substr(0, 44)},
        {"wav truncated", wav.substr(0, wav.size() / 3)},
        {"mp3 truncated", mp3.substr(0, mp3.size() / 3)},
        {"mp3 corrupt", corrupt},
        {"ogg truncated", ogg.substr(0, ogg.size() / 2)},
    };
    // Each case may either fail to open (0) or open. An opened stream must reach the stopped state
    // within the wait, not hang.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testaudio::write_file(dir_->path("bad.bin"), c.data);
        HSTREAM s = open(path("bad.bin"));
        if (s == 0) continue;
        BASS_ChannelPlay(s, FALSE);
        EXPECT_TRUE(wait_until([&] { return BASS_ChannelIsActive(s) == BASS_ACTIVE_STOPPED; }));
    }
    EXPECT_EQ(open(path("missing.wav")), 0u);
}

TEST_F(FileStreams, WavWithALyingSizeEndsWhereTheDataEnds) {
    // The header declares 0x7FFFFFF0 data bytes, while 0.2 s of stereo audio is only 8820 frames.
    testaudio::write_wav(dir_->path("lying.wav"), 44100, 2, testaudio::sine(440, 44100, 2, 0.2),
                         0x7FFFFFF0u);
    HSTREAM s = open(path("lying.wav"));
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    ASSERT_TRUE(wait_until([&] { return BASS_ChannelIsActive(s) == BASS_ACTIVE_STOPPED; }));
    // Checked after playback, the length is the data actually found: 8820 × 4 bytes.
    EXPECT_EQ(BASS_ChannelGetLength(s, BASS_POS_BYTE), QWORD{8820} * 4);
}

TEST_F(FileStreams, BadHandlesFailHarmlessly) {
    HSTREAM freed = open(path("short.wav"));
    ASSERT_TRUE(BASS_StreamFree(freed));
    // The freed handle is checked alongside 0, all-ones and two arbitrary values; all must fail
    // the same way.
    for (DWORD h : {DWORD{0}, freed, DWORD{12345}, ~DWORD{0}, DWORD{0xB0010000}}) {
        SCOPED_TRACE(h);
        float bins[1026];
        EXPECT_FALSE(BASS_StreamFree(h));
        EXPECT_FALSE(BASS_ChannelPlay(h, FALSE));
        EXPECT_FALSE(BASS_ChannelPause(h));
        EXPECT_FALSE(BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.5f));
        EXPECT_FALSE(BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE));
        EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), kBad);
        EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), kBad);
        // A negative result marks the failure, since the call returns seconds rather than a
        // handle.
        EXPECT_LT(BASS_ChannelBytes2Seconds(h, 1000), 0.0);
        EXPECT_EQ(BASS_ChannelGetTags(h, BASS_TAG_ID3), nullptr);
        EXPECT_EQ(BASS_ChannelGetTags(h, BASS_TAG_META), nullptr);
        EXPECT_EQ(BASS_ChannelGetData(h, bins, BASS_DATA_FFT2048), ~DWORD{0});
        EXPECT_EQ(BASS_ChannelIsActive(h), 0u);
    }
}

TEST_F(FileStreams, FreeWhileOtherThreadsCallIsSafe) {
    for (int round = 0; round < 10; ++round) {
        HSTREAM s = BASS_StreamCreateFile(FALSE, path("tone.wav").c_str(), 0, 0, 0);
        ASSERT_NE(s, 0u);
        BASS_ChannelPlay(s, FALSE);
        // Three threads keep calling every operation on the stream while the main thread frees it
        // after 20 ms.
        std::atomic<bool> go{true};
        std::vector<std::thread> callers;
        for (int t = 0; t < 3; ++t) {
            callers.emplace_back([&] {
                float bins[1026];
                while (go) {
                    BASS_ChannelGetPosition(s, BASS_POS_BYTE);
                    BASS_ChannelGetData(s, bins, BASS_DATA_FFT2048);
                    BASS_ChannelSetPosition(s, 4000, BASS_POS_BYTE);
                    BASS_ChannelPause(s);
                    BASS_ChannelPlay(s, FALSE);
                    // A caller stops only when all three checks show the freed state: inactive, no
                    // ID3 tag and length kBad.
                    if (BASS_ChannelIsActive(s) == 0 &&
                        BASS_ChannelGetTags(s, BASS_TAG_ID3) == nullptr &&
                        BASS_ChannelGetLength(s, BASS_POS_BYTE) == kBad)
                        return;  // freed
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(BASS_StreamFree(s));
        for (auto& t : callers) t.join();
        go = false;
        EXPECT_EQ(BASS_ChannelIsActive(s), 0u);
    }
}

}  // namespace
