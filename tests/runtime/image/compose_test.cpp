// Compositing rendered text and source images into the output, per mode and depth.
#include <gtest/gtest.h>

#include "runtime/image/compose.h"
#include "tests/runtime/image/canvas_fixture.h"

namespace {

// A 1x1 source pixel (24 or 32 bits).
struct OnePixel {
    uint8_t bytes[4];
    PixelView view(int32_t bytes_per_pixel) const {
        // A 1x1 view with a 4-byte stride; the last field false marks the rows as bottom-up, which
        // for one row makes no difference.
        return PixelView{bytes, 1, 1, 4, bytes_per_pixel, false};
    }
};

OnePixel grey(int32_t level) {
    auto v = static_cast<uint8_t>(level);
    // B, G and R all equal level, so the three bytes sum to 3 * level.
    return OnePixel{{v, v, v, 0}};
}

struct TextCase {
    const char* name;
    int32_t mode;
    int32_t coverage_level;  // each rendered byte; the coverage is 3 * level / 765
    std::array<uint8_t, 4> before;
    std::array<uint8_t, 4> after;
};

// The three ways text reaches the output: rendered pixels, their coverage, and (for text whose
// colours are fixed) colours made from the coverage and copied.
enum class TextWay { kPixels, kCoverage, kFixedColours };

void compose_text_by(TextWay way, Canvas* c, int32_t level) {
    OnePixel text = grey(level);
    // The coverage input is the sum of a pixel's three bytes, 0 to 765; level 127 gives 381, the
    // same coverage the grey pixel carries, so every way sees one coverage.
    const uint16_t sum = static_cast<uint16_t>(3 * level);
    const CoverageView coverage{&sum, 1, 1, 1};
    // The fields are source x, source y, output x, output y, width and height, as the clipping
    // test below uses them; here source (0, 0) goes to output (0, 0), 1x1.
    const CopyRect all{0, 0, 0, 0, 1, 1};
    uint8_t colours[3] = {};
    switch (way) {
        case TextWay::kPixels:
            return canvas_compose_text(c, text.view(3), all);
        case TextWay::kCoverage:
            return canvas_compose_coverage(c, coverage, all);
        case TextWay::kFixedColours:
            // The colours are made from the coverage into a 3-byte buffer, then copied as a
            // top-down 24-bit 1x1 view with stride 3.
            text_colours(c, coverage, colours);
            return canvas_copy_colours(c, PixelView{colours, 1, 1, 3, 3, true}, all);
    }
}

// Front 0xC0 10 20 30 (alpha 192; B 0x10, G 0x20, R 0x30), back 0x40 A0 B0 C0.
void run_text_cases(int32_t bytes_per_pixel, const std::vector<TextCase>& cases) {
    // Every case runs through each way, so all three must give the same pixel; kFixedColours is
    // only tried when the mode leaves text colours fixed.
    for (TextWay way : {TextWay::kPixels, TextWay::kCoverage, TextWay::kFixedColours})
        for (const TextCase& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", way " << static_cast<int>(way));
            TestCanvas t(1, 1, bytes_per_pixel);
            t.set(0, 0, k.before);
            canvas_set_mode(&t.c, k.mode);
            canvas_apply_front(&t.c, 0xC0102030);
            canvas_apply_back(&t.c, 0x40A0B0C0);
            bool fixed = text_colours_fixed(&t.c);
            // Only mode 0 and kModeOutlined alone keep the colours fixed; any other bit, such as
            // transparent, xor or blend, clears it.
            EXPECT_EQ(fixed, (k.mode & ~kModeOutlined) == 0) << "only painted solid text";
            if (way == TextWay::kFixedColours && !fixed) continue;
            compose_text_by(way, &t.c, k.coverage_level);
            EXPECT_EQ(t.get(0, 0), k.after);
        }
}

TEST(ComposeText, Output24) {
    // Half coverage worked for blue: (127 * 0x10 + 128 * 0xA0) / 255 = 22512 / 255 = 88,
    // truncated; green and red give 104 and 120 the same way. Transparent half coverage puts the
    // pixel, 100, in place of the back: 14832 / 255 = 58. Xor above half gives 0xFF ^ 0x10 = 0xEF,
    // below half 0xFF ^ 0xA0 = 0x5F. Blend over the pixel: (192 * 16 + 63 * 100) / 255 = 36.
    run_text_cases(
        3,
        {
            {"painted, full coverage: front", 0, 255, px(1, 2, 3), px(0x10, 0x20, 0x30)},
            {"painted, no coverage: back", 0, 0, px(1, 2, 3), px(0xA0, 0xB0, 0xC0)},
            // a = 127: (127 * F + 128 * K) / 255
            {"painted, half coverage", 0, 127, px(1, 2, 3), px(88, 104, 120)},
            {"transparent, no coverage: unchanged", 1, 0, px(1, 2, 3), px(1, 2, 3)},
            {"transparent, full coverage", 1, 255, px(1, 2, 3), px(0x10, 0x20, 0x30)},
            {"transparent, half coverage", 1, 127, px(100, 100, 100), px(58, 66, 74)},
            {"xor above half coverage: front", 2, 200, px(0xFF, 0xFF, 0xFF), px(0xEF, 0xDF, 0xCF)},
            {"xor below half, painted: back", 2, 100, px(0xFF, 0xFF, 0xFF), px(0x5F, 0x4F, 0x3F)},
            {"xor below half, transparent: unchanged", 3, 100, px(7, 7, 7), px(7, 7, 7)},
            // blend, transparent background, full coverage: alpha 192 over the pixel
            {"blend over pixel", 0x11, 255, px(100, 100, 100), px(36, 48, 60)},
            {"blend, no coverage, transparent: unchanged", 0x11, 0, px(100, 100, 100),
             px(100, 100, 100)},
            {"blend, no coverage, painted: back", 0x10, 0, px(100, 100, 100), px(0xA0, 0xB0, 0xC0)},
            {"alpha channel: nothing on 24 bits", 0x08, 255, px(1, 2, 3), px(1, 2, 3)},
        });
}

TEST(ComposeText, Output32) {
    // On 32 bits the alpha mode writes only the alpha byte: 192, the front's alpha, at full
    // coverage and 64, the back's, at none when painted. Colour modes leave the pixel's alpha,
    // except blend, which writes 192 onto a transparent pixel, while clip keeps its 0.
    run_text_cases(
        4,
        {
            {"solid keeps alpha", 1, 255, px(1, 2, 3, 9), px(0x10, 0x20, 0x30, 9)},
            {"painted solid keeps alpha", 0, 127, px(1, 2, 3, 9), px(88, 104, 120, 9)},
            {"alpha channel, painted, full", 0x08, 255, px(1, 2, 3, 9), px(1, 2, 3, 192)},
            {"alpha channel, painted, none", 0x08, 0, px(1, 2, 3, 9), px(1, 2, 3, 64)},
            {"alpha channel, transparent, none", 0x09, 0, px(1, 2, 3, 9), px(1, 2, 3, 9)},
            {"blend onto transparent pixel", 0x11, 255, px(1, 2, 3, 0), px(0x10, 0x20, 0x30, 192)},
            {"clip keeps the pixel alpha", 0x21, 255, px(1, 2, 3, 0), px(0x10, 0x20, 0x30, 0)},
        });
}

TEST(ComposeText, ClipsToOutputAndSourceAlike) {
    // Filled with 255, each pixel's bytes sum to 765, full coverage, matching the sums below; the
    // view reads the canvas rows top-down with its own stride.
    TestCanvas text(4, 1, 3, 255);  // fully covered text, 4 wide
    PixelView view{text.c.bits, 4, 1, text.c.stride, 3, true};
    const uint16_t sums[4] = {765, 765, 765, 765};
    const CoverageView coverage{sums, 4, 1, 4};
    for (bool by_coverage : {false, true}) {
        SCOPED_TRACE(by_coverage ? "coverage" : "pixels");
        auto compose = [&](Canvas* c, CopyRect r) {
            if (by_coverage)
                canvas_compose_coverage(c, coverage, r);
            else
                canvas_compose_text(c, view, r);
        };
        // The output is 3x2 and black; a white front in transparent mode turns any covered pixel
        // white.
        TestCanvas t(3, 2, 3);
        canvas_apply_front(&t.c, 0xFFFFFF);
        canvas_set_mode(&t.c, kModeTransparent);
        // Placed at (2, 1) with size 4x5, the copy is cut by the output to one column and by the
        // source to one row, so exactly one pixel changes.
        compose(&t.c, CopyRect{0, 0, 2, 1, 4, 5});
        EXPECT_EQ(t.count_not(px(0, 0, 0)), 1);
        EXPECT_EQ(t.get(2, 1), px(255, 255, 255));
        // At x = -3 the four columns span -3 to 0; only output column 0 lies inside.
        compose(&t.c, CopyRect{0, 0, -3, 0, 4, 1});
        EXPECT_EQ(t.get(0, 0), px(255, 255, 255));
        EXPECT_EQ(t.get(1, 0), px(0, 0, 0));
        // Only (1, 1) turns white; row 0 keeps what the earlier copies left.
        compose(&t.c, CopyRect{3, 0, 1, 1, 4, 1});  // from the source's last column only
        EXPECT_EQ(t.get(1, 1), px(255, 255, 255));
        EXPECT_EQ(t.get(2, 0), px(0, 0, 0));
        // None of the clipped copies wrote outside the rows or into their padding.
        EXPECT_TRUE(t.guards_intact());
    }
}

struct ImageCase {
    const char* name;
    int32_t mode;
    int32_t source_bytes;
    OnePixel source;
    ImageBlend blend;
    std::array<uint8_t, 4> before;
    std::array<uint8_t, 4> after;
};

void run_image_cases(int32_t bytes_per_pixel, const std::vector<ImageCase>& cases) {
    for (const ImageCase& k : cases) {
        SCOPED_TRACE(k.name);
        TestCanvas t(1, 1, bytes_per_pixel);
        t.set(0, 0, k.before);
        canvas_set_mode(&t.c, k.mode);
        canvas_compose_image(&t.c, k.source.view(k.source_bytes), CopyRect{0, 0, 0, 0, 1, 1},
                             k.blend);
        EXPECT_EQ(t.get(0, 0), k.after);
    }
}

// ImageBlend {k, true} scales by the constant k: 0 leaves the pixel, 51 turns 200 into 40 on
// black; kPlain has the flag off.
constexpr ImageBlend kPlain{255, false};
// Its fourth byte, 128, is the alpha of a 32-bit view and unused by a 24-bit one.
const OnePixel kSrc{{200, 100, 50, 128}};

TEST(ComposeImage, Output24) {
    // Blend with source alpha 128 onto black: 200 * 128 / 255 = 100.4, written as 100. A constant
    // 127 on top of alpha 128 turns 200, 100, 50 into 49, 24, 12. Xor: 0xFF ^ 200 = 55 and 0xFF ^
    // 50 = 205.
    run_image_cases(
        3,
        {
            {"24: copy", 0, 3, kSrc, kPlain, px(1, 2, 3), px(200, 100, 50)},
            {"24: blend mode still copies", 0x10, 3, kSrc, kPlain, px(1, 2, 3), px(200, 100, 50)},
            {"24: constant alpha 0", 0, 3, kSrc, {0, true}, px(1, 2, 3), px(1, 2, 3)},
            {"24: constant alpha 51", 0, 3, kSrc, {51, true}, px(0, 0, 0), px(40, 20, 10)},
            {"32: solid ignores alpha", 0, 4, kSrc, kPlain, px(1, 2, 3), px(200, 100, 50)},
            // h = 128: (src * 128 + 0) / 255
            {"32: blend uses source alpha", 0x10, 4, kSrc, kPlain, px(0, 0, 0), px(100, 50, 25)},
            {"32: clip as blend", 0x20, 4, kSrc, kPlain, px(0, 0, 0), px(100, 50, 25)},
            {"32: constant alpha scales", 0, 4, kSrc, {127, true}, px(0, 0, 0), px(49, 24, 12)},
            {"xor", 0x02, 3, kSrc, kPlain, px(0xFF, 0, 0xFF), px(55, 100, 205)},
            {"alpha channel: nothing", 0x08, 4, kSrc, kPlain, px(1, 2, 3), px(1, 2, 3)},
        });
}

TEST(ComposeImage, Output32) {
    // On a 32-bit output solid and clip keep the destination alpha, while blend writes one: 255
    // from a 24-bit source, the source's 128 onto a transparent pixel, 255 onto an opaque one. A
    // set constant alpha blends even in solid mode, and in the alpha mode the source alpha, or a
    // 24-bit source's constant, becomes the pixel's alpha.
    run_image_cases(
        4,
        {
            {"24: copy keeps alpha", 0, 3, kSrc, kPlain, px(1, 2, 3, 7), px(200, 100, 50, 7)},
            {"24: blend with k 255 is opaque", 0x10, 3, kSrc, kPlain, px(1, 2, 3, 7),
             px(200, 100, 50, 255)},
            {"24: clip keeps alpha", 0x20, 3, kSrc, kPlain, px(1, 2, 3, 7), px(200, 100, 50, 7)},
            {"24: constant alpha onto transparent",
             0,
             3,
             kSrc,
             {100, true},
             px(1, 2, 3, 0),
             px(200, 100, 50, 100)},
            {"32: solid keeps destination alpha", 0, 4, kSrc, kPlain, px(1, 2, 3, 7),
             px(200, 100, 50, 7)},
            {"32: blend onto transparent", 0x10, 4, kSrc, kPlain, px(1, 2, 3, 0),
             px(200, 100, 50, 128)},
            {"32: blend onto opaque", 0x10, 4, kSrc, kPlain, px(0, 0, 0, 255),
             px(100, 50, 25, 255)},
            {"32: clip keeps alpha", 0x20, 4, kSrc, kPlain, px(0, 0, 0, 255), px(100, 50, 25, 255)},
            {"32: icon draw blends in solid mode",
             0,
             4,
             kSrc,
             {255, true},
             px(1, 2, 3, 0),
             px(200, 100, 50, 128)},
            {"alpha channel from a 32-bit source", 0x08, 4, kSrc, kPlain, px(1, 2, 3, 7),
             px(1, 2, 3, 128)},
            {"alpha channel from a 24-bit source",
             0x08,
             3,
             kSrc,
             {77, true},
             px(1, 2, 3, 7),
             px(1, 2, 3, 77)},
        });
}

// Complements all 32 bits, alpha included.
uint32_t invert(int32_t, int32_t, uint32_t, uint32_t colour) {
    return ~colour;
}

TEST(ComposeImage, FilterGivesEveryPixel) {
    TestCanvas t(1, 1, 4);
    t.c.filter = invert;
    // On a zeroed pixel, kSrc 200, 100, 50, 128 comes out as its complement 55, 155, 205, 127,
    // with the alpha byte written too.
    canvas_set_mode(&t.c, kModeCustom | kModeXor);
    canvas_compose_image(&t.c, kSrc.view(4), CopyRect{0, 0, 0, 0, 1, 1}, kPlain);
    EXPECT_EQ(t.get(0, 0), px(55, 155, 205, 127));
}

TEST(ComposeImage, ClippingMovesTheSourceBySameAmount) {
    // a 3x2 source whose pixels carry their own coordinates
    uint8_t bits[2][12];
    // Each pixel stores B = x and G = y counted from the top, with R = 9, so an output pixel names
    // the source pixel it came from.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = &bits[1 - y][x * 4];  // bottom-up
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 9;
            p[3] = 255;
        }
    // 3x2 at 32 bits with a 12-byte stride; false marks the rows as bottom-up, as they were
    // written.
    PixelView view{&bits[0][0], 3, 2, 12, 4, false};
    TestCanvas t(2, 2, 3);
    // Placed at (-1, -1), cutting one column and one row also skips one of each in the source:
    // output (0, 0) takes source (1, 1), and (0, 1) would need source row 2, which lies past the
    // source, so it stays black.
    canvas_compose_image(&t.c, view, CopyRect{0, 0, -1, -1, 3, 2}, kPlain);
    EXPECT_EQ(t.get(0, 0), px(1, 1, 9));
    EXPECT_EQ(t.get(1, 0), px(2, 1, 9));
    EXPECT_EQ(t.get(0, 1), px(0, 0, 0));
    // At (1, 1) only the source's top-left pixel fits the output.
    canvas_compose_image(&t.c, view, CopyRect{0, 0, 1, 1, 3, 2}, kPlain);
    EXPECT_EQ(t.get(1, 1), px(0, 0, 9));
    EXPECT_TRUE(t.guards_intact());
}

}  // namespace

namespace {

// A source column (the level bar's backdrop) copied into a column of the output, from both
// depths and row orders into both depths, cut by the output's edges: each output pixel takes
// its source pixel's colour bytes, a 32-bit output keeps its alpha, nothing else changes.
TEST(ComposeImage, ColumnsCopyEveryRowInPlace) {
    // Both source depths and row orders go into both output depths at dst_y -2 (two top rows cut),
    // 0, and 3 (two bottom rows cut).
    for (int32_t source_bytes : {3, 4}) {
        for (bool top_down : {false, true}) {
            for (int32_t output_bytes : {3, 4}) {
                for (int32_t dst_y : {-2, 0, 3}) {
                    SCOPED_TRACE(testing::Message()
                                 << source_bytes << " -> " << output_bytes
                                 << (top_down ? " top-down" : " bottom-up") << " at y " << dst_y);
                    const int32_t rows = 6, stride = 4;  // one pixel a row, padded to 4 bytes
                    std::vector<uint8_t> source(static_cast<size_t>(stride) * rows);
                    auto source_px = [&](int32_t y) {  // y from the top
                        int32_t row = top_down ? y : rows - 1 - y;
                        return &source[static_cast<size_t>(row) * stride];
                    };
                    for (int32_t y = 0; y < rows; ++y)
                        for (int32_t b = 0; b < source_bytes; ++b)
                            source_px(y)[b] = static_cast<uint8_t>(16 * y + b + 1);
                    PixelView view{source.data(), 1, rows, stride, source_bytes, top_down};
                    TestCanvas t(3, 7, output_bytes, 0x55);
                    canvas_compose_image(&t.c, view, CopyRect{0, 0, 1, dst_y, 1, rows}, kPlain);
                    for (int32_t y = 0; y < 7; ++y)
                        for (int32_t x = 0; x < 3; ++x) {
                            int32_t sy = y - dst_y;
                            // Unwritten pixels keep 0x55. get gives alpha 0 on a 24-bit output,
                            // and a 32-bit output keeps 0x55 even from a 4-byte source, whose
                            // fourth byte is not copied.
                            auto want = px(0x55, 0x55, 0x55, output_bytes == 4 ? 0x55 : 0);
                            // sy maps the output row back to the source row counted from the top.
                            if (x == 1 && sy >= 0 && sy < rows)
                                for (int32_t b = 0; b < 3; ++b) want[b] = source_px(sy)[b];
                            ASSERT_EQ(t.get(x, y), want) << "at " << x << "," << y;
                        }
                    EXPECT_TRUE(t.guards_intact());
                }
            }
        }
    }
}

}  // namespace
