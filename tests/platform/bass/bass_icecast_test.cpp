// Against a real Icecast server fed by ffmpeg: the stream plays (the tone reaches SDL's disk
// output), the title follows the server's changes, and the internet calls read the mount's
// plain bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/bass/bass.h"
#include "platform/wininet/wininet.h"
#include "tests/platform/bass/support/disk_output.h"
#include "tests/platform/bass/support/icecast.h"
#include "tests/platform/bass/support/waiting.h"

namespace {

using namespace std::chrono_literals;

// When the Icecast tools are missing, SetUpTestSuite leaves the server null and SetUp skips each
// test. The disk output is chosen before BASS_Init, in the same order as the disk test.
class Icecast : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!testaudio::IcecastServer::missing_tools().empty()) return;
        dir_ = new testaudio::TempDir;
        testaudio::use_disk_output(dir_->path("out.raw"));
        BASS_Init(-1, 44100, 0, nullptr, nullptr);
        server_ = new testaudio::IcecastServer;
        // A failed start is recorded so that each test fails in SetUp with the server's log tail.
        started_ = server_->start();
    }
    static void TearDownTestSuite() {
        // Deleting null is harmless, so this also runs when setup was skipped.
        delete server_;
        delete dir_;
    }
    void SetUp() override {
        std::string missing = testaudio::IcecastServer::missing_tools();
        if (!missing.empty()) GTEST_SKIP() << missing;
        ASSERT_TRUE(started_) << server_->log_tail();
    }

    static std::string tag5(HSTREAM s) {
        const char* t = BASS_ChannelGetTags(s, BASS_TAG_META);
        // Null becomes "" so the result can be compared and printed.
        return t ? t : "";
    }

    static inline testaudio::TempDir* dir_ = nullptr;
    static inline testaudio::IcecastServer* server_ = nullptr;
    static inline bool started_ = false;
};

TEST_F(Icecast, StreamPlaysTheToneAndFollowsTheTitle) {
    ASSERT_TRUE(server_->set_title("Tone One"));
    HSTREAM s = BASS_StreamCreateURL(server_->mount_url().c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    // The title arrives as the ICY metadata text, in the form StreamTitle='…';.
    EXPECT_TRUE(testaudio::wait_until([&] { return tag5(s) == "StreamTitle='Tone One';"; }))
        << tag5(s);
    ASSERT_TRUE(server_->set_title("Tone Two"));
    EXPECT_TRUE(testaudio::wait_until([&] { return tag5(s) == "StreamTitle='Tone Two';"; }))
        << tag5(s);
    EXPECT_TRUE(testaudio::wait_until(
        [&] { return BASS_ChannelBytes2Seconds(s, BASS_ChannelGetPosition(s, 0)) > 1.0; }));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
    float bins[1026] = {};
    BASS_ChannelGetData(s, bins, BASS_DATA_FFT2048);
    // Bin 46 is lround(1000 × 2048 / 44100), the 1000 Hz tone.
    EXPECT_EQ(std::max_element(bins, bins + 1024) - bins, 46);
    BASS_StreamFree(s);
    auto stats = testaudio::analyse_disk_output(dir_->path("out.raw"));
    // The disk output must hold more than 0.9 s of audible tone.
    EXPECT_GT(stats.loud_seconds, 0.9);
    EXPECT_NEAR(stats.frequency, 1000, 20);
}

TEST_F(Icecast, InternetCallsReadThePlainMount) {
    ASSERT_TRUE(server_->set_title("Raw Bytes"));
    HINTERNET session = InternetOpenA("", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET h =
        InternetOpenUrlA(session, server_->mount_url().c_str(), "", 0, INTERNET_FLAG_PASSIVE, 0);
    ASSERT_NE(h, nullptr);
    std::string bytes;
    char buf[1024];
    DWORD got = 0;
    // Reading stops at 48 KiB, at a failed read, or when a read returns 0 bytes.
    while (bytes.size() < 48 * 1024 && InternetReadFile(h, buf, sizeof buf, &got) && got > 0)
        bytes.append(buf, got);
    InternetCloseHandle(h);
    InternetCloseHandle(session);
    ASSERT_EQ(bytes.size(), 48u * 1024);
    // Without an ICY metadata request, the server sends plain audio, so no title text is
    // interleaved.
    EXPECT_EQ(bytes.find("StreamTitle"), std::string::npos);  // no ICY request, no metadata
    // What was recorded is a playable MP3 stream.
    testaudio::write_file(dir_->path("recorded.mp3"), bytes);
    HSTREAM s = BASS_StreamCreateFile(FALSE, dir_->path("recorded.mp3").c_str(), 0, 0, 0);
    ASSERT_NE(s, 0u);
    // The recorded bytes, written to a file, must open and decode to more than 2.5 s.
    EXPECT_GT(BASS_ChannelBytes2Seconds(s, BASS_ChannelGetLength(s, 0)), 2.5);
    BASS_StreamFree(s);
}

}  // namespace
