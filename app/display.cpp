// The drawn parts of the main window, redrawn on every tick of the 35 ms window timer: the
// ticker, the 54 level bars, the volume bar, the time read-out and the position bar. And the
// recording clock, on its own 100 ms multimedia timer.
#include <cmath>

#include "app/audio.h"
#include "app/layout.h"
#include "app/player.h"
#include "app/state.h"
#include "app/text.h"
#include "runtime/gadget/gadget.h"
#include "runtime/image/draw.h"
#include "runtime/image/font.h"
#include "runtime/image/image.h"
#include "runtime/string/mem.h"
#include "runtime/string/str.h"
#include "runtime/system/date.h"

namespace {

constexpr uint32_t kDark = 0x181818;          // RGB(24,24,24)
constexpr uint32_t kVolumeFill = 0x849D9E;    // RGB(158,157,132)
constexpr uint32_t kVolumeBase = 0x474747;    // RGB(71,71,71)
constexpr uint32_t kPositionFill = 0x656565;  // RGB(101,101,101)
constexpr int32_t kFftFloats = 1026;

int32_t nearest(double value) {
    return static_cast<int32_t>(std::nearbyint(value));  // ties to even
}

// Begins drawing on an image; false when it cannot be drawn on.
bool begin(int32_t image) {
    return draw_start(img_output(image)) != nullptr;
}

void show(int32_t gadget, int32_t image) {
    gad_set_state(gadget, reinterpret_cast<intptr_t>(img_handle(image)));
}

void draw_ticker() {
    // When the ticker image cannot be drawn on, the procedure returns before `ticker_x` is
    // advanced, so the ticker pauses for that tick instead of skipping a step.
    if (!begin(kImgTicker)) return;
    draw_box(0, 0, 226, 14, player.panel_back_colour);
    draw_back_color(player.panel_back_colour);
    // Measured in the font every drawing starts with, before the ticker font is chosen.
    int32_t width = draw_text_width(player.ticker_text ? player.ticker_text : "");
    // For example, x 10 with step 1.5 gives 8.5. Once the result drops below -20 minus the text
    // width (below -120 for a width of 100), it jumps back to 230, right of the 226-pixel strip.
    player.ticker_x = ticker_advance(player.ticker_x, player.ticker_step, width);
    draw_font(font_handle(kFontTicker));
    draw_text(nearest(player.ticker_x), 0, player.ticker_text ? player.ticker_text : "",
              player.panel_text_colour);
    draw_stop();
    show(kGadTicker, kImgTicker);
}

void draw_one_bar(int32_t value) {
    if (!begin(kImgBar)) return;
    draw_image(img_handle(kImgBarBackdrop), 0, 0, 111, 17);
    // Covers the part of the gradient backdrop from `bar_clear_y` down with the panel colour. The
    // lit part and its cap are then drawn on top of that, from the bottom up.
    draw_box(0, player.bar_clear_y, 20, player.bar_height, player.panel_back_colour);
    // The lit part rises `value` pixels from the bottom edge of the image. A value of 0 draws a
    // box of zero height.
    draw_box(0, player.bar_height - value, 20, value, player.panel_text_colour);
    // The top sixth of the lit part is drawn in white. A value of 30 gives a 5-pixel cap, while
    // values under 6 give no cap because of integer division.
    draw_box(0, player.bar_height - value, 20, value / 6, kPanelWhite);
    draw_stop();
}

void draw_level_bars() {
    float* fft = nullptr;
    // Allocates 1025 floats, one more than the 1024 magnitudes that BASS_DATA_FFT2048 writes. The
    // buffer is allocated and freed on every tick, and when allocation fails no bar is redrawn
    // that tick.
    mem_array_alloc(kFftFloats - 1, sizeof(float), nullptr, reinterpret_cast<void**>(&fft), 0);
    if (!fft) return;
    BASS_ChannelGetData(player.current_stream, fft, BASS_DATA_FFT2048);
    // `i` serves both as the FFT bin and as the gadget offset, so the bar on gadget 303 + i shows
    // bin i. With a span of 265 this gives 54 bars that sample bins 0, 5, ..., 265.
    for (int32_t i = 0; i <= player.bar_id_span; i += 5) {
        // One bar image is redrawn for each bar and handed to that bar's gadget straight away,
        // before the next bar redraws it.
        draw_one_bar(level_bar_value(fft[i]));
        show(kGadFirstBar + i, kImgBar);
    }
    mem_array_free(fft);
}

void read_stream_title() {
    HSTREAM stream = player.current_stream;
    if (!stream) return;
    // The tags are fetched again on every tick, so a change of the stream title reaches the ticker
    // within one tick. Local files have no META tags and leave `ticker_text` alone.
    player.stream_meta = BASS_ChannelGetTags(stream, BASS_TAG_META);
    if (!player.stream_meta) return;
    // The text is built in the shared string builder past its current end. It is copied into
    // `ticker_text`, and only then is the position restored, which releases the scratch space.
    int32_t at = str_position();
    str_assign(&player.ticker_text, meta_ticker_text(player.station_title, player.stream_meta, at));
    str_set_position(at);
}

void draw_volume() {
    if (!begin(kImgVolume)) return;
    draw_box(0, 0, 100, 8, kDark);
    // The fill is `volume_percent` pixels wide, so 50 % fills 50 pixels.
    draw_box(0, 0, player.volume_percent, 5, kVolumeFill);
    // 54 dark one-pixel lines at x = 1, 3, ..., 107 cut the fill into segments.
    for (int32_t j = 0; j < 54; ++j) draw_line_xy(1 + 2 * j, 0, 1 + 2 * j, 5, kDark);
    draw_line_xy(0, 0, 0, 4, kVolumeFill);
    draw_line_xy(0, 7, 100, 7, kVolumeBase);
    draw_stop();
    show(kGadVolume, kImgVolume);
}

void read_position_and_length() {
    HSTREAM stream = player.current_stream;
    QWORD position = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    // Both values are rounded to whole seconds with ties to even. They are stored in `player` for
    // the read-out, the position bar and `seek_from_mouse`.
    player.position_seconds = nearest(BASS_ChannelBytes2Seconds(stream, position));
    player.stream_length = static_cast<int32_t>(BASS_ChannelGetLength(stream, BASS_POS_BYTE));
    player.length_seconds = nearest(
        BASS_ChannelBytes2Seconds(stream, static_cast<QWORD>(int64_t{player.stream_length})));
}

void draw_time_readout() {
    // A stopped stream, or handle 0, leaves the last read-out on screen. A paused stream still
    // counts as active, so it keeps being redrawn.
    if (!BASS_ChannelIsActive(player.current_stream)) return;
    if (!begin(kImgTime)) return;
    int32_t at = str_position();
    draw_box(0, 0, 110, 17, kPanelBlue);
    draw_mode(kModeTransparent);
    draw_font(font_handle(kFontTime));
    // Both texts are built at the same builder offset, so the length has to be drawn before
    // `position_text` overwrites it.
    draw_text(65, 1, length_text(player.length_seconds, at), kPanelGrey);
    draw_text(15, 1, position_text(player.position_seconds, at), kPanelGrey);
    str_set_position(at);
    draw_stop();
    show(kGadTime, kImgTime);
}

void draw_position_bar() {
    if (!begin(kImgPosition)) return;
    draw_box(0, 0, 228, 1, kDark);
    // This guard keeps the division below from dividing by zero while no length is known.
    if (player.length_seconds >= 1) {
        // The product is taken in 64 bits so that it cannot overflow. For example, 90 s of a 180 s
        // stream gives 90 * 228 / 180 = 114 pixels.
        int32_t width = static_cast<int32_t>(static_cast<int64_t>(player.position_seconds) * 228 /
                                             player.length_seconds);
        draw_box(0, 0, width, 1, kPositionFill);
    }
    draw_stop();
    show(kGadPosition, kImgPosition);
}

}  // namespace

float ticker_advance(float x, float step, int32_t width) {
    float next = x - step;
    if (next < -20.0f - static_cast<float>(width)) next = 230.0f;
    return next;
}

int32_t level_bar_value(float magnitude) {
    // The square root lifts small magnitudes: 0.04 gives 10 pixels and 1.0 gives 50. The result is
    // not capped at `bar_height`.
    return nearest(std::sqrt(magnitude) * 50.0);
}

char* position_text(int32_t seconds, int32_t at) {
    // Minutes are not taken modulo 60, so 3725 s shows as "62:05".
    str_from_int32(at, seconds / 60);
    str_push(":");
    int32_t pad = str_position();
    str_from_int32(pad, seconds % 60);
    str_rset(str_builder().buffer + pad, 2, "00", pad);  // the source is copied first
    return str_builder().buffer + at;
}

char* length_text(int32_t seconds, int32_t at) {
    // Only the minute of the hour and the second are shown, so 3725 s (1 h 2 min 5 s) shows as
    // "2:5".
    str_from_int32(at, date_minute(seconds));
    str_push(":");
    str_from_int32(str_position(), date_second(seconds));
    return str_builder().buffer + at;
}

char* clock_text(int32_t seconds, int32_t tenths, int32_t at) {
    put_text("Запись: ", at);
    date_format("%ii:%ss", seconds, str_position());
    str_push(":");
    str_from_int32(str_position(), tenths);
    return str_builder().buffer + at;
}

char* meta_ticker_text(const char* title, const char* meta, int32_t at) {
    put_text(title, at);
    str_push(".....");
    const char* rest = meta;
    // The scan stops at the terminator, so metadata shorter than 13 bytes leaves an empty rest
    // instead of running past its end.
    for (int32_t skipped = 0; skipped < 13 && *rest; ++skipped) ++rest;
    str_copy_max(rest, 40, str_position());
    return str_builder().buffer + at;
}

void display_tick(HWND, UINT, UINT_PTR, DWORD) {
    // The ticker is drawn before `read_stream_title` replaces its text, so a new title appears one
    // tick later. Position and length are read before the two procedures that draw from them.
    draw_ticker();
    draw_level_bars();
    read_stream_title();
    draw_volume();
    read_position_and_length();
    draw_time_readout();
    draw_position_bar();
}
