// Recording and station starts against loopback servers: the file holds the stream from its
// first byte, names are never reused, a stop (or the exit) never races a write, a station
// that never answers ends its start thread and refuses requests meanwhile with the busy box.
#include <set>
#include <string>
#include <vector>

#include "runtime/system/date.h"
#include "tests/app/loopback_server.h"
#include "tests/app/player_fixture.h"

namespace app_test {
namespace {

using RecordingTest = PlayerTest;

// Only .mp3 files directly in `dir` are listed, in whatever order the directory iteration yields.
std::vector<fs::path> recordings(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".mp3") files.push_back(entry.path());
    return files;
}

// The station is set straight in the player's state, and record_switch takes the URL from there.
void use_station(const std::string& url) {
    str_assign(&player.station_url, url.c_str());
    str_assign(&player.station_title, "Loop");
}

// Records for about `timers` ticks of the display.
void record_once(int timers) {
    record_switch();
    // The predicate never holds, so the loop just turns until the deadline: 4 ticks run about 0.14
    // s.
    PlayerTest::turn_until([] { return false; }, timers * 0.035);
    record_switch();
}

// Byte 0 of the pattern is 0, so a first byte of 0 together with an unbroken slice shows the file
// starts at the stream's first byte with no gaps. Rereading the size after 300 ms shows nothing
// was appended after the stop.
TEST_F(RecordingTest, TheFileHoldsTheStreamFromItsFirstByteAndNothingAfterTheStop) {
    LoopbackServer server(LoopbackServer::Mode::kPattern);
    start();
    use_station(server.url());
    record_switch();
    EXPECT_EQ(player.panel_back_colour, kPanelRed);
    EXPECT_EQ(player.recording_active, 1);
    EXPECT_TRUE(IsWindowVisible(gad_handle(kGadClock)));
    // The predicate never holds, so this only lets the loop run and the recording fill for 0.4 s.
    turn_until([] { return false; }, 0.4);
    record_switch();
    EXPECT_EQ(player.panel_back_colour, kPanelBlue);
    EXPECT_FALSE(IsWindowVisible(gad_handle(kGadClock)));

    auto files = recordings(dir_);
    ASSERT_EQ(files.size(), 1u);
    std::string bytes = read_file(files[0]);
    ASSERT_GT(bytes.size(), 1024u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0) << "data before the file was dropped";
    EXPECT_TRUE(LoopbackServer::is_pattern_slice(bytes));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(read_file(files[0]).size(), bytes.size()) << "written after the stop";
}

TEST_F(RecordingTest, ExistingNamesAreNeverTruncated) {
    LoopbackServer server(LoopbackServer::Mode::kPattern);
    start();
    use_station(server.url());
    // Files already named after this second and the next few: a recording must go elsewhere.
    std::set<std::string> decoys;
    for (int32_t s = 0; s < 4; ++s) {
        int32_t at = str_position();
        // The decoys use the same hh_ii_ss form the recording names take, for now and the next
        // three seconds, so both recordings are likely to meet a taken name.
        decoys.insert(date_format("%hh_%ii_%ss.mp3", date_now() + s, at));
        str_set_position(at);
    }
    for (const std::string& name : decoys) write_file(name, "keep");
    record_once(4);
    record_once(4);  // usually within the same second as the first
    int fresh = 0;
    for (const fs::path& file : recordings(dir_)) {
        std::string bytes = read_file(file);
        // A decoy must still hold exactly "keep". Any other file is a new recording and must be a
        // non-empty piece of the pattern.
        if (decoys.count(file.filename().string())) {
            EXPECT_EQ(bytes, "keep") << file;
            continue;
        }
        ++fresh;
        EXPECT_TRUE(LoopbackServer::is_pattern_slice(bytes)) << file;
        EXPECT_FALSE(bytes.empty()) << file;
    }
    EXPECT_EQ(fresh, 2);
}

TEST_F(RecordingTest, QuickStopsNeverWriteAfterTheClose) {
    LoopbackServer server(LoopbackServer::Mode::kPattern);
    start();
    use_station(server.url());
    // Four recordings of about one display tick each. The sizes taken now must not change over the
    // next 300 ms, and each file must stay a clean slice.
    for (int i = 0; i < 4; ++i) record_once(1);
    auto files = recordings(dir_);
    std::vector<size_t> sizes;
    for (const fs::path& file : files) sizes.push_back(fs::file_size(file));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(fs::file_size(files[i]), sizes[i]) << files[i];
        EXPECT_TRUE(LoopbackServer::is_pattern_slice(read_file(files[i])));
    }
    EXPECT_EQ(files.size(), 4u);
}

TEST_F(RecordingTest, ExitDuringARecordingStopsItFirst) {
    LoopbackServer server(LoopbackServer::Mode::kPattern);
    start();
    use_station(server.url());
    record_switch();
    turn_until([] { return false; }, 0.3);
    // stop runs the exit sequence while recording is on. The single file must keep its size
    // afterwards, and the settings file imf.pcs must have been written.
    stop();
    auto files = recordings(dir_);
    ASSERT_EQ(files.size(), 1u);
    size_t size = fs::file_size(files[0]);
    EXPECT_GT(size, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fs::file_size(files[0]), size);
    EXPECT_TRUE(fs::exists("imf.pcs"));
}

TEST_F(RecordingTest, WithoutAConnectionTheFileStaysEmptyAndTheStopReturns) {
    start();
    // Port 1 on loopback refuses the connection. The panel still turns red and a file is still
    // created, but it stays empty and the second switch returns.
    use_station("http://127.0.0.1:1/refused");
    record_switch();
    EXPECT_EQ(player.url_handle.load(), nullptr);
    EXPECT_EQ(player.panel_back_colour, kPanelRed);
    turn_until([] { return false; }, 0.2);
    record_switch();
    auto files = recordings(dir_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::file_size(files[0]), 0u);
}

// Presses Enter on the first window that appears beyond `before`, from a thread of its own.
std::thread dismiss_box(size_t before, std::atomic<bool>& seen) {
    // The thread polls up to 500 times at 10 ms intervals for a window count above `before`. It
    // then waits 100 ms and presses Enter once, and `seen` ends the loop.
    return std::thread([before, &seen] {
        for (int i = 0; i < 500 && !seen; ++i) {
            if (headless::windows().size() > before) {
                seen = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                headless::inject_key(VK_RETURN, true);
                headless::inject_key(VK_RETURN, false);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

TEST_F(RecordingTest, AStationThatNeverAnswersRefusesOthersUntilItsThreadEnds) {
    // The test is skipped without ffmpeg. Otherwise ffmpeg makes a 3 s, 440 Hz MP3 that the tone
    // server repeats.
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    ASSERT_EQ(std::system("ffmpeg -loglevel error -y -f lavfi -i sine=f=440:d=3 -c:a libmp3lame "
                          "-b:a 128k tone.mp3"),
              0);
    LoopbackServer silent(LoopbackServer::Mode::kSilent);
    LoopbackServer tone(LoopbackServer::Mode::kFile, read_file("tone.mp3"));
    // Row 0 of the list is the silent station and row 1 is the tone station.
    write_file("radio.pls", "[Всё подряд]\r\nFile1=" + silent.url() + "\r\nTitle1=Silent\r\n" +
                                "File2=" + tone.url() + "\r\nTitle2=Tone\r\n");
    start();
    click(kGadPlaylistButton);
    double_click_row(kGadStationBox, 0);
    ASSERT_TRUE(thread_is_running(player.worker_thread));
    // While the start thread waits for the silent server, the ticker step is 0, so the ticker
    // stands still.
    EXPECT_EQ(player.ticker_step, 0.0f);
    int32_t first = player.worker_thread;

    std::atomic<bool> seen{false};
    // The window count is taken before the second request, so the busy box is the first window
    // beyond it.
    std::thread helper = dismiss_box(headless::windows().size(), seen);
    double_click_row(kGadStationBox, 1);
    helper.join();
    EXPECT_TRUE(seen) << "the busy box was shown";
    EXPECT_EQ(player.worker_thread, first) << "the running start is kept";

    // The first start thread must end on its own within 15 s and leave no stream. Only after that
    // does row 1 get through and play.
    EXPECT_TRUE(turn_until([&] { return !thread_is_running(first); }, 15.0));
    EXPECT_EQ(player.current_stream, 0u);
    double_click_row(kGadStationBox, 1);
    EXPECT_TRUE(turn_until([] { return !thread_is_running(player.worker_thread); }, 8.0));
    EXPECT_NE(player.current_stream, 0u);
    EXPECT_EQ(player.ticker_step, 1.0f);
    EXPECT_TRUE(IsWindowVisible(gad_handle(kGadRecord)));
    EXPECT_EQ(text_of(kGadTitle), "Tone");
    EXPECT_EQ(gad_get_state(kGadPlayAll), 0);
}

}  // namespace
}  // namespace app_test
