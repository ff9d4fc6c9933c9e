// A PNG file from 0xAARRGGBB pixels, for looking at what a window shows.
#pragma once

#include <cstdint>
#include <string>

namespace rt::display {

bool write_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height);

}  // namespace rt::display
