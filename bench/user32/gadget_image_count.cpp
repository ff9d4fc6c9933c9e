// Fixed-work driver for counting, under callgrind, what setting the player's 54 level bars costs:
// a 250x73 program window on the headless display with 54 image gadgets of 1x13 pixels two
// pixels apart, all given one 24-bit image that is drawn anew before each set, as app/display.cpp
// does. A bar changes at every tick (`changed`), never (`same`), or at one tick in four, in turn
// (`mixed`, as with music: about three quarters of the sets find the pixels unchanged). Only
// `measured_set` (one gad_set_state) and `measured_pump` (the message retrieval after a tick,
// which presents) are meant to be collected (--toggle-collect=measured_*).
// Usage: gadget_image_count [same|mixed|changed] [ticks=500] [warm-up=50]
// Run through bench/user32/gadget_image_callgrind.sh.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/gadget/gadget.h"
#include "runtime/image/draw.h"
#include "runtime/image/image.h"
#include "runtime/string/str.h"
#include "runtime/window/window.h"

namespace {

constexpr int kBars = 54, kWidth = 1, kHeight = 13;
constexpr ObjNumber kFirstBar = 10, kImage = 1;

// The bar image's pixels: the lower `value` rows of one colour, the rest of another.
void draw_bar(HANDLE image, int value) {
    BITMAP bm{};
    GetObjectA(image, sizeof bm, &bm);
    auto* bits = static_cast<uint8_t*>(bm.bmBits);
    for (int row = 0; row < kHeight; ++row) {
        // bottom-up rows: memory row 0 is the bottom one
        uint8_t shade = row < value ? 0xC0 : 0x20;
        std::memset(bits + row * bm.bmWidthBytes, shade, static_cast<size_t>(kWidth) * 3);
    }
}

}  // namespace

extern "C" __attribute__((noinline)) void measured_set(ObjNumber gadget, intptr_t image) {
    gad_set_state(gadget, image);
}

extern "C" __attribute__((noinline)) void measured_pump() {
    while (wnd_poll_event()) {
    }
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "mixed";
    int ticks = argc > 2 ? std::atoi(argv[2]) : 500;
    int warm = argc > 3 ? std::atoi(argv[3]) : 50;
    int every = std::strcmp(mode, "same") == 0 ? 0 : std::strcmp(mode, "changed") == 0 ? 1 : 4;
    setenv("RADIOTOLK_DISPLAY", "headless", 1);
    core_init();
    str_init();
    draw_init_alpha_blend();
    img_init();
    wnd_init();
    gad_init();
    wnd_open(0, 0, 0, 250, 73, "bench", WS_POPUP);
    ShowWindow(wnd_handle(0), SW_SHOWNORMAL);
    img_create(kImage, kWidth, kHeight);
    HANDLE image = img_handle(kImage);
    for (int i = 0; i < kBars; ++i)
        gad_image(kFirstBar + i, 128 + 2 * i, 29, kWidth, kHeight, image);
    measured_pump();
    int values[kBars] = {};
    long sets = 0, changes = 0;
    for (int tick = 0; tick < warm + ticks; ++tick) {
        bool counted = tick >= warm;
        for (int i = 0; i < kBars; ++i) {
            if (every && (tick + i) % every == 0) {
                values[i] = (values[i] + 1 + i % 5) % (kHeight + 1);
                changes += counted;
            }
            draw_bar(image, values[i]);
            if (counted) {
                measured_set(kFirstBar + i, reinterpret_cast<intptr_t>(image));
                ++sets;
            } else {
                gad_set_state(kFirstBar + i, reinterpret_cast<intptr_t>(image));
            }
        }
        if (counted)
            measured_pump();
        else
            while (wnd_poll_event()) {
            }
    }
    std::printf("%s: %d ticks, %ld sets, %ld changed\n", mode, ticks, sets, changes);
    return 0;
}
