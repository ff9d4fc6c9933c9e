/*
 * Maps SDL key codes to Win32 virtual-key numbers: letters, digits and F1 to F12 by offset within
 * their contiguous ranges, a few other keys through a table, and 0 for any other key.
 */
#include "platform/display/sdl_keys.h"

namespace rt::display {
namespace {

// One table entry; left and right variants of a key share one virtual-key value.
struct KeyRow {
    SDL_Keycode key;
    uint32_t vk;
};

// Win32 VK_ values (winuser.h numbering).
constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},    {SDLK_RETURN, 0x0D},   {SDLK_KP_ENTER, 0x0D},
    {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10}, {SDLK_LCTRL, 0x11},    {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},   {SDLK_PAUSE, 0x13},    {SDLK_ESCAPE, 0x1B},
    {SDLK_SPACE, 0x20},     {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22}, {SDLK_END, 0x23},
    {SDLK_HOME, 0x24},      {SDLK_LEFT, 0x25},   {SDLK_UP, 0x26},       {SDLK_RIGHT, 0x27},
    {SDLK_DOWN, 0x28},      {SDLK_INSERT, 0x2D}, {SDLK_DELETE, 0x2E},
};

}  // namespace

uint32_t vk_from_sdl(SDL_Keycode key) {
    // Lower-case SDL letters become upper-case key codes: SDLK_c gives 'A' + 2, which is 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<uint32_t>(key - SDLK_0);
    // F5 gives 0x70 + 4 = 0x74.
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + static_cast<uint32_t>(key - SDLK_F1);
    // Linear scan; the table is small.
    for (const KeyRow& row : kKeys)
        if (row.key == key) return row.vk;
    return 0;
}

}  // namespace rt::display
