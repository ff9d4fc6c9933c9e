// An update region kept as a short list of rectangles (client coordinates).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/wintypes.h"

namespace user {

void region_add(std::vector<RECT>& region, const RECT& r);
void region_subtract(std::vector<RECT>& region, const RECT& r);
RECT region_bounds(const std::vector<RECT>& region);

// Pixels worth copying needlessly to save one more rectangle in a present. Each rectangle
// costs a copy call and a request to the window system, but copying is not free either: the
// window system's shared memory is written anew every frame. The player's main window then
// presents its level bars as one rectangle and the ticker, volume and position bars apart
// (4 rectangles, 5.5 k pixels, where merging everything would copy 11.9 k).
constexpr int64_t kPresentSlack = 256;
// Adds r to a list of rectangles to be copied, merged with every rectangle whose bounding box
// with it covers at most `slack` pixels that neither covers; the list stays short, and covers
// at least what was added.
void region_add_merging(std::vector<RECT>& region, RECT r, int64_t slack);

}  // namespace user
