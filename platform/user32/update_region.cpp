#include "platform/user32/update_region.h"

#include <algorithm>
#include <cstdint>

#include "platform/user32/rect_math.h"
#include "platform/user32/user32.h"

namespace user {
namespace {

constexpr size_t kMaxRects = 64;  // beyond this the region becomes its bounding box

bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

void region_add(std::vector<RECT>& region, const RECT& r) {
    if (rect_empty(r)) return;
    if (region.empty()) {  // the usual case: one invalidation between paints
        region.push_back(r);
        return;
    }
    for (const RECT& have : region)
        if (contains(have, r)) return;
    std::erase_if(region, [&](const RECT& have) { return contains(r, have); });
    region.push_back(r);
    if (region.size() > kMaxRects) region = {region_bounds(region)};
}

// r split into up to four pieces around the hole.
void region_subtract(std::vector<RECT>& region, const RECT& hole) {
    std::vector<RECT> out;
    for (const RECT& r : region) {
        RECT cut;
        if (!rect_intersect(&cut, r, hole)) {
            out.push_back(r);
            continue;
        }
        RECT pieces[4] = {{r.left, r.top, r.right, cut.top},
                          {r.left, cut.bottom, r.right, r.bottom},
                          {r.left, cut.top, cut.left, cut.bottom},
                          {cut.right, cut.top, r.right, cut.bottom}};
        for (const RECT& p : pieces)
            if (!rect_empty(p)) out.push_back(p);
    }
    region.swap(out);
}

namespace {

// Plain arithmetic, no calls: this runs for every repaint. Inverted sides (an empty
// intersection) have no area.
int64_t area(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return right > left && bottom > top ? int64_t{right - left} * (bottom - top) : 0;
}

// Pixels of the bounding box of a and b that neither covers.
int64_t waste(const RECT& a, const RECT& b) {
    int64_t box = area(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
    int64_t shared = area(std::max(a.left, b.left), std::max(a.top, b.top),
                          std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    return box - area(a.left, a.top, a.right, a.bottom) - area(b.left, b.top, b.right, b.bottom) +
           shared;
}

}  // namespace

void region_add_merging(std::vector<RECT>& region, RECT r, int64_t slack) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    for (const RECT& have : region)
        if (contains(have, r)) return;  // the same part repainted again: nothing new
    for (size_t i = 0; i < region.size();) {
        const RECT& have = region[i];
        if (waste(have, r) > slack) {
            ++i;
            continue;
        }
        r = {std::min(r.left, have.left), std::min(r.top, have.top), std::max(r.right, have.right),
             std::max(r.bottom, have.bottom)};
        region[i] = region.back();
        region.pop_back();
        i = 0;  // the larger rectangle may now take in others
    }
    region.push_back(r);
}

RECT region_bounds(const std::vector<RECT>& region) {
    RECT b{0, 0, 0, 0};
    for (const RECT& r : region) b = rect_union(b, r);
    return b;
}

}  // namespace user
