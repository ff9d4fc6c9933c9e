// One 35 ms tick of the player's drawing work as playback draws it: the ticker with its text, 54
// level bars of changing heights (each the 3x14 gradient stretched to 111x17 and three boxes
// into the 1x13 bar image), the volume bar with its 54 lines, the time read-out with two texts
// (the position changes once a second) and the position bar. Shared by the benchmark and the
// instruction counter.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "runtime/core/core.h"
#include "runtime/image/draw.h"
#include "runtime/image/font.h"
#include "runtime/image/image.h"

namespace image_tick {

inline std::vector<uint8_t> read_file(const char* path) {
    std::vector<uint8_t> data;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            data.insert(data.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return data;
}

inline void start_up() {
    core_init();
    img_init_decoders();
    img_use_png_decoder();
    draw_init_alpha_blend();
    img_init();
    draw_init();
    font_init();
    AddFontResourceA(RT_GLYPHWIRE_PATH);
    font_load(4, "Glyphwire", 10, 16);
    font_load(7, "Glyphwire", 10, 16);
    std::vector<uint8_t> gradient = read_file(RT_BAR_GRADIENT_PATH);
    img_catch(27, gradient.data(), static_cast<intptr_t>(gradient.size()));
    img_create(0, 226, 14);
    img_create(8, 1, 13);
    img_create(24, 90, 8);
    img_create(34, 110, 17);
    img_create(29, 228, 1);
}

inline void end() {
    font_end();
    img_end();
    draw_end_alpha_blend();
    core_end();
}

constexpr uint32_t kBack = 0xC55D09, kText = 0xC8C8C8;

inline void ticker(float* x) {
    draw_start(img_output(0));
    draw_box(0, 0, 226, 14, kBack);
    draw_back_color(kBack);
    const char* text = "Радио Толк.....Исполнитель - Название песни';";
    *x -= 1.0f;
    if (*x < -20.0f - static_cast<float>(draw_text_width(text))) *x = 230.0f;
    draw_font(font_handle(4));
    draw_text(static_cast<int32_t>(*x), 0, text, kText);
    draw_stop();
}

inline void level_bars(int32_t tick) {
    for (int32_t i = 0; i <= 265; i += 5) {
        int32_t v = (i * 7 + tick) % 20;
        draw_start(img_output(8));
        draw_image(img_handle(27), 0, 0, 111, 17);
        draw_box(0, -100, 20, 13, kBack);
        draw_box(0, 13 - v, 20, v, kText);
        draw_box(0, 13 - v, 20, v / 6, 0xFFFFFF);
        draw_stop();
    }
}

inline void volume_bar() {
    draw_start(img_output(24));
    draw_box(0, 0, 100, 8, 0x181818);
    draw_box(0, 0, 50, 5, 0x849D9E);
    for (int32_t x = 1; x <= 107; x += 2) draw_line_xy(x, 0, x, 5, 0x181818);
    draw_line_xy(0, 0, 0, 4, 0x849D9E);
    draw_line_xy(0, 7, 100, 7, 0x474747);
    draw_stop();
}

inline void read_out(int32_t tick) {
    draw_start(img_output(34));
    draw_box(0, 0, 110, 17, 0xC55D09);
    draw_mode(1);
    draw_font(font_handle(7));
    draw_text(65, 1, "3:5", 0xC8C8C8);
    char position[16];
    std::snprintf(position, sizeof position, "%d:%02d", tick / 28 / 60, tick / 28 % 60);
    draw_text(15, 1, position, 0xC8C8C8);
    draw_stop();
}

inline void position_bar() {
    draw_start(img_output(29));
    draw_box(0, 0, 228, 1, 0x181818);
    draw_box(0, 0, 114 * 228 / 228, 1, 0x656565);
    draw_stop();
}

// The whole tick; `tick` counts from 0.
inline void display_tick(float* ticker_x, int32_t tick) {
    ticker(ticker_x);
    level_bars(tick);
    volume_bar();
    read_out(tick);
    position_bar();
}

}  // namespace image_tick
