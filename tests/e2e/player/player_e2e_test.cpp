// The player as a person uses it: the real program on its own X server (Xvfb), its sound going
// to SDL's disk output, a station list naming a real Icecast mount on loopback that ffmpeg feeds
// with a 1 kHz tone, and a folder of WAV tones for the local playlist. xdotool clicks and drags;
// the test reads the X windows' places, screenshots, the sound file, the recording (against its
// own connection to the mount) and the settings file. Every wait polls until a deadline.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/support/stream_tap.h"
#include "tests/e2e/support/tone_runs.h"
#include "tests/e2e/support/x_session.h"
#include "tests/platform/bass/support/audio_files.h"
#include "tests/platform/bass/support/disk_output.h"
#include "tests/platform/bass/support/icecast.h"

namespace {

namespace fs = std::filesystem;
using e2e::Rect;
using e2e::Rgb;
using e2e::Screenshot;

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kMainW = 250, kMainH = 73;
constexpr int kListW = 250, kListH = 330, kListGap = 75;
// Places inside the main window.
constexpr Rect kTicker{12, 13, 226, 14};
constexpr Rect kTitle{13, 29, 111, 15};
constexpr Rect kRecordButton{70, 55, 17, 12};
constexpr Rect kPlaylistButton{108, 55, 17, 12};
constexpr Rect kCloseLink{244, 1, 7, 7};
// A point of the main window's body that no gadget covers.
constexpr int kBodyX = 5, kBodyY = 40;
// The station list inside the list window (its container's origin).
constexpr int kStationsX = 8, kStationsY = 21;
// Places inside the list window: the station view's header link, which switches to the
// playlist view, and the playlist's panel there.
constexpr Rect kStationHeader{7, 9, 236, 12};
constexpr Rect kPlaylistPanel{8, 42, 234, 282};
// The playlist's first row starts this far below its panel's top.
constexpr int kPlaylistRowsY = 0;

const Rgb kPanelBlue{9, 93, 197}, kPanelRed{255, 26, 25}, kListBack{24, 24, 24};
// The selected row of a list box.
const Rgb kSelectedRow{0, 120, 215};

std::string centre(const Rect& r, int wx, int wy) {
    return std::to_string(wx + r.x + r.w / 2) + " " + std::to_string(wy + r.y + r.h / 2);
}

Rect moved(const Rect& r, int x, int y) {
    return {r.x + x, r.y + y, r.w, r.h};
}

class PlayerEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "identify"})
            if (!e2e::on_path(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        std::string missing = testaudio::IcecastServer::missing_tools();
        if (!missing.empty()) GTEST_SKIP() << missing << " (scripts/setup installs it)";
        // The screenshots of every test of one run stay side by side.
        static bool cleared = false;
        fs::create_directories(shots_);
        if (!cleared)
            for (const auto& old : fs::directory_iterator(shots_)) fs::remove(old.path());
        cleared = true;
        std::string error;
        ASSERT_TRUE(x_.start(kScreenW, kScreenH, shots_ + "/xvfb.log", &error)) << error;
        ASSERT_TRUE(icecast_.start()) << icecast_.log_tail();
        ASSERT_TRUE(icecast_.set_title("Tone One")) << icecast_.log_tail();
        work_ = dir_.path("home");
        fs::create_directories(work_ / "windows");
        // Narrow literals are compiled to Windows-1251, the station list's code page.
        std::string pls = std::string("[Всё подряд]\r\nNumberOfEntries=1\r\nFile1=") +
                          icecast_.mount_url() + "\r\nTitle1=" + kStationTitle +
                          "\r\nVersion=2\r\n";
        testaudio::write_file(work_ / "radio.pls", pls);
    }
    void TearDown() override { e2e::stop(&player_); }

    void start_player() {
        setenv("RADIOTOLK_DISPLAY", "sdl", 1);
        setenv("RADIOTOLK_WINDIR", (work_ / "windows").c_str(), 1);
        testaudio::use_disk_output(sound_file());
        // Under the address sanitizer, the X and D-Bus libraries that SDL loads keep a few
        // allocations past exit, which the leak check would turn into a failed exit. The
        // program's own code is checked for leaks by the tests on the headless display.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = asan && *asan ? std::string(asan) + ":" : std::string();
        setenv("ASAN_OPTIONS", (options + "detect_leaks=0").c_str(), 1);
        player_ = e2e::spawn({E2E_PLAYER_PATH}, shots_ + "/radiotolk.log", work_.string());
        ASSERT_GT(player_, 0);
    }

    fs::path sound_file() const { return dir_.path("sound.raw"); }

    // The player's mapped X window of the given size, if there is exactly one: its X id and
    // place.
    std::optional<std::pair<std::string, Rect>> shown_window_with_id(int w, int h) {
        std::optional<std::pair<std::string, Rect>> found;
        for (const std::string& id : e2e::visible_windows_of(player_)) {
            auto r = e2e::window_geometry(id);
            if (r && r->w == w && r->h == h) {
                if (found) return std::nullopt;
                found = {id, *r};
            }
        }
        return found;
    }
    std::optional<Rect> shown_window(int w, int h) {
        auto found = shown_window_with_id(w, h);
        return found ? std::optional<Rect>(found->second) : std::nullopt;
    }

    // Takes screenshots until `ok` holds for one or the deadline passes; the last one is kept
    // under `name` in the screenshot folder.
    Screenshot screenshot_until(const std::string& name,
                                const std::function<bool(const Screenshot&)>& ok) {
        Screenshot last;
        e2e::eventually([&] {
            auto shot = e2e::take_screenshot(shots_ + "/" + name);
            if (!shot) return false;
            last = std::move(*shot);
            return ok(last);
        });
        return last;
    }

    // A click as a person makes it: the pointer arrives, moves a little, then presses.
    void click(const std::string& at) {
        ASSERT_TRUE(e2e::xdotool("mousemove " + at));
        int x = 0, y = 0;
        std::sscanf(at.c_str(), "%d %d", &x, &y);
        ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(x + 1) + " " + std::to_string(y) +
                                 " click 1"));
    }

    void double_click(int x, int y) {
        ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)));
        ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(x + 1) + " " + std::to_string(y) +
                                 " click --repeat 2 --delay 80 1"));
    }

    // The started player's main window, once it is mapped.
    Rect main_window() {
        std::optional<Rect> win;
        EXPECT_TRUE(e2e::eventually([&] {
            return (win = shown_window(kMainW, kMainH)).has_value();
        })) << "no 250x73 window of the player on "
            << x_.display();
        return win.value_or(Rect{});
    }

    // The playlist button of the main window at `win` slides the list window open.
    std::optional<Rect> open_list_window(const Rect& win) {
        click(centre(kPlaylistButton, win.x, win.y));
        std::optional<Rect> list;
        e2e::eventually([&] { return (list = shown_window(kListW, kListH)).has_value(); });
        return list;
    }

    // The close link ends the program; true with its exit status when it did. One click, as a
    // person makes it, whichever of the player's windows had the input focus.
    bool close_through_link(const Rect& win, int* status) {
        click(centre(kCloseLink, win.x, win.y));
        bool exited = e2e::eventually([&] { return waitpid(player_, status, WNOHANG) == player_; },
                                      std::chrono::seconds(10));
        if (exited) player_ = -1;
        return exited;
    }

    static constexpr const char* kStationTitle = "Тестовый тон";
    const std::string shots_ = E2E_SCREENSHOT_DIR;
    e2e::XServer x_;
    testaudio::IcecastServer icecast_;
    testaudio::TempDir dir_;
    fs::path work_;
    pid_t player_ = -1;
};

// A recording's name: the time of day as HH_MM_SS, perhaps a numeric suffix, then ".mp3".
bool is_recording_name(const std::string& name) {
    auto digits = [&](size_t from, size_t to) {
        return to <= name.size() && from < to &&
               std::all_of(name.begin() + from, name.begin() + to, ::isdigit);
    };
    if (name.size() < 12 || !name.ends_with(".mp3")) return false;
    if (!digits(0, 2) || name[2] != '_' || !digits(3, 5) || name[5] != '_' || !digits(6, 8))
        return false;
    return name.size() == 12 || (name[8] == '_' && digits(9, name.size() - 4));
}

std::vector<fs::path> recordings(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (is_recording_name(e.path().filename().string())) found.push_back(e.path());
    return found;
}

TEST_F(PlayerEndToEnd, StartListDragPlayRecordAndClose) {
    start_player();

    // Start-up: the 250x73 main window, centred, with the blue panel under the ticker.
    std::optional<Rect> win;
    ASSERT_TRUE(e2e::eventually([&] { return (win = shown_window(kMainW, kMainH)).has_value(); }))
        << "no 250x73 window of the player on " << x_.display();
    EXPECT_NEAR(win->x, (kScreenW - kMainW) / 2, 1);
    EXPECT_NEAR(win->y, (kScreenH - kMainH) / 2, 1);
    EXPECT_FALSE(shown_window(kListW, kListH)) << "the list window is open at start";
    Rect ticker = moved(kTicker, win->x, win->y);
    Screenshot startup = screenshot_until("1_startup.png", [&](const Screenshot& s) {
        return s.count(ticker, kPanelBlue) > ticker.w * ticker.h / 2;
    });
    EXPECT_GT(startup.count(ticker, kPanelBlue), ticker.w * ticker.h / 2)
        << "the ticker's panel is not blue";
    EXPECT_LT(startup.count(ticker, kPanelBlue), ticker.w * ticker.h) << "no ticker text";
    EXPECT_EQ(startup.at(win->x - 2, win->y + 10), (Rgb{0, 0, 0})) << "outside the window";

    // The playlist button slides the list window open under the main window.
    click(centre(kPlaylistButton, win->x, win->y));
    std::optional<Rect> list;
    ASSERT_TRUE(e2e::eventually([&] { return (list = shown_window(kListW, kListH)).has_value(); }))
        << "the list window did not open at full height";
    EXPECT_EQ(list->x, win->x);
    EXPECT_EQ(list->y, win->y + kListGap);
    // The station's row: text on the list's dark background.
    Rect row{list->x + kStationsX, list->y + kStationsY, 200, 14};
    Screenshot opened = screenshot_until("2_list_open.png", [&](const Screenshot& s) {
        return s.count(row, kListBack) < row.w * row.h - 30;
    });
    EXPECT_GT(opened.count(row, kListBack), row.w * row.h / 2) << "the list's skin is not shown";
    EXPECT_LT(opened.count(row, kListBack), row.w * row.h - 30) << "the station's row is empty";

    // Dragging the main window by its body: the list window follows it.
    const int dx = -120, dy = -200;
    int from_x = win->x + kBodyX, from_y = win->y + kBodyY;
    ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(from_x) + " " + std::to_string(from_y) +
                             " mousedown 1"));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(from_x + dx * step / 4) + " " +
                                 std::to_string(from_y + dy * step / 4)));
    ASSERT_TRUE(e2e::xdotool("mouseup 1"));
    Rect to{win->x + dx, win->y + dy, kMainW, kMainH};
    EXPECT_TRUE(e2e::eventually([&] {
        win = shown_window(kMainW, kMainH);
        return win && win->x == to.x && win->y == to.y;
    })) << "the main window is at "
        << win.value_or(Rect{}) << ", not " << to;
    ASSERT_TRUE(win);
    EXPECT_TRUE(e2e::eventually([&] {
        list = shown_window(kListW, kListH);
        return list && list->x == to.x && list->y == to.y + kListGap;
    })) << "the list window is at "
        << list.value_or(Rect{}) << ", not under the main window at " << to;
    ticker = moved(kTicker, win->x, win->y);
    Rect title = moved(kTitle, win->x, win->y);
    Screenshot dragged = screenshot_until("3_dragged.png", [&](const Screenshot& s) {
        return s.count(ticker, kPanelBlue) > ticker.w * ticker.h / 2;
    });
    EXPECT_GT(dragged.count(ticker, kPanelBlue), ticker.w * ticker.h / 2)
        << "the main window is not drawn at its new place";

    // A double click on the station: the tone plays and the title panel changes.
    int row_x = list->x + kStationsX + 40, row_y = list->y + kStationsY + 6;
    ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(row_x) + " " + std::to_string(row_y)));
    ASSERT_TRUE(e2e::xdotool("mousemove " + std::to_string(row_x + 1) + " " +
                             std::to_string(row_y) + " click --repeat 2 --delay 80 1"));
    testaudio::ToneStats tone;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            tone = testaudio::analyse_disk_output(sound_file());
            return tone.loud_seconds > 1.5;
        },
        std::chrono::seconds(30)))
        << "loud for " << tone.loud_seconds << " s in " << sound_file();
    EXPECT_NEAR(tone.frequency, 1000, 30);
    Screenshot playing = screenshot_until(
        "4_playing.png", [&](const Screenshot& s) { return s.differing(dragged, title) > 20; });
    EXPECT_GT(playing.differing(dragged, title), 20) << "the title panel did not change";
    EXPECT_GT(playing.count(ticker, kPanelBlue), ticker.w * ticker.h / 2);

    // A listener of the test's own on the same mount, connected before the recording starts
    // and reading until it has stopped: the recording must be one unbroken run of its bytes.
    e2e::StreamTap tap;
    tap.start(icecast_.mount_url());
    ASSERT_TRUE(e2e::eventually([&] { return tap.size() > 0; }))
        << "the test's own connection got nothing: " << tap.error();

    // Recording on: the panel turns red and a file named after the time of day grows.
    click(centre(kRecordButton, win->x, win->y));
    Screenshot red = screenshot_until("5_recording.png", [&](const Screenshot& s) {
        return s.count(ticker, kPanelRed) > ticker.w * ticker.h / 2;
    });
    EXPECT_GT(red.count(ticker, kPanelRed), ticker.w * ticker.h / 2) << "the panel is not red";
    std::vector<fs::path> files;
    EXPECT_TRUE(e2e::eventually([&] {
        files = recordings(work_);
        return files.size() == 1 && fs::file_size(files[0]) > 32 * 1024;
    })) << "no recording of 32 KiB in "
        << work_;

    // Recording off: the panel is blue again and the file holds an MP3 stream.
    click(centre(kRecordButton, win->x, win->y));
    Screenshot blue = screenshot_until("6_recorded.png", [&](const Screenshot& s) {
        return s.count(ticker, kPanelBlue) > ticker.w * ticker.h / 2;
    });
    EXPECT_GT(blue.count(ticker, kPanelBlue), ticker.w * ticker.h / 2)
        << "the panel did not turn blue again";
    EXPECT_EQ(blue.count(ticker, kPanelRed), 0);
    ASSERT_EQ(files.size(), 1u);
    auto probe =
        e2e::run("ffprobe -v error -show_entries format=format_name,duration -of csv=p=0 '" +
                 files[0].string() + "'");
    ASSERT_TRUE(probe) << files[0] << " is not a media file";
    EXPECT_EQ(probe->substr(0, 4), "mp3,") << *probe;
    EXPECT_GT(std::atof(probe->c_str() + 4), 1.5) << *probe;

    // The recording holds the mount's bytes as they came, none left out, none added, and no
    // metadata blocks in between: all of it occurs as one contiguous run in what the test read.
    std::string recorded = testaudio::read_file(files[0]);
    ASSERT_GT(recorded.size(), 32u * 1024) << files[0];
    auto holds_recording = [&](const std::string& heard) {
        return std::search(heard.begin(), heard.end(),
                           std::boyer_moore_searcher(recorded.begin(), recorded.end())) !=
               heard.end();
    };
    bool found =
        e2e::eventually([&] { return holds_recording(tap.bytes()); }, std::chrono::seconds(10));
    tap.stop();
    std::string heard = tap.bytes();
    EXPECT_TRUE(found) << "the " << recorded.size() << " bytes of " << files[0]
                       << " are not one run of the " << heard.size()
                       << " bytes the test read from the mount " << tap.error()
                       << "; its first KiB occurs there: "
                       << (heard.find(recorded.substr(0, 1024)) != std::string::npos);

    // The close link ends the program cleanly and leaves the settings file.
    int status = -1;
    ASSERT_TRUE(close_through_link(*win, &status)) << "the player did not exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(fs::exists(work_ / "imf.pcs"));
}

// The keys of a settings file written as "key = value" or "key=value" lines.
std::map<std::string, std::string> settings_keys(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(testaudio::read_file(file));
    auto trim = [](std::string t) {
        while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
        while (!t.empty() && t.front() == ' ') t.erase(0, 1);
        return t;
    };
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    return keys;
}

// What the playlist panel shows: the band of the selected row and the rows with text.
struct PlaylistLook {
    int selected_top = -1, selected_height = 0;
    int selected_row(int rows_top) const {
        return selected_height ? (selected_top - rows_top) / selected_height : -1;
    }
};

PlaylistLook playlist_look(const Screenshot& s, const Rect& panel) {
    PlaylistLook look;
    for (int y = panel.y; y < panel.y + panel.h; ++y) {
        bool selected = s.count({panel.x, y, panel.w, 1}, kSelectedRow) > panel.w / 3;
        if (selected && look.selected_top < 0) look.selected_top = y;
        if (selected && y == look.selected_top + look.selected_height) ++look.selected_height;
    }
    return look;
}

// Pixels of a row of the playlist panel that are text: neither the list's background nor the
// selection's.
int text_pixels(const Screenshot& s, const Rect& panel, int row, int row_h) {
    Rect band{panel.x, panel.y + kPlaylistRowsY + row * row_h, 150, row_h};
    return band.w * band.h - s.count(band, kListBack) - s.count(band, kSelectedRow);
}

TEST_F(PlayerEndToEnd, PlaylistPlaysAllRowsAndSettingsSurviveRestart) {
    // A folder of three WAV tones (and a file that is no sound). The rows come in the order of
    // the folder's scan, which the test reads the same way.
    const fs::path music = work_ / "music";
    fs::create_directories(music);
    const std::map<std::string, double> tone_of{
        {"low.wav", 400}, {"mid.wav", 800}, {"high.wav", 1600}};
    for (const auto& [name, hz] : tone_of)
        testaudio::write_wav(music / name, 44100, 2, testaudio::sine(hz, 44100, 2, 2.0));
    testaudio::write_file(music / "notes.txt", "not a sound");
    std::vector<std::string> rows;
    for (const auto& e : fs::directory_iterator(music))
        if (e.path().extension() == ".wav") rows.push_back(e.path().filename().string());
    ASSERT_EQ(rows.size(), 3u);
    std::vector<double> tones;
    for (const std::string& row : rows) tones.push_back(tone_of.at(row));

    // The settings name a file of the folder and its row; start-up fills the playlist from them.
    const std::string chosen = (music / rows[1]).string();
    testaudio::write_file(work_ / "imf.pcs", std::string("Путь=") + chosen + "\r\nПозиция=1\r\n");
    start_player();
    Rect win = main_window();
    ASSERT_GT(win.w, 0);

    // The playlist button opens the list window; its header link switches to the playlist.
    std::optional<Rect> list = open_list_window(win);
    ASSERT_TRUE(list) << "the list window did not open at full height";
    click(centre(kStationHeader, list->x, list->y));
    Rect panel = moved(kPlaylistPanel, list->x, list->y);
    const int rows_top = panel.y + kPlaylistRowsY;
    Screenshot shown = screenshot_until("7_playlist_restored.png", [&](const Screenshot& s) {
        return playlist_look(s, panel).selected_row(rows_top) == 1;
    });
    PlaylistLook look = playlist_look(shown, panel);
    ASSERT_GT(look.selected_height, 8) << "no selected row in the playlist";
    EXPECT_EQ(look.selected_row(rows_top), 1) << "the saved row is not the selected one";
    const int row_h = look.selected_height;
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(text_pixels(shown, panel, row, row_h), 20) << "row " << row << " has no text";
    EXPECT_EQ(text_pixels(shown, panel, 3, row_h), 0) << "a fourth row: the text file is listed";

    // A double click on the first row plays it, and at its end the next rows follow by
    // themselves: the tones come out in the rows' order.
    double_click(panel.x + 40, rows_top + row_h / 2);
    Screenshot first = screenshot_until("8_first_row_playing.png", [&](const Screenshot& s) {
        return playlist_look(s, panel).selected_row(rows_top) == 0;
    });
    EXPECT_EQ(playlist_look(first, panel).selected_row(rows_top), 0);
    // Each file lasts 2 s; the wait ends once a third tone has played that long.
    std::vector<e2e::ToneRun> runs;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            runs = e2e::tone_runs(sound_file(), tones);
            return runs.size() >= 3 && runs[2].seconds > 1.7;
        },
        std::chrono::seconds(30)))
        << "heard " << ::testing::PrintToString(runs);
    Screenshot last = screenshot_until("9_played_all.png", [&](const Screenshot& s) {
        return playlist_look(s, panel).selected_row(rows_top) == 2;
    });
    EXPECT_EQ(playlist_look(last, panel).selected_row(rows_top), 2)
        << "the last row played is not the selected one";

    // Exit writes the chosen file (playing other rows does not change it) and the selected row.
    int status = -1;
    ASSERT_TRUE(close_through_link(win, &status)) << "the player did not exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // All the sound of the run: each row played once, whole, in order, and nothing after the
    // last row.
    runs = e2e::tone_runs(sound_file(), tones);
    EXPECT_EQ(e2e::tone_order(runs), (std::vector<int>{0, 1, 2}))
        << "heard " << ::testing::PrintToString(runs) << " for the rows " << rows[0] << ", "
        << rows[1] << ", " << rows[2];
    for (const e2e::ToneRun& run : runs) {
        EXPECT_GT(run.seconds, 1.7) << "a file was cut short: " << run;
        EXPECT_LT(run.seconds, 2.3) << "a file played on too long: " << run;
    }
    auto keys = settings_keys(work_ / "imf.pcs");
    EXPECT_EQ(keys["Путь"], chosen);
    EXPECT_EQ(keys["Позиция"], "2");

    // The next start restores them: the same rows, the last played one selected.
    start_player();
    win = main_window();
    ASSERT_GT(win.w, 0);
    list = open_list_window(win);
    ASSERT_TRUE(list) << "the list window did not open again";
    click(centre(kStationHeader, list->x, list->y));
    panel = moved(kPlaylistPanel, list->x, list->y);
    Screenshot again = screenshot_until("10_restarted.png", [&](const Screenshot& s) {
        return playlist_look(s, panel).selected_row(panel.y + kPlaylistRowsY) == 2;
    });
    EXPECT_EQ(playlist_look(again, panel).selected_row(panel.y + kPlaylistRowsY), 2)
        << "the saved row is not selected after the restart";
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(text_pixels(again, panel, row, row_h), 20) << "row " << row << " is missing";
    EXPECT_EQ(text_pixels(again, panel, 3, row_h), 0);
    ASSERT_TRUE(close_through_link(win, &status)) << "the player did not exit the second time";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    keys = settings_keys(work_ / "imf.pcs");
    EXPECT_EQ(keys["Путь"], chosen);
    EXPECT_EQ(keys["Позиция"], "2");
}

}  // namespace
