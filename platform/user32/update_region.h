// An update region kept as a short list of rectangles (client coordinates).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/wintypes.h"

namespace user {

void region_add(std::vector<RECT>& region, const RECT& r);
void region_subtract(std::vector<RECT>& region, const RECT& r);
RECT region_bounds(const std::vector<RECT>& region);

// Pixels worth copying needlessly to save one more rectangle in a present: each rectangle
// costs a conversion call in the backend and a request to the window system, about as much as
// copying a few thousand pixels.
constexpr int64_t kPresentSlack = 4096;
// Adds r to a list of rectangles to be copied, merged with every rectangle whose bounding box
// with it covers at most `slack` pixels that neither covers; the list stays short, and covers
// at least what was added.
void region_add_merging(std::vector<RECT>& region, RECT r, int64_t slack);

}  // namespace user
