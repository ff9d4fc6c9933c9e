// Win32 virtual-key codes for SDL key codes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace rt::display {

// 0 for keys the platform does not report.
uint32_t vk_from_sdl(SDL_Keycode key);

}  // namespace rt::display
