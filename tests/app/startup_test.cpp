// Start-up on the headless display: the two windows and the gadgets by number, the station
// list file in its good and bad forms, and the settings file across two runs.
#include <string>
#include <vector>

#include "tests/app/player_fixture.h"

namespace app_test {
namespace {

using StartupTest = PlayerTest;

std::string cp1251(const char* text) {
    return text;  // literals of this program are Windows-1251 already
}

// The main window is 250 by 73 pixels, centred to within a pixel. The list window shares its left
// edge and width and starts 75 pixels below its top, which leaves 2 pixels under the main window.
TEST_F(StartupTest, WindowsAndGadgetsFollowTheLayout) {
    start();
    RECT main{}, list{};
    GetWindowRect(wnd_handle(kMainWindow), &main);
    GetWindowRect(wnd_handle(kListWindow), &list);
    EXPECT_EQ(main.right - main.left, 250);
    EXPECT_EQ(main.bottom - main.top, 73);
    int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR(main.left, (screen_w - 250) / 2, 1);
    EXPECT_NEAR(main.top, (screen_h - 73) / 2, 1);
    EXPECT_TRUE(IsWindowVisible(wnd_handle(kMainWindow)));
    EXPECT_FALSE(IsWindowVisible(wnd_handle(kListWindow)));
    EXPECT_EQ(list.left, main.left);
    EXPECT_EQ(list.top, main.top + 75);
    EXPECT_EQ(list.right - list.left, 250);

    // Bar numbers run from kGadFirstBar in steps of 5 up to +265, which makes 54 bars. The last,
    // index 53, sits at x 128 + 2 * 53 = 234, so bar i is at 128 + 2i.
    for (int32_t bar = kGadFirstBar; bar <= kGadFirstBar + 265; bar += 5)
        EXPECT_NE(gad_handle(bar), nullptr) << bar;
    EXPECT_EQ(gad_handle(304), nullptr);
    EXPECT_EQ(gad_x(kGadFirstBar + 265), 128 + 2 * 53);
    for (int32_t hidden : {kGadPrevious, kGadRecord, kGadNext, kGadClock})
        EXPECT_FALSE(IsWindowVisible(gad_handle(hidden))) << hidden;
    EXPECT_EQ(gad_x(kGadHoverFrame), -89);
    EXPECT_EQ(text_of(kGadVolumeValue), "50");
    EXPECT_EQ(text_of(kGadTitle), cp1251("Станция"));
    EXPECT_EQ(gad_x(kGadStationPanel), 8);
    // The playlist panel starts at x 800, past the 250-pixel width of the window.
    EXPECT_EQ(gad_x(kGadPlaylistPanel), 800);
    // The display font was installed into the fonts folder.
    EXPECT_TRUE(fs::exists(dir_ / "windows" / "FONTS" / "Glyphwire.TTF"));
}

// `name` labels the trace, `file` holds the contents of radio.pls, and `titles` are the rows
// expected in order.
struct PlsCase {
    const char* name;
    std::string file;  // empty: no file at all
    std::vector<std::string> titles;
};

std::string group_line() {
    return std::string("[") + "Всё подряд" + "]\r\n";
}

// From the cases: only entries under the group heading count, numbering stops at the first gap
// (File4 is never read), keys are case-blind with blanks trimmed, a missing title gives an empty
// row, and other keys are skipped.
TEST_F(StartupTest, StationListFileInItsForms) {
    const std::vector<PlsCase> cases = {
        {"missing", "", {}},
        {"empty", " ", {}},
        {"binary", std::string("\x00\xff\xfe[\x01\x02=\x80\n", 10) + std::string(300, '\x9c'), {}},
        {"no group", "File1=http://a/\r\nTitle1=A\r\n", {}},
        {"other group", "[Other]\r\nFile1=http://a/\r\nTitle1=A\r\n", {}},
        {"gap",
         group_line() + "File1=http://a/\r\nTitle1=A\r\nFile2=http://b/\r\nTitle2=B\r\n"
                        "File4=http://d/\r\nTitle4=D\r\n",
         {"A", "B"}},
        {"lower case and blanks",
         group_line() + "file1 =  http://a/  \r\n  title1=  Radio A  \n",
         {"Radio A"}},
        {"missing title, other keys",
         group_line() + "NumberOfEntries=2\r\nFile1=http://a/\r\nFile2=ftp://b/\r\nTitle2=B\r\n",
         {"", "B"}},
    };
    for (const PlsCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("radio.pls");
        // The "empty" case writes a single space, so it still has a file. Only the first case has
        // none.
        if (!c.file.empty()) write_file("radio.pls", c.file);
        start();
        ASSERT_EQ(gad_count_items(kGadStationBox), static_cast<int32_t>(c.titles.size()));
        for (size_t i = 0; i < c.titles.size(); ++i) {
            int32_t at = str_position();
            EXPECT_EQ(std::string(gad_get_item_text(kGadStationBox, static_cast<int32_t>(i), at)),
                      c.titles[i]);
            str_set_position(at);
        }
        stop();
        // Start and stop must leave radio.pls as it was: present exactly when the case wrote one.
        EXPECT_EQ(fs::exists("radio.pls"), !c.file.empty()) << "never written";
    }
}

TEST_F(StartupTest, AHundredThousandStations) {
    std::string file = group_line();
    for (int n = 1; n <= 100000; ++n)
        file += "File" + std::to_string(n) + "=http://127.0.0.1:1/" + std::to_string(n) +
                "\r\nTitle" + std::to_string(n) + "=Station " + std::to_string(n) + "\r\n";
    write_file("radio.pls", file);
    start();
    EXPECT_EQ(gad_count_items(kGadStationBox), 100000);
    int32_t at = str_position();
    // Row 99999 is the last of 100000, so its title is that of entry 100000.
    EXPECT_STREQ(gad_get_item_text(kGadStationBox, 99999, at), "Station 100000");
    str_set_position(at);
}

TEST_F(StartupTest, SettingsWrittenAtExitComeBackAtTheNextStart) {
    fs::create_directories("music");
    for (const char* name : {"a.wav", "b.WAV", "c.mp3", "notes.txt"})
        write_file(fs::path("music") / name, wav_bytes(50));
    std::string chosen = (dir_ / "music" / "c.mp3").string();
    start();
    str_assign(&player.chosen_file_path, chosen.c_str());
    // The playlist holds the folder of the chosen file: a.wav, b.WAV and c.mp3 count, and
    // notes.txt does not.
    fill_playlist();
    EXPECT_EQ(player.playlist_count, 3);
    gad_set_state(kGadPlaylistBox, 2);
    stop();

    // The exit writes imf.pcs with the chosen path. The next start must bring back the path, track
    // 2, selected row 2 and the three rows.
    std::string saved = read_file("imf.pcs");
    EXPECT_NE(saved.find(chosen), std::string::npos) << saved;
    start();
    EXPECT_EQ(std::string(player.chosen_file_path), chosen);
    EXPECT_EQ(player.track_index, 2);
    EXPECT_EQ(gad_get_state(kGadPlaylistBox), 2);
    EXPECT_EQ(gad_count_items(kGadPlaylistBox), 3);
}

TEST_F(StartupTest, BadSettingsStillStart) {
    static constexpr char kGarbage[] = "\xff\xfe\x00garbage=\x01\x02\n[[[";
    struct Row {
        const char* name;
        std::string file;
        int32_t track;
        int32_t selected;
    } rows[] = {
        {"garbage", std::string(kGarbage, sizeof kGarbage - 1), 0, 0},  // scans here
        {"vanished folder", "Путь=/no/such/folder/x.mp3\r\nПозиция=1\r\n", 1, -1},
        {"position past the end", "Путь=" + (dir_ / "a.wav").string() + "\r\nПозиция=7\r\n", 7, -1},
        {"no row selected", "Путь=" + (dir_ / "a.wav").string() + "\r\nПозиция=-1\r\n", -1, -1},
    };
    // The folder holds one file, a.wav, so a saved position of 7 is past the end. From the rows,
    // it is kept as the track while no row is selected.
    write_file(dir_ / "a.wav", wav_bytes(50));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        write_file("imf.pcs", r.file);
        // Each row starts and stops the player in turn, with the settings file rewritten before
        // each start.
        start();
        EXPECT_EQ(player.track_index, r.track);
        EXPECT_EQ(gad_get_state(kGadPlaylistBox), r.selected);
        stop();
    }
}

}  // namespace
}  // namespace app_test
