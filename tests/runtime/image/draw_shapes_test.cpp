// Boxes, lines and the other shapes: what they cover, and that no coordinate writes outside
// the pixel rows.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <utility>

#include "tests/runtime/image/canvas_fixture.h"

namespace {

// The colour value handed to canvas_apply_front, given as 0xRRGGBB as in the box test below.
constexpr uint32_t kWhite = 0xFFFFFF;
// lit() counts any pixel that differs from this as drawn, and the empty expected sets rely on a
// fresh TestCanvas reading as this colour everywhere.
const auto kBlack = px(0, 0, 0);
const auto kWhitePx = px(255, 255, 255);

// Scans every pixel through t.get and collects the coordinates that are no longer black, so the
// tests compare shapes as sets without caring about drawing order.
std::set<std::pair<int, int>> lit(TestCanvas& t) {
    std::set<std::pair<int, int>> out;
    for (int32_t y = 0; y < t.c.height; ++y)
        for (int32_t x = 0; x < t.c.width; ++x)
            if (t.get(x, y) != kBlack) out.insert({x, y});
    return out;
}

// 226 pixels of 3 bytes give 678 bytes a row, which is not a multiple of four, so the box has to
// stop at each row's last pixel; guards_intact then shows nothing outside the pixel rows was
// written.
TEST(DrawBox, FillsEveryPixelInMemoryOrderAndLeavesRowPadding) {
    TestCanvas t(226, 14, 3);
    canvas_apply_front(&t.c, 12934409);  // 0xC55D09
    canvas_box(&t.c, 0, 0, 226, 14);
    EXPECT_EQ(t.count_not(px(0xC5, 0x5D, 0x09)), 0);
    EXPECT_TRUE(t.guards_intact());
}

// A 2x3 canvas of 3-byte pixels: bits[2 * stride] starts the third row in memory, which is the
// picture's top row when rows are stored bottom-up, and bits[0] starts the untouched bottom row.
TEST(DrawBox, RowsAreStoredBottomUp) {
    TestCanvas t(2, 3, 3);
    canvas_apply_front(&t.c, kWhite);
    canvas_box(&t.c, 0, 0, 2, 1);  // the top row
    EXPECT_EQ(t.c.bits[2 * t.c.stride], 255) << "top row is the last row in memory";
    EXPECT_EQ(t.c.bits[0], 0);
}

// x, y, w, h go straight to canvas_box, and expected holds the coordinates that must end up lit.
struct BoxCase {
    const char* name;
    int32_t x, y, w, h;
    std::set<std::pair<int, int>> expected;
};

// Half-open on both axes, so rect(10, 1, 20, 2) is the ten pixels x = 10..19 of row 1.
std::set<std::pair<int, int>> rect(int x0, int y0, int x1, int y1) {
    std::set<std::pair<int, int>> s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) s.insert({x, y});
    return s;
}

// On a 30x8 canvas: x 20 with width -10 covers x 10..19, and -5 with width 8 clips to x 0..2.
// INT_MIN + INT_MAX is -1, so the first extreme box ends left of the canvas. The second starts at
// INT_MAX and reaches back to -1, so it covers the whole canvas.
TEST(DrawBox, CoversTheClippedRectangle) {
    const BoxCase cases[] = {
        {"negative width moves left", 20, 1, -10, 1, rect(10, 1, 20, 2)},
        {"negative height moves up", 2, 5, 1, -3, rect(2, 2, 3, 5)},
        {"partly outside top left", -5, -5, 8, 7, rect(0, 0, 3, 2)},
        {"partly outside bottom right", 28, 6, 10, 10, rect(28, 6, 30, 8)},
        {"wholly outside", 40, 0, 5, 5, {}},
        {"zero width", 3, 3, 0, 4, {}},
        {"extreme values", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
        {"extreme negative size", INT_MAX, INT_MAX, INT_MIN, INT_MIN, rect(0, 0, 30, 8)},
    };
    for (const BoxCase& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh canvas per case keeps one case's pixels out of the next case's comparison.
        TestCanvas t(30, 8, 3);
        canvas_apply_front(&t.c, kWhite);
        canvas_box(&t.c, k.x, k.y, k.w, k.h);
        EXPECT_EQ(lit(t), k.expected);
        EXPECT_TRUE(t.guards_intact());
    }
}

// The counts are a rectangle's border pixels: 5x5 has 5 * 4 - 4 = 16, while 1x1, 1x4, 4x1 and 2x2
// have every pixel on the border.
TEST(DrawBox, OutlineWritesEachBorderPixelOnce) {
    // XOR shows a pixel written twice as unchanged.
    for (auto [w, h, border] : {std::tuple{5, 5, 16}, {1, 1, 1}, {1, 4, 4}, {4, 1, 4}, {2, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        TestCanvas t(8, 8, 3);
        canvas_set_mode(&t.c, kModeOutlined | kModeXor);
        canvas_apply_front(&t.c, kWhite);
        canvas_box(&t.c, 1, 1, w, h);
        auto on = lit(t);
        // Under XOR a pixel drawn twice flips back to black and drops out of lit, so a corner
        // painted by two edges makes this count fall short.
        EXPECT_EQ(static_cast<int>(on.size()), border);
        EXPECT_TRUE(on.count({1, 1}));
        // The box starts at (1, 1), so its last pixel is (1 + w - 1, 1 + h - 1), which is (w, h).
        EXPECT_TRUE(on.count({w, h}));
    }
}

TEST(DrawLine, SpansAndDiagonals) {
    struct LineCase {
        const char* name;
        int32_t x1, y1, x2, y2;
        std::set<std::pair<int, int>> expected;
    };
    // On a 20x8 canvas, lines include both end points, so 3,0 to 3,5 lights six pixels. The
    // clipped diagonals stop at y 7, and the shallow line lights one pixel per column. The extreme
    // ends differ by more than int32_t can hold, yet they must give the same clipped diagonal.
    const LineCase cases[] = {
        {"vertical, both ends", 3, 0, 3, 5, rect(3, 0, 4, 6)},
        {"vertical, reversed", 3, 5, 3, 0, rect(3, 0, 4, 6)},
        {"horizontal clipped at the width", 0, 7, 100, 7, rect(0, 7, 20, 8)},
        {"horizontal from the right", 100, 7, -100, 7, rect(0, 7, 20, 8)},
        {"row outside", 0, 9, 10, 9, {}},
        {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"diagonal clipped both ends",
         -10,
         -10,
         100,
         100,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
        {"shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"wholly outside", -5, -1, -1, -9, {}},
        {"extremes",
         INT_MIN,
         INT_MIN,
         INT_MAX,
         INT_MAX,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
    };
    for (const LineCase& k : cases) {
        SCOPED_TRACE(k.name);
        TestCanvas t(20, 8, 3);
        canvas_apply_front(&t.c, kWhite);
        canvas_line(&t.c, k.x1, k.y1, k.x2, k.y2);
        EXPECT_EQ(lit(t), k.expected);
        EXPECT_TRUE(t.guards_intact());
    }
}

TEST(DrawShapes, EllipseRoundBoxAndFlood) {
    TestCanvas t(11, 11, 3);
    canvas_apply_front(&t.c, kWhite);
    // Centre (5, 5) with radii 5 and 3 spans x 0..10 and y 2..8, so (5, 1) lies just above it and
    // (0, 3) lies off the curve at the left end.
    canvas_ellipse(&t.c, 5, 5, 5, 3);
    auto filled = lit(t);
    EXPECT_TRUE(filled.count({0, 5}) && filled.count({10, 5}) && filled.count({5, 2}));
    EXPECT_FALSE(filled.count({5, 1}) || filled.count({0, 3}));

    TestCanvas o(11, 11, 3);
    canvas_set_mode(&o.c, kModeOutlined | kModeXor);
    canvas_apply_front(&o.c, kWhite);
    canvas_ellipse(&o.c, 5, 5, 5, 3);
    auto outline = lit(o);
    // Under outline and XOR the centre stays black; every outline pixel must also belong to the
    // filled ellipse.
    EXPECT_FALSE(outline.count({5, 5})) << "the inside stays";
    for (auto p : outline) EXPECT_TRUE(filled.count(p));
    EXPECT_TRUE(outline.count({0, 5}) && outline.count({5, 2}) && outline.count({5, 8}));

    TestCanvas r(10, 10, 3);
    canvas_apply_front(&r.c, kWhite);
    // With corner radii 3 on a 10x10 box, (0, 0) falls outside the rounding, while the midpoints
    // of the top and left edges are drawn.
    canvas_round_box(&r.c, 0, 0, 10, 10, 3, 3);
    EXPECT_EQ(r.get(0, 0), kBlack) << "corner cut";
    EXPECT_EQ(r.get(5, 0), kWhitePx);
    EXPECT_EQ(r.get(0, 5), kWhitePx);

    // Flood fill: the white ellipse's inside, bounded by the ring drawn around it.
    canvas_apply_front(&t.c, 0x0000FF);
    // The seed lies in the white ellipse, and the surrounding black stops the fill. So afterwards
    // the lit set is still exactly the ellipse, now blue, and nothing outside it changed.
    canvas_flood_fill(&t.c, 5, 5);
    EXPECT_EQ(t.get(5, 5), px(0, 0, 255));
    EXPECT_EQ(t.get(0, 0), kBlack) << "outside the ellipse is another colour";
    EXPECT_EQ(lit(t), filled);
}

// The test can finish only if canvas_flood_fill returns even though its painting leaves the seed
// region's colour unchanged.
TEST(DrawShapes, FloodFillWithAColourThatChangesNothingEnds) {
    TestCanvas t(16, 16, 3);
    canvas_set_mode(&t.c, kModeAlphaBlend);
    canvas_apply_front(&t.c, 0x00FFFFFF);  // alpha 0: leaves every pixel as it is
    canvas_flood_fill(&t.c, 3, 3);
    // All pixels remain black, so the blended fill wrote nothing visible.
    EXPECT_EQ(t.count_not(kBlack), 0);
}

// Every primitive, with random and extreme coordinates in every mode, stays inside.
TEST(DrawShapes, NoCoordinateWritesOutsideThePixelRows) {
    // A fixed seed makes the 3000 calls the same on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    const int32_t extremes[] = {INT_MIN, INT_MIN + 1, -70000, -1, 0, 1, 6, 7, 8, 70000, INT_MAX};
    // Two calls in three give a small value in -20..19 (rng() % 40 of 0 gives -20); the third
    // picks one of the 11 extremes.
    auto any = [&] {
        return rng() % 3 ? static_cast<int32_t>(rng() % 40) - 20 : extremes[rng() % 11];
    };
    for (int32_t bytes : {3, 4}) {
        // A 7x5 canvas, so most of the small values and every extreme fall partly or wholly
        // outside.
        TestCanvas t(7, 5, bytes);
        for (int i = 0; i < 3000; ++i) {
            canvas_set_mode(&t.c, static_cast<int32_t>(rng() % 256));
            canvas_apply_front(&t.c, rng());
            // i % 6 rotates through the six primitives, 500 calls each, with a new random mode
            // below 256 and a random 32-bit colour before each.
            switch (i % 6) {
                case 0:
                    canvas_box(&t.c, any(), any(), any(), any());
                    break;
                case 1:
                    canvas_line(&t.c, any(), any(), any(), any());
                    break;
                case 2:
                    // % keeps the sign of the left operand, so the radii stay within -49..49; for
                    // example INT_MIN % 50 is -48.
                    canvas_ellipse(&t.c, any(), any(), any() % 50, any() % 50);
                    break;
                case 3:
                    canvas_round_box(&t.c, any(), any(), any(), any(), any(), any());
                    break;
                case 4:
                    canvas_plot(&t.c, any(), any());
                    break;
                default:
                    canvas_flood_fill(&t.c, any(), any());
                    break;
            }
        }
        // The guards are checked only once, after all 3000 calls; the streamed value names the
        // pixel size that failed.
        EXPECT_TRUE(t.guards_intact()) << bytes;
    }
}

}  // namespace
