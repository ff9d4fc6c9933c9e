// The per-pixel rules of every drawing mode on 24- and 32-bit outputs, as a primitive (a
// 1x1 box) writes them, with values worked out by hand from the mode table.
#include <gtest/gtest.h>

#include "tests/runtime/image/canvas_fixture.h"

namespace {

struct ModeCase {
    const char* name;
    int32_t mode;
    std::array<uint8_t, 4> before;
    uint32_t colour;  // 0xAABBGGRR
    std::array<uint8_t, 4> after;
};

// Each case paints the centre of a 3x3 canvas with a 1x1 box, so a write to a neighbour or past
// the rows shows.
void run_cases(int32_t bytes_per_pixel, const std::vector<ModeCase>& cases) {
    for (const ModeCase& k : cases) {
        SCOPED_TRACE(k.name);
        TestCanvas t(3, 3, bytes_per_pixel);
        t.set(1, 1, k.before);
        canvas_set_mode(&t.c, k.mode);
        canvas_apply_front(&t.c, k.colour);
        canvas_box(&t.c, 1, 1, 1, 1);
        EXPECT_EQ(t.get(1, 1), k.after);
        EXPECT_EQ(t.get(0, 0), px(0, 0, 0)) << "a neighbour changed";
        EXPECT_TRUE(t.guards_intact());
    }
}

// Colour 0x80112233: alpha 128, B 0x11 (17), G 0x22 (34), R 0x33 (51).
constexpr uint32_t kHalf = 0x80112233;

TEST(DrawPixelModes, Output24) {
    // Blend worked for blue: (128 * 17 + 127 * 10) / 255 = 3446 / 255 = 13, truncated; green 27
    // and red 40 follow. Xor: 0xF0 ^ 0x11 = 0xE1, 0x0F ^ 0x22 = 0x2D, 0xFF ^ 0x33 = 0xCC. In blend
    // a colour with alpha 0 leaves the pixel, while solid ignores the alpha.
    run_cases(3,
              {
                  {"solid", 0, px(10, 20, 30), kHalf, px(17, 34, 51)},
                  {"solid ignores alpha", 0, px(10, 20, 30), 0x00112233, px(17, 34, 51)},
                  {"transparent bit is for text only", 0x01, px(10, 20, 30), kHalf, px(17, 34, 51)},
                  {"outlined 1x1 box", 0x04, px(10, 20, 30), kHalf, px(17, 34, 51)},
                  {"xor", 0x02, px(0xF0, 0x0F, 0xFF), kHalf, px(0xE1, 0x2D, 0xCC)},
                  {"xor wins over blend", 0x12, px(0xF0, 0x0F, 0xFF), kHalf, px(0xE1, 0x2D, 0xCC)},
                  {"alpha channel writes nothing", 0x08, px(10, 20, 30), kHalf, px(10, 20, 30)},
                  {"alpha channel before blend", 0x18, px(10, 20, 30), kHalf, px(10, 20, 30)},
                  {"blend", 0x10, px(10, 20, 30), kHalf, px(13, 27, 40)},
                  {"clip blends as blend", 0x20, px(10, 20, 30), kHalf, px(13, 27, 40)},
                  {"blend, opaque colour", 0x10, px(10, 20, 30), 0xFF112233, px(17, 34, 51)},
                  {"blend, plain COLORREF leaves the pixel", 0x10, px(10, 20, 30), 0x00112233,
                   px(10, 20, 30)},
              });
}

TEST(DrawPixelModes, Output32) {
    // Blend onto alpha 100 gives alpha 128 + 100 * 127 / 255 = 177.8, kept as 177; onto 0 it
    // writes the colour as is with alpha 128, onto 255 it matches the 24-bit blend. Clip blends
    // the colour the same way but leaves the alpha byte.
    run_cases(
        4,
        {
            {"solid keeps alpha", 0, px(10, 20, 30, 77), kHalf, px(17, 34, 51, 77)},
            {"xor keeps alpha", 0x02, px(0xF0, 0x0F, 0xFF, 9), kHalf, px(0xE1, 0x2D, 0xCC, 9)},
            {"alpha channel writes only alpha", 0x08, px(10, 20, 30, 77), kHalf,
             px(10, 20, 30, 128)},
            {"alpha channel wins over blend", 0x18, px(10, 20, 30, 77), kHalf, px(10, 20, 30, 128)},
            {"blend onto transparent pixel", 0x10, px(10, 20, 30, 0), kHalf, px(17, 34, 51, 128)},
            {"blend onto opaque pixel", 0x10, px(10, 20, 30, 255), kHalf, px(13, 27, 40, 255)},
            {"blend onto alpha 100", 0x10, px(10, 20, 30, 100), kHalf, px(15, 30, 45, 177)},
            {"blend with alpha 0", 0x10, px(10, 20, 30, 100), 0x00112233, px(10, 20, 30, 100)},
            {"clip keeps alpha", 0x20, px(10, 20, 30, 100), kHalf, px(15, 30, 45, 100)},
            {"clip onto transparent pixel", 0x20, px(10, 20, 30, 0), kHalf, px(17, 34, 51, 0)},
        });
}

uint32_t fixed_filter(int32_t, int32_t, uint32_t, uint32_t) {
    // In 0xAABBGGRR order this writes B 1, G 2, R 3; the alpha byte has nowhere to go on 24 bits.
    return 0xFF010203;
}
double position_zero(Canvas*, int32_t, int32_t) {
    return 0.0;
}
double position_half(Canvas*, int32_t, int32_t) {
    return 0.5;
}

TEST(DrawPixelModes, GradientAndCustomProduceTheColour) {
    TestCanvas t(2, 1, 3);
    canvas_set_mode(&t.c, kModeGradient);
    canvas_apply_front(&t.c, 0x000000FF);
    canvas_box(&t.c, 0, 0, 1, 1);
    EXPECT_EQ(t.get(0, 0), px(255, 255, 255)) << "default position 1.0: gradient front (white)";

    t.c.gradient_front = 0x00FF0000;  // blue
    t.c.gradient_back = 0x000000FF;   // red
    // Position 0 gives the gradient back, red; 0.5 gives 127.5 in both channels, written as 128.
    t.c.gradient_position = position_zero;
    canvas_box(&t.c, 0, 0, 1, 1);
    EXPECT_EQ(t.get(0, 0), px(0, 0, 255));
    t.c.gradient_position = position_half;
    canvas_box(&t.c, 0, 0, 1, 1);
    EXPECT_EQ(t.get(0, 0), px(128, 0, 128));

    // Custom mode with no filter set writes the front colour, still red from the first apply.
    canvas_set_mode(&t.c, kModeCustom);
    canvas_box(&t.c, 1, 0, 1, 1);
    EXPECT_EQ(t.get(1, 0), px(0, 0, 255)) << "the default filter gives the colour";
    t.c.filter = fixed_filter;
    canvas_box(&t.c, 1, 0, 1, 1);
    EXPECT_EQ(t.get(1, 0), px(1, 2, 3));
}

TEST(DrawPixelModes, ReadPixelCarriesAlphaOnlyInAlphaModes) {
    TestCanvas t(1, 1, 4);
    t.set(0, 0, px(0x11, 0x22, 0x33, 0x44));
    // Bytes 0x11, 0x22, 0x33 read back as 0x112233 in 0xAABBGGRR order; the alpha byte 0x44 joins
    // only in modes 0x08, 0x10, 0x20 and 0x80.
    EXPECT_EQ(canvas_read_pixel(&t.c, 0, 0), 0x112233u);
    for (int32_t mode : {0x08, 0x10, 0x20, 0x80}) {
        canvas_set_mode(&t.c, mode);
        EXPECT_EQ(canvas_read_pixel(&t.c, 0, 0), 0x44112233u) << mode;
    }
    TestCanvas t24(1, 1, 3);
    t24.set(0, 0, px(0x11, 0x22, 0x33));
    canvas_set_mode(&t24.c, 0x10);
    // A 24-bit output has no alpha to add even in blend mode; a position outside the canvas reads
    // 0.
    EXPECT_EQ(canvas_read_pixel(&t24.c, 0, 0), 0x112233u);
    EXPECT_EQ(canvas_read_pixel(&t24.c, 5, -1), 0u);
}

TEST(DrawPixelModes, ModeChangeRecomputesRegisters) {
    TestCanvas t(1, 1, 3);
    canvas_apply_front(&t.c, kHalf);  // applied while solid: registers not multiplied
    canvas_set_mode(&t.c, kModeAlphaBlend);
    t.set(0, 0, px(10, 20, 30));
    canvas_box(&t.c, 0, 0, 1, 1);
    // The same bytes as the blend case of Output24, so setting the mode recomputes the registers
    // from the stored front colour.
    EXPECT_EQ(t.get(0, 0), px(13, 27, 40));
}

}  // namespace

namespace {

// Narrow boxes (the level bars are one pixel wide) and wide ones, on both depths, anywhere
// an edge may cut them: exactly the box's pixels inside the output take the colour bytes, a
// 32-bit output keeps its alpha, and nothing else changes.
TEST(DrawPixelBoxes, SolidBoxesOfEveryWidthWriteExactlyTheirPixels) {
    // Widths 1 to 7 on a 6-wide output, with x at -2 and 4 cutting the left and right edges and y
    // at -3 and 2 leaving one or three of the four rows.
    for (int32_t bytes : {3, 4}) {
        for (int32_t w = 1; w <= 7; ++w) {
            for (int32_t x : {-2, 0, 1, 4}) {
                for (int32_t y : {-3, 0, 2}) {
                    SCOPED_TRACE(testing::Message()
                                 << bytes << " bytes, " << w << " wide at " << x << "," << y);
                    TestCanvas t(6, 5, bytes, 0x40);
                    // No mode is set; the expected pixels take the colour's B, G, R bytes with its
                    // alpha 0x80 not applied.
                    canvas_apply_front(&t.c, 0x80112233);
                    canvas_box(&t.c, x, y, w, 4);
                    for (int32_t py = 0; py < 5; ++py)
                        for (int32_t px_ = 0; px_ < 6; ++px_) {
                            bool inside = px_ >= x && px_ < x + w && py >= y && py < y + 4;
                            auto want = inside ? px(0x11, 0x22, 0x33) : px(0x40, 0x40, 0x40);
                            if (bytes == 4) want[3] = 0x40;
                            ASSERT_EQ(t.get(px_, py), want) << "at " << px_ << "," << py;
                        }
                    EXPECT_TRUE(t.guards_intact());
                }
            }
        }
    }
}

// A narrow box in a mode that is not solid still goes through the mode's rule.
TEST(DrawPixelBoxes, NarrowBoxesInOtherModesFollowTheirRule) {
    TestCanvas t(2, 4, 3, 0xF0);
    canvas_set_mode(&t.c, kModeXor);
    // 0x00FF00FF xors B and R with 0xFF and leaves G, so 0xF0 becomes 0x0F in B and R.
    canvas_apply_front(&t.c, 0x00FF00FF);
    canvas_box(&t.c, 1, 0, 1, 4);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(t.get(1, y), px(0x0F, 0xF0, 0x0F));
        EXPECT_EQ(t.get(0, y), px(0xF0, 0xF0, 0xF0));
    }
    EXPECT_TRUE(t.guards_intact());
}

}  // namespace
