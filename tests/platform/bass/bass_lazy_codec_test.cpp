// libavcodec is opened only by what needs it. A program of its own, so that nothing else in
// the process has loaded the library first: an MP3 stream plays without it, the first file
// brings it in, and without it files and the other stream formats are refused cleanly.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/bass/avcodec_lazy.h"
#include "platform/bass/bass.h"
#include "tests/platform/bass/support/audio_files.h"
#include "tests/platform/bass/support/loopback_server.h"
#include "tests/platform/bass/support/waiting.h"

namespace {

using testaudio::wait_until;

bool codec_library_mapped() {
    return testaudio::read_file("/proc/self/maps").find("libavcodec") != std::string::npos;
}

class LazyCodec : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new testaudio::TempDir;
        testaudio::write_wav(dir_->path("tone.wav"), 44100, 2,
                             testaudio::sine(1000, 44100, 2, 2.0));
        for (auto [name, args] : {std::pair{"tone.mp3", "-c:a libmp3lame -b:a 128k -f mp3"},
                                  std::pair{"tone.aac", "-c:a aac -b:a 128k -f adts"}})
            if (!testaudio::encode(dir_->path("tone.wav"), dir_->path(name), args)) return;
        mp3_ = testaudio::read_file(dir_->path("tone.mp3"));
        aac_ = testaudio::read_file(dir_->path("tone.aac"));
    }
    static void TearDownTestSuite() { delete dir_; }
    void SetUp() override {
        if (mp3_.empty()) GTEST_SKIP() << "ffmpeg with MP3 and AAC encoders is not installed";
    }

    // A server sending `body` as `type`, with ICY metadata every 4000 bytes.
    static testnet::LoopbackServer serve(const std::string& body, const std::string& type) {
        return testnet::LoopbackServer([body, type](int fd, const std::string&) {
            testnet::send_all(fd, "ICY 200 OK\r\nContent-Type: " + type +
                                      "\r\nicy-metaint: 4000\r\n\r\n" +
                                      testnet::icy_interleave(body, 4000, [](int n) {
                                          return "StreamTitle='Song " + std::to_string(n) + "';";
                                      }));
        });
    }
    static HSTREAM open_url(const testnet::LoopbackServer& server) {
        return BASS_StreamCreateURL(server.url().c_str(), 0, 0, nullptr, nullptr);
    }
    static HSTREAM open_file(const std::string& name) {
        return BASS_StreamCreateFile(FALSE, dir_->path(name).c_str(), 0, 0, 0);
    }

    static inline testaudio::TempDir* dir_ = nullptr;
    static inline std::string mp3_, aac_;
};

TEST_F(LazyCodec, MpegStreamsPlayWithoutItAndTheFirstFileBringsItIn) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    ASSERT_FALSE(codec_library_mapped());
    auto server = serve(mp3_, "audio/mpeg");
    HSTREAM s = open_url(server);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    ASSERT_TRUE(wait_until([&] { return BASS_ChannelGetPosition(s, 0) > 4 * 8192; }));
    EXPECT_TRUE(wait_until([&] { return BASS_ChannelGetTags(s, BASS_TAG_META) != nullptr; }));
    float bins[1026] = {};
    BASS_ChannelGetData(s, bins, BASS_DATA_FFT2048);
    EXPECT_EQ(std::max_element(bins, bins + 1024) - bins, std::lround(1000.0 * 2048 / 44100));
    EXPECT_TRUE(BASS_StreamFree(s));
    EXPECT_FALSE(codec_library_mapped());

    HSTREAM file = open_file("tone.mp3");
    EXPECT_NE(file, 0u);
    EXPECT_TRUE(codec_library_mapped());
    BASS_StreamFree(file);
}

// A library that calls itself libavcodec (its soname) but is not: once it is in the process,
// opening libavcodec by that name finds it and cannot bind the calls. Files and AAC streams
// then fail to open (0), while MP3 streams, which never need the library, still play.
TEST_F(LazyCodec, WithoutItOnlyMpegStreamsOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts afresh, nothing loaded
    auto child = [] {
        if (!dlopen(RT_IMPOSTOR_AVCODEC, RTLD_NOW | RTLD_LOCAL)) std::_Exit(10);
        if (bass::avcodec_api() != nullptr) std::_Exit(11);
        if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) std::_Exit(12);
        if (open_file("tone.wav") != 0 || open_file("tone.mp3") != 0) std::_Exit(13);
        if (open_url(serve(aac_, "audio/aacp")) != 0) std::_Exit(14);
        auto server = serve(mp3_, "audio/mpeg");
        HSTREAM s = open_url(server);
        if (s == 0 || !BASS_ChannelPlay(s, FALSE)) std::_Exit(15);
        if (!wait_until([&] { return BASS_ChannelGetPosition(s, 0) > 4 * 8192; })) std::_Exit(16);
        BASS_StreamFree(s);
        std::_Exit(codec_library_mapped() ? 17 : 0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
