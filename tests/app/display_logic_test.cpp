// The arithmetic behind the display and the commands: ticker wrap, level-bar heights, the
// read-out and clock texts, the ticker line from stream metadata, seek positions, and free
// recording names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/player.h"
#include "app/state.h"
#include "runtime/runtime.h"
#include "runtime/string/str.h"
#include "runtime/system/date.h"
#include "runtime/system/thread.h"

namespace {

// Each test runs between runtime_start and runtime_end, so the string area and the timers that the
// functions under test use are there, and they are torn down after every test.
class DisplayLogic : public ::testing::Test {
  protected:
    void SetUp() override { runtime_start(); }
    void TearDown() override { runtime_end(); }
    // The text a builder function left at the position, the builder rewound.
    template <class F>
    static std::string built(F f) {
        // The builder writes its text from `at` onward. The text is copied into a std::string
        // before the position is set back, so each call in a test starts from the same place.
        int32_t at = str_position();
        std::string text = f(at);
        str_set_position(at);
        return text;
    }
};

// From the rows, x moves left by `step` each frame and is kept down to -(width + 20). With width
// 100, -119 steps to -120 and stays, but -120 would step to -121 and restarts at 230. With width 0
// the bound is -20, so -20 also restarts.
TEST_F(DisplayLogic, TickerRestartsRightOfTheStripOnlyOnceTheTextHasLeft) {
    struct Row {
        float x, step;
        int32_t width;
        float expected;
    } rows[] = {
        {20.0f, 1.0f, 100, 19.0f},      // moves one pixel
        {-119.0f, 1.0f, 100, -120.0f},  // exactly -120: drawn once more
        {-120.0f, 1.0f, 100, 230.0f},   // below -120: restarts at 230
        {40.0f, 0.0f, 100, 40.0f},      // loading: stands still
        {-20.0f, 1.0f, 0, 230.0f},      // empty text leaves at -20
    };
    for (const Row& r : rows)
        EXPECT_EQ(ticker_advance(r.x, r.step, r.width), r.expected) << r.x << " w " << r.width;
}

// Worked rows: sqrt(0.0144) = 0.12, and 0.12 * 50 = 6. sqrt(0.0676) = 0.26, which gives 13.
// sqrt(0.0001) * 50 = 0.5, which ties and goes to the even 0.
TEST_F(DisplayLogic, LevelBarIsTheRoundedRootOfTheMagnitudeTimesFifty) {
    struct Row {
        float magnitude;
        int32_t height;
    } rows[] = {{0.0f, 0}, {0.01f, 5}, {0.0144f, 6}, {0.0676f, 13}, {1.0f, 50}, {0.0001f, 0}};
    for (const Row& r : rows) EXPECT_EQ(level_bar_value(r.magnitude), r.height) << r.magnitude;
    // Ties go to the even neighbour: sqrt(0.0625) * 50 = 12.5 exactly.
    EXPECT_EQ(level_bar_value(0.0625f), 12);
}

// position_text pads the seconds to two digits and keeps all minutes, so 3725 s gives 62:05.
// length_text pads nothing and shows the minutes mod 60, so 3725 s gives 62 mod 60 = 2 and the
// text 2:5.
TEST_F(DisplayLogic, ReadOutTexts) {
    struct Row {
        int32_t seconds;
        const char* position;
        const char* length;
    } rows[] = {
        {5, "0:05", "0:5"},     {75, "1:15", "1:15"}, {185, "3:05", "3:5"},
        {3725, "62:05", "2:5"}, {0, "0:00", "0:0"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(built([&](int32_t at) { return position_text(r.seconds, at); }), r.position);
        EXPECT_EQ(built([&](int32_t at) { return length_text(r.seconds, at); }), r.length);
    }
}

// clock_text takes whole seconds `s` and a tenths digit `t`. 3599 s gives 59:59, and 3600 s wraps
// to 00:00.
TEST_F(DisplayLogic, RecordingClockText) {
    auto clock = [&](int32_t s, int32_t t) {
        return built([&](int32_t at) { return clock_text(s, t, at); });
    };
    EXPECT_EQ(clock(0, 1), "Запись: 00:00:1");
    EXPECT_EQ(clock(2, 5), "Запись: 00:02:5");
    EXPECT_EQ(clock(3599, 9), "Запись: 59:59:9");
    EXPECT_EQ(clock(3600, 0), "Запись: 00:00:0");  // hours are not shown
}

TEST_F(DisplayLogic, RecordingClockTicksCarryTenthsIntoSeconds) {
    player.rec_tenths = 0;
    player.rec_seconds = 0;
    // record_clock_start arms timer 1. Once that timer is killed, only the calls below move the
    // clock.
    record_clock_start();
    timer_kill(1);  // the ticks are driven by hand here
    // Each tick adds one tenth, and ten tenths carry into a second: 25 ticks give 2 s and 5
    // tenths, and 5 more give 3 s and 0 tenths.
    for (int i = 0; i < 25; ++i) record_clock_tick(1);
    EXPECT_EQ(player.rec_seconds, 2);
    EXPECT_EQ(player.rec_tenths, 5);
    for (int i = 0; i < 5; ++i) record_clock_tick(1);
    EXPECT_EQ(player.rec_seconds, 3);
    EXPECT_EQ(player.rec_tenths, 0);
}

// The line is the title, five dots, then what follows "StreamTitle='" as it stands, closing quote
// and semicolon included, cut to 40 characters. Metadata without that prefix adds nothing after
// the dots.
TEST_F(DisplayLogic, TickerLineFromStreamMetadata) {
    auto line = [&](const char* title, const std::string& meta) {
        return built([&](int32_t at) { return meta_ticker_text(title, meta.c_str(), at); });
    };
    EXPECT_EQ(line("Radio", "StreamTitle='Song';"), "Radio.....Song';");
    EXPECT_EQ(line("Radio", "StreamTitle='" + std::string(50, 'x') + "';"),
              "Radio....." + std::string(40, 'x'));
    EXPECT_EQ(line("Radio", "short"), "Radio.....");
    EXPECT_EQ(line("", "StreamTitle='"), ".....");
}

// The length is divided by 228 in integers before it is multiplied by the offset. For example,
// 228000 / 228 = 1000, times 114 gives 114000. A length of 227 divides to 0, so every offset gives
// 0. 2280 / 228 = 10, so offset -5 gives -50.
TEST_F(DisplayLogic, SeekPositionDividesTheLengthFirst) {
    struct Row {
        int32_t offset, length;
        int64_t position;
    } rows[] = {
        {0, 1000000, 0}, {114, 228000, 114000}, {227, 228, 227}, {100, 227, 0},  // below 228
        {10, 2280, 100}, {-5, 2280, -50},
    };
    for (const Row& r : rows) EXPECT_EQ(seek_position(r.offset, r.length), r.position);
}

TEST_F(DisplayLogic, RecordingNamesNeverReuseAnExistingFile) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("rt_names_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path old = fs::current_path();
    // free_record_name checks existing files in the current folder, so the test works inside its
    // own per-process folder and restores the old folder at the end.
    fs::current_path(dir);
    // 14:05:09 gives the base name 14_05_09. Each taken name pushes the choice on to _2, then _3.
    int32_t date = date_make(2024, 5, 1, 14, 5, 9);
    auto name = [&] { return built([&](int32_t at) { return free_record_name(date, at); }); };
    EXPECT_EQ(name(), "14_05_09.mp3");
    std::ofstream("14_05_09.mp3") << "first";
    EXPECT_EQ(name(), "14_05_09_2.mp3");
    std::ofstream("14_05_09_2.mp3") << "second";
    EXPECT_EQ(name(), "14_05_09_3.mp3");
    fs::current_path(old);
    fs::remove_all(dir);
}

}  // namespace
