// The sound that reaches SDL's disk output: the tone of the file, at the channel's volume.
#include <gtest/gtest.h>

#include "platform/bass/bass.h"
#include "tests/platform/bass/support/audio_files.h"
#include "tests/platform/bass/support/disk_output.h"
#include "tests/platform/bass/support/waiting.h"

namespace {

TEST(DiskOutput, CarriesTheFilesToneAtTheChannelsVolume) {
    testaudio::TempDir dir;
    testaudio::use_disk_output(dir.path("out.raw"));
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    testaudio::write_wav(dir.path("tone.wav"), 22050, 1, testaudio::sine(1000, 22050, 1, 0.5, 0.8));
    HSTREAM s = BASS_StreamCreateFile(FALSE, dir.path("tone.wav").c_str(), 0, 0, 0);
    ASSERT_NE(s, 0u);
    BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.5f);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    ASSERT_TRUE(testaudio::wait_until([&] { return BASS_ChannelIsActive(s) == 0; }));
    BASS_StreamFree(s);
    auto stats = testaudio::analyse_disk_output(dir.path("out.raw"));
    EXPECT_NEAR(stats.loud_seconds, 0.5, 0.05);
    EXPECT_NEAR(stats.frequency, 1000, 20);
    EXPECT_NEAR(stats.peak, 0.4, 0.04);  // 0.8 at half volume; mono reaches both sides whole
}

}  // namespace
