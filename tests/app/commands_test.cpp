// Commands through injected input on the headless display: the two views of the list window,
// volume, pause, previous/next and the play-all advance over a folder of short files, the
// open sequence (every row searched; a cancel changes nothing), and the hover frame.
#include <string>

#include "tests/app/player_fixture.h"

namespace app_test {
namespace {

using CommandsTest = PlayerTest;

// A folder of `count` short WAV files named t000.wav, t001.wav, ...; the player starts with
// the first of them chosen (through "imf.pcs").
void make_folder(const fs::path& dir, int count, int ms) {
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "t%03d.wav", i);
        write_file(dir / name, wav_bytes(ms));
    }
    write_file("imf.pcs", "Путь=" + (dir / "t000.wav").string() + "\r\nПозиция=-1\r\n");
}

int32_t selected_row() {
    return static_cast<int32_t>(gad_get_state(kGadPlaylistBox));
}

TEST_F(CommandsTest, ViewsSwapByMovingGadgets) {
    start();
    click(kGadPlaylistButton);  // the list window slides open
    click(kGadStationHeader);
    EXPECT_EQ(gad_x(kGadStationHeader), 800);
    EXPECT_EQ(gad_x(kGadStationPanel), 800);
    EXPECT_EQ(gad_x(kGadStationsLink), 130);
    EXPECT_EQ(gad_x(kGadOpenFile), 30);
    EXPECT_EQ(gad_x(kGadPlaylistPanel), 8);
    EXPECT_EQ(text_of(kGadTitle), "MP3 Player");
    click(kGadStationsLink);
    EXPECT_EQ(gad_x(kGadStationHeader), 8) << "back to 8, not to its first x 7";
    EXPECT_EQ(gad_x(kGadStationPanel), 8);
    EXPECT_EQ(gad_x(kGadStationsLink), 1300);
    EXPECT_EQ(gad_x(kGadOpenFile), 3000);
    EXPECT_EQ(gad_x(kGadPlaylistPanel), 800);
}

TEST_F(CommandsTest, VolumeIsThePixelOffsetIntoTheBar) {
    start();
    for (int dx : {0, 37, 89}) {
        click(kGadVolume, dx);
        EXPECT_EQ(player.volume_percent, dx);
        EXPECT_FLOAT_EQ(player.volume_level, dx / 100.0f);
        EXPECT_EQ(text_of(kGadVolumeValue), std::to_string(dx));
    }
}

TEST_F(CommandsTest, PlayAllAdvancesToTheLastRowAndStops) {
    make_folder(dir_ / "music", 3, 60);
    start();
    ASSERT_EQ(player.playlist_count, 3);
    // No row selected: the folder alone fails to open, and the armed play-all starts row 0.
    click(kGadPlay);
    EXPECT_EQ(gad_get_state(kGadPlayAll), 1);
    EXPECT_TRUE(turn_until([] { return selected_row() == 0 && player.current_stream != 0; }));
    EXPECT_TRUE(turn_until([] { return selected_row() == 2; }));
    EXPECT_TRUE(turn_until([] { return !BASS_ChannelIsActive(player.current_stream); }));
    settle(3);
    EXPECT_EQ(selected_row(), 2) << "the last row ends the advance";
    EXPECT_TRUE(IsWindowVisible(gad_handle(kGadPrevious)));
    EXPECT_FALSE(IsWindowVisible(gad_handle(kGadRecord)));
    EXPECT_EQ(gad_x(kGadTime), 13);
}

TEST_F(CommandsTest, PreviousAtTheFirstRowAndPauseHidesRecording) {
    make_folder(dir_ / "music", 2, 3000);
    start();
    gad_set_state(kGadPlaylistBox, 0);
    click(kGadPlay);
    ASSERT_NE(player.current_stream, 0u);
    click(kGadNext);
    EXPECT_EQ(selected_row(), 1);
    click(kGadNext);
    EXPECT_EQ(selected_row(), 1) << "next at the last row does nothing";
    click(kGadPrevious);
    EXPECT_EQ(selected_row(), 0);
    HSTREAM first = player.current_stream;
    click(kGadPrevious);
    EXPECT_EQ(player.current_stream, first) << "previous at row 0 does nothing";
    gad_hide(kGadRecord, 0);
    click(kGadPause);
    EXPECT_EQ(player.paused, 1);
    EXPECT_FALSE(IsWindowVisible(gad_handle(kGadRecord)));
    EXPECT_EQ(BASS_ChannelIsActive(player.current_stream), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
    click(kGadPause);
    EXPECT_EQ(player.paused, 0);
    EXPECT_TRUE(IsWindowVisible(gad_handle(kGadRecord)));
}

TEST_F(CommandsTest, OpeningAFileFindsItsRowPastTheThousandth) {
    make_folder(dir_ / "many", 1500, 20);
    start();
    open_chosen_file((dir_ / "many" / "t1234.wav").string().c_str());
    EXPECT_EQ(player.playlist_count, 1500);
    int32_t row = selected_row();
    ASSERT_GE(row, 0);
    EXPECT_EQ(text_of(kGadPlaylistBox), "t1234.wav");
    EXPECT_NE(std::string(player.ticker_text).find("t1234.wav"), std::string::npos);
    EXPECT_EQ(std::string(player.chosen_file_name), "t1234.wav");
}

TEST_F(CommandsTest, UnreadableNamesAndFoldersOfOtherFiles) {
    fs::create_directories(dir_ / "mixed");
    for (const char* name : {"a.MP3", "b.txt", "c.wav", "d.ogg", ".mp3", "mp3", "x.mid"})
        write_file(dir_ / "mixed" / name, "not audio");
    write_file(dir_ / "mixed" / "\xe4\xb8\xad\xe6\x96\x87.wav", wav_bytes(20));  // not in 1251
    fs::create_directories(dir_ / "mixed" / "folder.wav");
    write_file("imf.pcs", "Путь=" + (dir_ / "mixed" / "c.wav").string() + "\r\n");
    start();
    EXPECT_EQ(player.playlist_count, 6);  // a.MP3 c.wav .mp3 x.mid, the CJK name, folder.wav
    for (int32_t row = 0; row < player.playlist_count; ++row) {
        gad_set_state(kGadPlaylistBox, row);
        play_selected_file();  // unreadable rows give no stream, and nothing breaks
    }
}

TEST_F(CommandsTest, HoverFrameFollowsTheCursorInTheProceduresOrder) {
    start();
    auto move_to = [](int32_t gadget) {
        POINT p = centre_of(gadget);
        headless::inject_mouse_move(p.x, p.y);
        settle();
    };
    move_to(kGadPause);
    EXPECT_EQ(gad_x(kGadHoverFrame), 32);
    move_to(kGadPlay);
    EXPECT_EQ(gad_x(kGadHoverFrame), 51) << "left to right: parked, then placed";
    move_to(kGadRecord);  // hidden, but its place still counts
    EXPECT_EQ(gad_x(kGadHoverFrame), 70);
    move_to(kGadPrevious);
    EXPECT_EQ(gad_x(kGadHoverFrame), -100) << "right to left: the later procedure parks it";
    move_to(kGadPrevious);
    EXPECT_EQ(gad_x(kGadHoverFrame), 13);
    click(kGadPlaylistButton);  // a click does not move the frame
    EXPECT_EQ(player.playlist_shown, 1);
    EXPECT_TRUE(IsWindowVisible(wnd_handle(kListWindow)));
    RECT list{};
    GetWindowRect(wnd_handle(kListWindow), &list);
    EXPECT_EQ(list.bottom - list.top, kListFullHeight);
    POINT away = centre_of(kGadTicker);
    headless::inject_mouse_move(away.x, away.y);
    settle();
    EXPECT_EQ(gad_x(kGadHoverFrame), -100);
}

TEST_F(CommandsTest, TheListWindowFollowsTheMainWindow) {
    start();
    SetWindowPos(wnd_handle(kMainWindow), nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    settle();
    EXPECT_EQ(wnd_x(kListWindow), 40);
    EXPECT_EQ(wnd_y(kListWindow), 50 + 75);
}

}  // namespace
}  // namespace app_test
