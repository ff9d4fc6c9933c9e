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

void region_add_to_rects(std::vector<RECT>& region, const RECT& r) {
    if (rect_empty(r)) return;
    if (region.empty()) {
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

// Plain arithmetic, no calls: this runs for every repaint. Rectangles here are never empty.
inline int64_t area(const RECT& r) {
    return int64_t{r.right - r.left} * (r.bottom - r.top);
}

// Pixels of the bounding box of a and b that neither covers (b_area: b's).
inline int64_t waste(const RECT& a, const RECT& b, int64_t b_area) {
    int64_t box = int64_t{std::max(a.right, b.right) - std::min(a.left, b.left)} *
                  (std::max(a.bottom, b.bottom) - std::min(a.top, b.top));
    int64_t uncovered = box - area(a) - b_area;
    int32_t shared_w = std::min(a.right, b.right) - std::max(a.left, b.left);
    int32_t shared_h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    if (shared_w > 0 && shared_h > 0) uncovered += int64_t{shared_w} * shared_h;
    return uncovered;
}

inline RECT bounding_box(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// r joins the list, merged with every rectangle worth it: a merge grows r, which may then take
// in a rectangle looked at before, so the search starts again and ends when r merges with
// nothing.
void merge_into(std::vector<RECT>& region, RECT r, int64_t slack) {
    int64_t r_area = area(r);
    for (size_t i = region.size(); i-- > 0;) {
        const RECT& have = region[i];
        if (waste(have, r, r_area) > slack) continue;
        if (contains(have, r)) return;  // nothing new
        r = bounding_box(r, have);
        r_area = area(r);
        region[i] = region.back();
        region.pop_back();
        i = region.size();
    }
    region.push_back(r);
}

// r does not merge with the last rectangle: that one's run ends, and r starts the next. (Kept
// apart so that the common case, r merging with the last rectangle, is a short leaf function.)
[[gnu::noinline]] void start_run(std::vector<RECT>& region, const RECT& r, int64_t slack) {
    region_settle(region, slack);
    region.push_back(r);
}

}  // namespace

void region_add_merging(std::vector<RECT>& region, const RECT& r, int64_t slack) {
    if (rect_empty(r)) return;
    if (!region.empty()) {
        RECT& last = region.back();
        if (waste(last, r, area(r)) <= slack) {
            last = bounding_box(last, r);
            return;
        }
    }
    start_run(region, r, slack);
}

void region_settle(std::vector<RECT>& region, int64_t slack) {
    if (region.size() < 2) return;
    RECT last = region.back();
    region.pop_back();
    merge_into(region, last, slack);
}

RECT region_bounds_of_rects(const std::vector<RECT>& region) {
    RECT b{0, 0, 0, 0};
    for (const RECT& r : region) b = rect_union(b, r);
    return b;
}

}  // namespace user
