// The player's windows, images, fonts and gadgets, made by number in a fixed order.
#include "app/layout.h"

#include "app/state.h"
#include "assets/assets.h"
#include "runtime/gadget/gadget.h"
#include "runtime/image/background.h"
#include "runtime/image/font.h"
#include "runtime/image/image.h"
#include "runtime/window/window.h"

namespace {

constexpr uint32_t kListText = 0x5F5F5F;    // RGB(95,95,95)
constexpr uint32_t kListBack = 0x181818;    // RGB(24,24,24)
constexpr uint32_t kLinkHover = 0x808080;   // RGB(128,128,128)
constexpr uint32_t kCloseHover = 0x0402CE;  // RGB(206,2,4)

void catch_asset(int32_t number, EmbeddedData data) {
    // Registers image `number` from bytes embedded in the program, without reading any file.
    img_catch(number, data.begin, static_cast<intptr_t>(data.size()));
}

void colour(int32_t gadget, uint32_t text, uint32_t back) {
    gad_set_color(gadget, 1, static_cast<int32_t>(text));
    gad_set_color(gadget, 2, static_cast<int32_t>(back));
}

// Each skin button is a 17x12 gadget without an image of its own, placed at y 55.
void button(int32_t gadget, int32_t x) {
    gad_image(gadget, x, 55, 17, 12, nullptr);
}

void panel_texts() {
    gad_text_ex(kGadTitle, player.title_x, 29, 111, 15, "Станция", 1);
    colour(kGadTitle, kPanelGrey, kPanelBlue);
    gad_set_font(kGadTitle, font_handle(kFontTicker));
    gad_text_ex(kGadClock, 13, 29, 111, 15, "Запись: 00:00:00", 1);
    colour(kGadClock, kPanelGrey, kPanelBlue);
    // The clock starts hidden, and so does the record button in `volume_and_switches`.
    gad_hide(kGadClock, 1);
}

void skin_buttons() {
    button(kGadPrevious, 13);
    button(kGadPause, 32);
    button(kGadPlay, 51);
    button(kGadRecord, 70);
    button(kGadNext, 89);
    button(kGadPlaylistButton, 108);
    gad_image(kGadHoverFrame, -89, 50, 23, 23, img_handle(kImgHoverFrame));
}

void volume_and_switches() {
    gad_image(kGadVolume, 135, 57, 90, 8, img_handle(kImgVolume));
    // Previous and next stay hidden until `show_file_look` shows them for local playback.
    gad_hide(kGadRecord, 1);
    gad_hide(kGadPrevious, 1);
    gad_hide(kGadNext, 1);
    gad_text(kGadVolumeValue, 230, 55, 15, 10, "50");
    // These are the same values as `kVolumeFill` and `kDark` in display.cpp.
    colour(kGadVolumeValue, 0x849D9E, 0x181818);
    gad_set_font(kGadVolumeValue, font_handle(kFontVolume));
    // The checkbox has zero size and is never seen; its state is the play-all switch.
    // `play_selected_file` sets it to 1 and `play_all_advance` reads it.
    gad_checkbox(kGadPlayAll, 0, 0, 0, 0, "");
    gad_set_state(kGadPlayAll, 0);
    // The bar is 228 pixels wide, the same width that `draw_position_bar` and `seek_position`
    // divide by.
    gad_image(kGadPosition, 11, 51, 228, 1, img_handle(kImgPosition));
}

void level_bars() {
    int32_t x = 128;
    // The same loop as in `draw_level_bars`: gadget numbers step by 5 and x steps by width plus
    // gap. With width 3 and gap 1 the bars start at x 128, 132, 136 and so on.
    for (int32_t offset = 0; offset <= player.bar_id_span; offset += 5) {
        gad_image(kGadFirstBar + offset, x, 29, player.bar_width, player.bar_height,
                  img_handle(kImgBar));
        x += player.bar_width + player.bar_gap;
    }
}

void close_link() {
    gad_link(kGadClose, 244, 1, 7, 7, "*", kCloseHover);
    gad_set_colors_ex(kGadClose, -1, kColorTransparent);
    gad_set_font(kGadClose, font_handle(kFontClose));
}

void list_link(int32_t gadget, int32_t x, int32_t width, const char* text) {
    gad_link(gadget, x, 9, width, 12, text, kLinkHover);
    colour(gadget, kListText, kListBack);
}

// The list box stands 2 pixels up and left of its panel and is larger than it, so the panel
// clips its border.
void list_panel(int32_t panel, int32_t box, int32_t x, int32_t y, int32_t height,
                int32_t box_height) {
    gad_container(panel, x, y, 234, height);
    // The box is 255 wide against the panel's 234.
    gad_listbox(box, -2, -2, 255, box_height);
    colour(box, kListText, kListBack);
    gad_close_list();
}

}  // namespace

void create_fonts() {
    // The ticker and the time read-out load the same face at the same size under different font
    // numbers.
    font_load(kFontTicker, "Glyphwire", 10, kFontHighQuality);
    font_load_plain(kFontClose, "Arial", 7);
    font_load_plain(kFontVolume, "Tahoma", 7);
    font_load(kFontTime, "Glyphwire", 10, kFontHighQuality);
}

void create_skin_images() {
    catch_asset(kImgMainSkin, asset_main_skin());
    catch_asset(kImgRecordSkin, asset_recording_skin());
    catch_asset(kImgHoverFrame, asset_hover_frame());
    catch_asset(kImgBarBackdrop, asset_bar_gradient());
    catch_asset(kImgListSkin, asset_playlist_skin());
}

void create_drawing_images() {
    img_create(kImgPosition, 228, 1);
    img_create(kImgVolume, 90, 8);
    img_create(kImgTicker, 226, 14);
    // The bar image is made the same size as each bar gadget, from the same `player` fields.
    img_create(kImgBar, player.bar_width, player.bar_height);
    img_create(kImgTime, 110, 17);
}

void open_main_window() {
    wnd_open(kMainWindow, 0, 0, 250, 73, "Окно", 0x90000001u);
    wnd_set_background_image(wnd_handle(kMainWindow),
                             static_cast<HBITMAP>(img_handle(kImgMainSkin)));
}

void create_main_gadgets() {
    gad_image(kGadTicker, 12, 13, 226, 14, img_handle(kImgTicker));
    gad_image(kGadTime, kParkTime, 28, 110, 17, img_handle(kImgTime));
    panel_texts();
    skin_buttons();
    volume_and_switches();
    level_bars();
    close_link();
}

intptr_t open_list_window() {
    // The list window opens with height 0. `slide_playlist_window` grows it to 330 when it is
    // shown.
    intptr_t opened = wnd_open(kListWindow, wnd_x(kMainWindow), wnd_y(kMainWindow) + kListOffsetY,
                               250, 0, "Плейлист", 0x80000000u);
    if (opened)
        wnd_set_background_image(wnd_handle(kListWindow),
                                 static_cast<HBITMAP>(img_handle(kImgListSkin)));
    return opened;
}

void create_list_gadgets() {
    list_link(kGadStationHeader, 7, 236,
              " ----------------------- Список станций ------------------------");
    // The x values 3000, 1300 and 800 place these gadgets outside the 250-wide window until
    // `show_playlist_view` moves them in.
    list_link(kGadOpenFile, 3000, 70, "Открыть mp3");
    list_link(kGadStationsLink, 1300, 100, "Список станций FM");
    list_panel(kGadPlaylistPanel, kGadPlaylistBox, 800, 42, 282, 288);
    list_panel(kGadStationPanel, kGadStationBox, 8, 21, 300, 310);
}

LRESULT main_window_callback(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    // Only moves of the main window are followed. Returning `kWndContinue` lets default handling
    // go on.
    if (hwnd == player.main_hwnd && msg == WM_MOVE)
        wnd_resize(kListWindow, wnd_x(kMainWindow), wnd_y(kMainWindow) + kListOffsetY, kKeep,
                   kKeep);
    return kWndContinue;
}
