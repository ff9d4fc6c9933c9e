// The audio library's pure parts: ICY metadata splitting, MIDI timing, the FFT, and the
// binding of the libraries opened at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "platform/bass/avcodec_lazy.h"
#include "platform/bass/fft.h"
#include "platform/bass/fluidsynth_lazy.h"
#include "platform/bass/icy_reader.h"
#include "platform/bass/midi_file.h"
#include "platform/bass/sample_ring.h"
#include "tests/platform/bass/support/audio_files.h"
#include "tests/platform/bass/support/loopback_server.h"

namespace {

using bass::IcyReader;

// The bytes cycle through a to z, so any byte lost, doubled or shifted by fewer than 26 places
// makes the result differ from the input.
std::string numbered_audio(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Feeds one wire in every chunk size from 1 to 79 bytes, then in steps of 97 (80, 177, 274, …) up
// to the whole wire. So a length byte, a metadata block or a block boundary falls across every
// possible split, and the audio must still come out byte for byte.
TEST(IcyReader, SplitsExactlyWhateverTheChunkSize) {
    const size_t kMetaint = 37;
    std::string audio = numbered_audio(1000);
    // Only block numbers with n % 3 == 1 carry a title; the rest get an empty string. The test
    // expects titles for n = 1, 4, …, 25, nine in all, so empty blocks must never reach the
    // callback.
    auto meta_at = [](int n) {
        return n % 3 == 1 ? "StreamTitle='song " + std::to_string(n) + "';" : "";
    };
    std::string wire = testnet::icy_interleave(audio, kMetaint, meta_at);
    for (size_t chunk = 1; chunk <= wire.size(); chunk += (chunk < 80 ? 1 : 97)) {
        std::vector<std::string> titles;
        // Each chunk size gets a fresh reader and title list, so no state carries over from the
        // previous split.
        IcyReader reader(kMetaint, [&](std::string t) { titles.push_back(std::move(t)); });
        std::string got;
        // substr clamps at the end of the wire, so the last piece may be shorter than `chunk`.
        for (size_t at = 0; at < wire.size(); at += chunk)
            reader.feed(std::string_view(wire).substr(at, chunk), got);
        ASSERT_EQ(got, audio) << "chunk " << chunk;
        ASSERT_EQ(titles.size(), 9u) << "chunk " << chunk;
        EXPECT_EQ(titles.front(), "StreamTitle='song 1';");
        EXPECT_EQ(titles.back(), "StreamTitle='song 25';");
    }
}

TEST(IcyReader, WithoutMetaintEverythingIsAudio) {
    // A metaint of 0 turns metadata off: every byte, including the interleaved length bytes and
    // text, must come back unchanged as audio. The callback fails the test if it is ever called.
    IcyReader reader(0, [](std::string) { FAIL() << "no metadata expected"; });
    std::string wire = testnet::icy_interleave("abcdefgh", 4, [](int) { return "x"; });
    std::string got;
    reader.feed(wire, got);
    EXPECT_EQ(got, wire);
}

TEST(IcyReader, MaximalLengthByteAndStopMidBlock) {
    // 255 × 16 = 4080 bytes, the longest text one length byte can announce.
    std::string text(255 * 16, 'T');
    std::vector<std::string> titles;
    IcyReader reader(4, [&](std::string t) { titles.push_back(std::move(t)); });
    std::string got;
    std::string wire = "abcd" + testnet::icy_block(text) + "efgh";
    reader.feed(wire, got);
    // An empty block, then four audio bytes, then only the first five bytes of another block. The
    // truncated block must yield neither a title nor audio, so the title list holds one entry.
    reader.feed(testnet::icy_block("") + "ijkl" + testnet::icy_block("half").substr(0, 5), got);
    EXPECT_EQ(got, "abcdefghijkl");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], text);
}

TEST(IcyReader, ParsesMetaintValues) {
    struct Case {
        const char* header;
        int64_t expected;
    } cases[] = {
        {"16000", 16000},     {" 8192 ", 8192},   {"1", 1},       {"0", 0},
        {"-16000", 0},        {"abc", 0},         {"12x", 0},     {"", 0},
        {"1e4", 0},           {"99999999999", 0}, {"2000000", 0}, {"+100", 0},
        {"1048576", 1048576},
    };
    // Only plain decimal, optionally padded with spaces, is accepted. A sign, a trailing letter,
    // an exponent, an empty string or an overflow all give 0, meaning no metadata. 1048576 passes
    // and 2000000 does not, so the upper limit lies between them.
    for (const Case& c : cases)
        EXPECT_EQ(IcyReader::parse_metaint(c.header), c.expected) << c.header;
}

// Builds a format-0 file whose header fields are chosen by the caller. It reuses the track of
// midi_file(2), skipping its first 22 bytes: the 14-byte header chunk and the 8-byte track chunk
// head.
std::string midi_with_header(uint32_t header_len, uint16_t tracks, uint16_t division,
                             uint32_t track_len_delta = 0) {
    std::string good = testaudio::midi_file(2);
    std::string track = good.substr(22);
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto be16 = [](uint16_t v) {
        return std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // The header body is always six bytes whatever `header_len` claims. So 2 declares fewer bytes
    // than the fields need, and 0xFFFFFFF0 points far past the end of the data.
    std::string s = "MThd" + be32(header_len) + be16(0) + be16(tracks) + be16(division);
    // `track_len_delta` is added to the true track length in 32-bit unsigned arithmetic. A delta
    // of 1000 makes the track claim more bytes than follow it.
    s += "MTrk" + be32(static_cast<uint32_t>(track.size()) + track_len_delta) + track;
    return s;
}

TEST(MidiTiming, AcceptsWellFormedAndRejectsAbsurdFiles) {
    struct Case {
        const char* name;
        std::string data;
        bool ok;
    } cases[] = {
        {"two notes", testaudio::midi_file(2), true},
        {"empty", "", false},
        {"not midi", "RIFF\0\0\0\0WAVEfmt ", false},
        {"header length huge", midi_with_header(0xFFFFFFF0u, 1, 480), false},
        {"header length short", midi_with_header(2, 1, 480), false},
        {"no tracks", midi_with_header(6, 0, 480), false},
        {"zero division", midi_with_header(6, 1, 0), false},
        {"track past the end", midi_with_header(6, 1, 480, 1000), false},
        {"track length max", midi_with_header(6, 1, 480, 0xFFFFFF00u), false},
        {"truncated", testaudio::midi_file(4).substr(0, 30), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bass::MidiTiming::parse(c.data).has_value(), c.ok) << c.name;
}

TEST(MidiTiming, LengthFollowsTempoChanges) {
    auto plain = bass::MidiTiming::parse(testaudio::midi_file(4));
    ASSERT_TRUE(plain);
    // 120 bpm is 500000 µs per quarter. At 480 ticks per quarter that is 960 ticks a second, so
    // tick_at(1.0) is 960.
    EXPECT_NEAR(plain->length_seconds(), 2.0, 1e-9);  // four quarters at 120 bpm
    EXPECT_EQ(plain->tick_at(1.0), 960);

    // Format 1: the notes of midi_file(4), and a tempo track that slows from 500000 to
    // 1000000 microseconds per quarter after the first quarter.
    std::string notes = testaudio::midi_file(4);
    // Three events, per the comment above: a tempo of 500000 at tick 0, a tempo of 1000000 one
    // quarter (480 ticks) later, and end of track.
    std::string tempo_events = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) +
                               std::string("\x83\x60\xFF\x51\x03\x0F\x42\x40", 8) +
                               std::string("\x00\xFF\x2F\x00", 4);
    // Keeps "MThd" and its length, sets format 1 with two tracks, and keeps the division and note
    // track from byte 12 on. The tempo track's length field sets only its low byte, which is
    // enough for these 19 bytes.
    std::string file = notes.substr(0, 8) + std::string("\x00\x01\x00\x02", 4) + notes.substr(12) +
                       "MTrk" + std::string{0, 0, 0, static_cast<char>(tempo_events.size())} +
                       tempo_events;
    auto timing = bass::MidiTiming::parse(file);
    ASSERT_TRUE(timing);
    // The first quarter takes 0.5 s at 500000 µs. The second takes 1.0 s at the slower tempo, so
    // tick 960 falls at 1.5 s. The four quarters total 0.5 + 3 × 1.0 = 3.5 s.
    EXPECT_NEAR(timing->seconds_at(480), 0.5, 1e-9);
    EXPECT_NEAR(timing->seconds_at(960), 1.5, 1e-9);
    EXPECT_NEAR(timing->length_seconds(), 3.5, 1e-9);
    EXPECT_EQ(timing->tick_at(1.5), 960);
}

// The ring against a plain model (position -> sample, the newest `capacity` kept): pushes of
// every size up to past the capacity, so reads and mixes cross the end of the storage, and
// reads that start before what is held or run past its end.
TEST(SampleRing, MatchesAModelAcrossTheWrap) {
    // A capacity of 7 is small enough that pushes of 7, 9 and 12 fill or overrun the storage,
    // while the others wrap it at shifting offsets.
    constexpr size_t kCapacity = 7;
    bass::SampleRing ring(kCapacity);
    // Position 100 is where the ring's history starts, so the model never counts anything before
    // it as held.
    ring.reset(100);
    std::map<int64_t, float> model;
    int64_t end = 100;
    float next = 1;
    // A push of 0 must change nothing. Pushes of 9 and 12 keep only their newest 7 samples.
    for (size_t n : {3u, 5u, 1u, 7u, 2u, 9u, 4u, 6u, 0u, 12u, 5u}) {
        std::vector<float> block(n);
        for (float& v : block) v = next++;
        ring.push(block.data(), block.size());
        for (float v : block) model[end++] = v;
        // A position is held if it lies within the last kCapacity positions before `end` and not
        // before the reset point.
        auto held = [&](int64_t at) {
            return at >= end - static_cast<int64_t>(kCapacity) && at >= 100 && at < end;
        };
        ASSERT_EQ(ring.end(), end);
        // Nine-sample reads starting from 12 before `end` to 2 past it. They begin before the held
        // range, cross it and run beyond `end`; every position not held must read as 0. Prefilling
        // with -1 catches any slot that copy leaves unwritten.
        for (int64_t from = end - 12; from <= end + 2; ++from) {
            std::vector<float> got(9, -1.0f);
            ring.copy(from, got.size(), got.data());
            for (size_t i = 0; i < got.size(); ++i) {
                int64_t at = from + static_cast<int64_t>(i);
                ASSERT_EQ(got[i], held(at) ? model[at] : 0.0f)
                    << "copy from " << from << ", position " << at << " after pushing " << n;
            }
        }
        // Mixes into at most the last five positions. The max keeps the start within what the ring
        // reports it holds, so an early, short history mixes fewer samples.
        int64_t first = std::max<int64_t>(ring.begin(), end - 5);
        std::vector<float> mix(static_cast<size_t>(end - first), 0.5f);
        // add_to must add gain × sample on top of what the buffer already holds, here 0.5.
        ring.add_to(first, mix.size(), mix.data(), 2.0f);
        for (size_t i = 0; i < mix.size(); ++i)
            ASSERT_EQ(mix[i], 0.5f + 2.0f * model[first + static_cast<int64_t>(i)]);
    }
}

TEST(Fft, FullScaleSinePeaksAtItsBin) {
    const int kRate = 44100;
    // The sine has exactly kBin whole periods in the window, so its energy falls in one bin with
    // no leakage into its neighbours.
    const int kBin = static_cast<int>(std::lround(1000.0 * bass::kFftSize / kRate));
    std::vector<float> samples(bass::kFftSize), bins(bass::kFftBins);
    for (int i = 0; i < bass::kFftSize; ++i)
        samples[i] = static_cast<float>(std::sin(2 * std::numbers::pi * kBin * i / bass::kFftSize));
    bass::Fft fft;
    fft.magnitudes(samples.data(), bins.data());
    // A full-scale sine is expected to read 0.5 in its bin. Bins three above and at half its index
    // must stay near zero.
    EXPECT_NEAR(bins[kBin], 0.5f, 0.01f);
    EXPECT_LT(bins[kBin + 3], 0.01f);
    EXPECT_LT(bins[kBin / 2], 0.01f);

    // Reusing the same Fft on silence must give exactly zero in every bin, with nothing left over
    // from the previous call.
    std::fill(samples.begin(), samples.end(), 0.0f);
    fft.magnitudes(samples.data(), bins.data());
    for (float b : bins) ASSERT_EQ(b, 0.0f);
}

}  // namespace

namespace {

TEST(FluidsynthLoader, BindsTheRealLibraryAndRefusesOthers) {
    struct Case {
        const char* soname;
        bool loads;
    } cases[] = {
        {"libfluidsynth.so.3", true},
        {"libradiotolk-no-such-library.so.1", false},  // missing
        {"libc.so.6", false},                          // there, but without the calls
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soname);
        // Value-initialised, so every pointer starts null. After a refusal, new_settings must
        // still be null.
        bass::FluidsynthApi api{};
        ASSERT_EQ(bass::load_fluidsynth(c.soname, api), c.loads);
        if (!c.loads) {
            EXPECT_EQ(api.new_settings, nullptr);  // nothing half-bound is left behind
            continue;
        }
        // The bound calls are the library's: a synthesiser comes up and renders silence.
        fluid_settings_t* settings = api.new_settings();
        ASSERT_NE(settings, nullptr);
        fluid_synth_t* synth = api.new_synth(settings);
        ASSERT_NE(synth, nullptr);
        // The buffer is prefilled with 1.0 so that a call which left it untouched would fail the
        // near-zero check. Both channels go into the one buffer: left at offset 0 and right at
        // offset 1, each with stride 2.
        float buf[2 * 64];
        std::fill(std::begin(buf), std::end(buf), 1.0f);
        EXPECT_EQ(api.synth_write_float(synth, 64, buf, 0, 2, buf, 1, 2), FLUID_OK);
        EXPECT_NEAR(buf[0], 0.0f, 1e-6);
        api.delete_synth(synth);
        api.delete_settings(settings);
    }
}

}  // namespace

namespace {

TEST(AvcodecLoader, BindsTheRealLibraryAndRefusesOthers) {
    struct Case {
        const char* soname;
        bool loads;
    } cases[] = {
        {bass::avcodec_soname(), true},
        {"libradiotolk-no-such-library.so.1", false},  // missing
        {"libc.so.6", false},                          // there, but without the calls
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soname);
        bass::AvcodecApi api{};
        ASSERT_EQ(bass::load_avcodec(c.soname, api), c.loads);
        if (!c.loads) {
            EXPECT_EQ(api.find_decoder, nullptr);  // nothing half-bound is left behind
            continue;
        }
        // The bound calls are the library's: the AAC decoder and its parser come up.
        const AVCodec* codec = api.find_decoder(AV_CODEC_ID_AAC);
        ASSERT_NE(codec, nullptr);
        AVCodecContext* context = api.alloc_context(codec);
        ASSERT_NE(context, nullptr);
        // Opening with no options must succeed, returning 0.
        EXPECT_EQ(api.open(context, codec, nullptr), 0);
        AVCodecParserContext* parser = api.parser_init(AV_CODEC_ID_AAC);
        EXPECT_NE(parser, nullptr);
        if (parser) api.parser_close(parser);
        // free_context takes the pointer's address and must null it, which the next line checks.
        api.free_context(&context);
        EXPECT_EQ(context, nullptr);
    }
}

}  // namespace
