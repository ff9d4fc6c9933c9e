// An update region kept as a short list of rectangles (client coordinates).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/wintypes.h"

namespace user {

// The general cases of region_add and region_bounds (update_region.cpp).
void region_add_to_rects(std::vector<RECT>& region, const RECT& r);
RECT region_bounds_of_rects(const std::vector<RECT>& region);

// Inline for the usual case, one invalidation between paints: a control invalidated and
// painted at once.
inline void region_add(std::vector<RECT>& region, const RECT& r) {
    if (region.empty()) {
        if (r.left < r.right && r.top < r.bottom) region.push_back(r);
        return;
    }
    region_add_to_rects(region, r);
}
void region_subtract(std::vector<RECT>& region, const RECT& r);
// The bounding box (all zero for an empty region).
inline RECT region_bounds(const std::vector<RECT>& region) {
    if (region.empty()) return {0, 0, 0, 0};
    if (region.size() == 1) return region.front();  // never empty: region_add drops those
    return region_bounds_of_rects(region);
}

// Pixels worth copying needlessly to save one more rectangle in a present. Each rectangle
// costs a copy call and a request to the window system, but copying is not free either: the
// window system's shared memory is written anew every frame. The player's main window then
// presents its level bars as one rectangle and the ticker, volume and position bars apart
// (4 rectangles, 5.5 k pixels, where merging everything would copy 11.9 k).
constexpr int64_t kPresentSlack = 256;
// Adds r to a list of rectangles to be copied. Rectangles whose bounding box covers at most
// `slack` pixels that neither covers are merged into it; the list stays short, and covers at
// least what was added. The last rectangle gathers a run of additions that merge with it (a row
// of level bars painted one after another) and meets the others only when an addition does not
// merge with it, or in region_settle, which is due before the list is read.
void region_add_merging(std::vector<RECT>& region, const RECT& r, int64_t slack);
// Merges the last rectangle with the others where that is worth it: afterwards no two
// rectangles of the list would merge.
void region_settle(std::vector<RECT>& region, int64_t slack);

}  // namespace user
