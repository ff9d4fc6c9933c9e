// The dirty-rectangle list of a present: rectangles close together merge into their bounding
// box, distant ones stay apart, and whatever was added stays covered.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/user32/update_region.h"

namespace {

bool inside(const RECT& outer, const RECT& r) {
    return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right &&
           r.bottom <= outer.bottom;
}

std::vector<RECT> collect(const std::vector<RECT>& added) {
    std::vector<RECT> region;
    for (const RECT& r : added) user::region_add_merging(region, r, user::kPresentSlack);
    user::region_settle(region, user::kPresentSlack);
    return region;
}

int64_t pixels(const std::vector<RECT>& region) {
    int64_t n = 0;
    for (const RECT& r : region) n += int64_t{r.right - r.left} * (r.bottom - r.top);
    return n;
}

// The player's main window: the ticker, 54 level bars one pixel wide two apart, the position
// and volume bars.
constexpr RECT kTicker{12, 13, 238, 27}, kPosition{11, 51, 239, 52}, kVolume{135, 57, 225, 65};
RECT bar(int i) {
    return {128 + 2 * i, 29, 129 + 2 * i, 42};
}
// `count` bars from bar `first`, `step` apart.
std::vector<RECT> bars(int first, int count, int step) {
    std::vector<RECT> out;
    for (int i = 0; i < count; ++i) out.push_back(bar(first + i * step));
    return out;
}
std::vector<RECT> operator+(std::vector<RECT> a, const std::vector<RECT>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PresentRegion, NearRectanglesMergeAndFarOnesStayApart) {
    struct Row {
        const char* what;
        std::vector<RECT> added;
        size_t count;    // rectangles afterwards
        int64_t pixels;  // presented, -1: not checked
    } rows[] = {
        {"neighbouring bars", {{0, 0, 20, 17}, {22, 0, 42, 17}, {44, 0, 64, 17}}, 1, 64 * 17},
        {"one inside another", {{0, 0, 50, 50}, {10, 10, 20, 20}}, 1, 2500},
        {"inside an earlier one, after others",
         {{0, 0, 50, 50}, {300, 0, 310, 10}, {5, 5, 9, 9}},
         2,
         2600},
        {"far corners", {{0, 0, 10, 10}, {300, 300, 310, 310}}, 2, 200},
        // A and C are too far apart until B joins them.
        {"bridged", {{0, 0, 100, 10}, {200, 0, 300, 10}, {100, 0, 200, 10}}, 1, 3000},
        {"empty ones ignored", {{5, 5, 5, 9}, {0, 0, 0, 0}}, 0, 0},
        // A bounding box with more than the slack of uncovered pixels is not worth it.
        {"thin diagonal", {{0, 0, 100, 1}, {100, 100, 200, 101}}, 2, 200},
        // A tick of the player: the bars as one rectangle, the others apart.
        {"player: every bar, left to right",
         std::vector<RECT>{kTicker} + bars(0, 54, 1) + std::vector<RECT>{kVolume, kPosition}, 4,
         3164 + 107 * 13 + 90 * 8 + 228},
        {"player: every bar, right to left", bars(53, 54, -1) + std::vector<RECT>{kTicker}, 2,
         3164 + 107 * 13},
        {"player: the ticker between the bars",
         bars(0, 20, 1) + std::vector<RECT>{kTicker} + bars(20, 34, 1) + std::vector<RECT>{kTicker},
         2, 3164 + 107 * 13},
        // 21 columns between bars 42 and 53: 273 pixels, more than the slack.
        {"player: quiet, a gap at the end", bars(0, 15, 3) + bars(53, 1, 1), 2, (85 + 1) * 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<RECT> region = collect(row.added);
        EXPECT_EQ(region.size(), row.count);
        EXPECT_EQ(pixels(region), row.pixels);
        for (const RECT& r : row.added) {
            if (r.right <= r.left || r.bottom <= r.top) continue;
            bool covered = false;
            for (const RECT& have : region) covered = covered || inside(have, r);
            EXPECT_TRUE(covered) << r.left << "," << r.top;
        }
    }
}

// Random additions on a small grid, pixels counted one by one: every added pixel is presented,
// and no two rectangles are left whose bounding box would cover at most the slack of pixels
// that neither covers.
TEST(PresentRegion, RandomAdditionsAreCoveredAndLeaveNothingToMerge) {
    constexpr int kGrid = 64;
    std::mt19937 random(12345);
    auto coord = [&](int below) { return static_cast<LONG>(random() % below); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<RECT> added;
        int n = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            LONG x = coord(kGrid - 1), y = coord(kGrid - 1);
            // Mostly small ones, as repaints of controls are; now and then a thin or empty one.
            added.push_back(
                {x, y, std::min<LONG>(kGrid, x + coord(12)), std::min<LONG>(kGrid, y + coord(12))});
        }
        std::vector<RECT> region = collect(added);
        std::vector<uint8_t> want(kGrid * kGrid), have(kGrid * kGrid);
        auto paint = [&](std::vector<uint8_t>& grid, const RECT& r) {
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x) grid[y * kGrid + x] = 1;
        };
        for (const RECT& r : added) paint(want, r);
        for (const RECT& r : region) paint(have, r);
        for (int i = 0; i < kGrid * kGrid; ++i)
            ASSERT_TRUE(!want[i] || have[i]) << "pixel " << i % kGrid << "," << i / kGrid;
        for (size_t a = 0; a < region.size(); ++a) {
            for (size_t b = a + 1; b < region.size(); ++b) {
                const RECT &p = region[a], &q = region[b];
                RECT box{std::min(p.left, q.left), std::min(p.top, q.top),
                         std::max(p.right, q.right), std::max(p.bottom, q.bottom)};
                int64_t uncovered = 0;
                for (LONG y = box.top; y < box.bottom; ++y)
                    for (LONG x = box.left; x < box.right; ++x)
                        uncovered +=
                            !inside(p, {x, y, x + 1, y + 1}) && !inside(q, {x, y, x + 1, y + 1});
                EXPECT_GT(uncovered, user::kPresentSlack) << a << " and " << b;
            }
        }
    }
}

}  // namespace
