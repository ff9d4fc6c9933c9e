// The dirty-rectangle list of a present: rectangles close together merge into their bounding
// box, distant ones stay apart, and whatever was added stays covered.
#include <gtest/gtest.h>

#include <vector>

#include "platform/user32/update_region.h"

namespace {

bool inside(const RECT& outer, const RECT& r) {
    return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right &&
           r.bottom <= outer.bottom;
}

TEST(PresentRegion, NearRectanglesMergeAndFarOnesStayApart) {
    struct Row {
        const char* what;
        std::vector<RECT> added;
        size_t count;  // rectangles afterwards
    } rows[] = {
        {"neighbouring bars", {{0, 0, 20, 17}, {22, 0, 42, 17}, {44, 0, 64, 17}}, 1},
        {"one inside another", {{0, 0, 50, 50}, {10, 10, 20, 20}}, 1},
        {"far corners", {{0, 0, 10, 10}, {300, 300, 310, 310}}, 2},
        // A and C are too far apart until B joins them.
        {"bridged", {{0, 0, 100, 10}, {200, 0, 300, 10}, {100, 0, 200, 10}}, 1},
        {"empty ones ignored", {{5, 5, 5, 9}, {0, 0, 0, 0}}, 0},
        // A bounding box with more than the slack of uncovered pixels is not worth it.
        {"thin diagonal", {{0, 0, 100, 1}, {100, 100, 200, 101}}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<RECT> region;
        for (const RECT& r : row.added) user::region_add_merging(region, r, user::kPresentSlack);
        EXPECT_EQ(region.size(), row.count);
        for (const RECT& r : row.added) {
            if (r.right <= r.left || r.bottom <= r.top) continue;
            bool covered = false;
            for (const RECT& have : region) covered = covered || inside(have, r);
            EXPECT_TRUE(covered) << r.left << "," << r.top;
        }
    }
}

}  // namespace
