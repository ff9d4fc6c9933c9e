// BitBlt, StretchBlt in each stretch mode, and AlphaBlend: pixel-exact on small fixtures.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi32/surface.h"
#include "tests/platform/gdi32/canvas.h"

using gdi_test::Canvas;

namespace {

void fill_row(Canvas& c, int y, const std::vector<uint32_t>& px) {
    for (int x = 0; x < static_cast<int>(px.size()); ++x) c.set(x, y, px[x]);
}

std::vector<uint32_t> row_of(const Canvas& c, int y) {
    std::vector<uint32_t> out;
    for (int x = 0; x < c.w; ++x) out.push_back(c.px(x, y));
    return out;
}

}  // namespace

TEST(BitBlt, CopiesAndClipsBothSurfaces) {
    Canvas src(3, 3, 32), dst(4, 4, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) src.set(x, y, 0xFF000000u | (y * 3 + x + 1));
    dst.fill(0xFFEEEEEEu);
    // Destination partly above-left of the target, source partly beyond its right edge.
    ASSERT_TRUE(BitBlt(dst.dc, -1, -1, 4, 4, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.px(0, 0), 0xFF000005u);  // source (1, 1)
    EXPECT_EQ(dst.px(1, 1), 0xFF000009u);  // source (2, 2)
    EXPECT_EQ(dst.px(2, 0), 0xFFEEEEEEu);  // source column 3 does not exist: untouched
    EXPECT_EQ(dst.px(0, 2), 0xFFEEEEEEu);
    // Wholly outside, zero and negative sizes: nothing written, not an error.
    EXPECT_TRUE(BitBlt(dst.dc, 100000, 5, 2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, -2, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(
        BitBlt(dst.dc, -2147483647, -2147483647, 2147483647, 2147483647, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.count(0xFFEEEEEEu), 12);
}

TEST(BitBlt, ConvertsBetweenDepthsAndScrollsWithinOneSurface) {
    Canvas src(2, 1, 24), dst(2, 1, 32);
    src.set(0, 0, 0x123456), src.set(1, 0, 0xABCDEF);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(row_of(dst, 0), (std::vector<uint32_t>{0xFF123456u, 0xFFABCDEFu}));  // opaque

    Canvas c(1, 4, 24);
    for (int y = 0; y < 4; ++y) c.set(0, y, 0x10 * (y + 1));
    ASSERT_TRUE(BitBlt(c.dc, 0, 1, 1, 3, c.dc, 0, 0, SRCCOPY));  // overlapping move down
    EXPECT_EQ(c.px(0, 0), 0x10u);
    EXPECT_EQ(c.px(0, 1), 0x10u);
    EXPECT_EQ(c.px(0, 2), 0x20u);
    EXPECT_EQ(c.px(0, 3), 0x30u);

    Canvas wide(4, 1, 24);  // overlapping move right within one row
    fill_row(wide, 0, {0x01, 0x02, 0x03, 0x04});
    ASSERT_TRUE(BitBlt(wide.dc, 1, 0, 3, 1, wide.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(row_of(wide, 0), (std::vector<uint32_t>{0x01, 0x01, 0x02, 0x03}));

    Canvas with_alpha(1, 1, 32), plain(1, 1, 24);  // alpha is dropped on a 24-bit target
    with_alpha.set(0, 0, 0x80112233u);
    ASSERT_TRUE(BitBlt(plain.dc, 0, 0, 1, 1, with_alpha.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(plain.px(0, 0), 0x112233u);
}

// 24-bit rows of every width up to two blocks of four, with and without padding at the row end,
// in both row orders, each pixel landing opaque and in its place on a 32-bit target (and back).
// A width of four or eight leaves no padding, so the last pixel ends the bitmap's memory.
TEST(BitBlt, EveryPixelOfA24BitRowCrossesDepthsWhateverTheWidth) {
    for (int w = 1; w <= 9; ++w) {
        for (bool top_down : {true, false}) {
            SCOPED_TRACE(testing::Message() << "width " << w << (top_down ? " top-down" : ""));
            Canvas src(w, 3, 24, top_down), dst(w + 2, 4, 32), back(w, 3, 24, !top_down);
            dst.fill(0xFF000000u);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x)
                    src.set(x, y, 0x010203u * static_cast<uint32_t>(1 + x + 16 * y));
            ASSERT_TRUE(BitBlt(dst.dc, 1, 1, w, 3, src.dc, 0, 0, SRCCOPY));
            ASSERT_TRUE(BitBlt(back.dc, 0, 0, w, 3, dst.dc, 1, 1, SRCCOPY));
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < w; ++x) {
                    EXPECT_EQ(dst.px(x + 1, y + 1), 0xFF000000u | src.px(x, y)) << x << "," << y;
                    EXPECT_EQ(back.px(x, y), src.px(x, y)) << x << "," << y;
                }
                EXPECT_EQ(dst.px(0, y + 1), 0xFF000000u);
                EXPECT_EQ(dst.px(w + 1, y + 1), 0xFF000000u);
            }
            EXPECT_EQ(dst.count(0xFF000000u), (w + 2) * 4 - w * 3);
        }
    }
}

// Image controls repaint by copying their bitmap into the window surface. Every width (a column,
// rows shorter and longer than the copy's blocks of pixels, rows with and without padding, so
// that the last pixel may end the bitmap's memory), both depths and row orders, and positions
// where the window's clip or the surface cuts the image on each side (so the copy starts
// inside a row): each pixel lands in place, opaque from 24 bits, and nothing else changes.
TEST(DrawBitmap, CopiesEveryPixelInPlaceWhereverTheClipCutsIt) {
    constexpr uint32_t kBackground = 0xFF0000EEu;
    struct Place {
        POINT origin;
        int x, y;
        int clip_left, clip_top, clip_right_cut, clip_bottom_cut;  // cuts from the far edges
    };
    const Place places[] = {
        {{0, 0}, 2, 2, 0, 0, 0, 0},    // all of it
        {{1, 2}, -1, -2, 2, 3, 0, 0},  // cut on the left and at the top
        {{0, 0}, 5, 6, 0, 0, 0, 0},    // cut by the surface on the right and at the bottom
        {{3, 1}, 0, 0, 0, 0, 2, 4},    // cut by the clip on the right and at the bottom
    };
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 33, 226}) {
        for (int bpp : {24, 32}) {
            for (bool top_down : {true, false}) {
                Canvas image(w, 5, bpp, top_down);
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < w; ++x)
                        image.set(x, y, 0x40000000u | (0x010203u * (1 + x + 61 * y) & 0xFFFFFF));
                SelectObject(image.dc, image.old);  // a bitmap in a DC is not drawn
                for (const Place& p : places) {
                    SCOPED_TRACE(testing::Message() << w << "x5x" << bpp << (top_down ? " td" : "")
                                                    << " at " << p.x << "," << p.y);
                    Canvas window(w + 4, 9, 32);
                    window.fill(kBackground);
                    RECT clip{p.clip_left, p.clip_top, window.w - p.clip_right_cut,
                              window.h - p.clip_bottom_cut};
                    HDC dc = rt::gdi::create_surface_dc(window.bmp, p.origin, clip);
                    ASSERT_TRUE(rt::gdi::draw_bitmap(dc, image.bmp, p.x, p.y, 0, 0));
                    DeleteDC(dc);
                    int left = p.origin.x + p.x, top = p.origin.y + p.y;
                    for (int y = 0; y < window.h; ++y) {
                        for (int x = 0; x < window.w; ++x) {
                            bool inside = x >= clip.left && x < clip.right && y >= clip.top &&
                                          y < clip.bottom && x >= left && x < left + w &&
                                          y >= top && y < top + 5;
                            uint32_t want = kBackground;
                            if (inside) {
                                want = image.px(x - left, y - top);
                                if (bpp == 24) want |= 0xFF000000u;
                            }
                            ASSERT_EQ(window.px(x, y), want) << "at " << x << "," << y;
                        }
                    }
                }
                SelectObject(image.dc, image.bmp);
            }
        }
    }
}

TEST(BitBlt, RasterOperations) {
    struct Row {
        DWORD rop;
        uint32_t expect;
    } rows[] = {{SRCCOPY, 0xF0F0F0},    {SRCAND, 0x000F00 & 0xF0F0F0},
                {SRCPAINT, 0xF0FFF0},   {SRCINVERT, 0xF0F0F0 ^ 0x000F00},
                {NOTSRCCOPY, 0x0F0F0F}, {BLACKNESS, 0},
                {WHITENESS, 0xFFFFFF},  {DSTINVERT, 0xFFF0FF}};
    Canvas src(1, 1, 24), dst(1, 1, 24);
    src.set(0, 0, 0xF0F0F0);
    for (const Row& r : rows) {
        dst.set(0, 0, 0x000F00);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, r.rop)) << std::hex << r.rop;
        EXPECT_EQ(dst.px(0, 0), r.expect) << std::hex << r.rop;
    }
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00AA0029));  // not offered
}

struct StretchRow {
    const char* name;
    int mode;
    std::vector<uint32_t> src;
    int dst_width;
    std::vector<uint32_t> expect;
};

TEST(StretchBlt, ModesPixelExact) {
    const uint32_t A = 0x0F0F0F, B = 0xF0F000, C = 0x00FFFF, D = 0x808080;
    const StretchRow rows[] = {
        {"deletescans shrink", COLORONCOLOR, {A, B, C, D}, 2, {A, C}},
        {"andscans shrink", BLACKONWHITE, {A, B, C, D}, 2, {A & B, C & D}},
        {"orscans shrink", WHITEONBLACK, {A, B, C, D}, 2, {A | B, C | D}},
        {"nearest enlarge", COLORONCOLOR, {A, B}, 4, {A, A, B, B}},
        {"andscans enlarge replicates", BLACKONWHITE, {A, B}, 4, {A, A, B, B}},
        {"halftone averages",
         HALFTONE,
         {0x0A0A0A, 0x1E1E1E, 0x6464C8, 0xC8C864},
         2,
         {0x141414, 0x969696}},
        {"halftone interpolates",
         HALFTONE,
         {0x000000, 0xC8C8C8},
         4,
         {0x000000, 0x323232, 0x969696, 0xC8C8C8}},
        {"halftone shrinks thirds", HALFTONE, {0x000000, 0x000000, 0x969696}, 1, {0x323232}},
    };
    for (const StretchRow& r : rows) {
        Canvas src(static_cast<int>(r.src.size()), 1, 24), dst(r.dst_width, 1, 24);
        fill_row(src, 0, r.src);
        SetStretchBltMode(dst.dc, r.mode);
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, r.dst_width, 1, src.dc, 0, 0, src.w, 1, SRCCOPY))
            << r.name;
        EXPECT_EQ(row_of(dst, 0), r.expect) << r.name;
    }
}

TEST(StretchBlt, DefaultModeIsBlackOnWhiteAndNegativeWidthMirrors) {
    Canvas src(3, 1, 24), dst(3, 1, 24);
    fill_row(src, 0, {1, 2, 3});
    EXPECT_EQ(GetStretchBltMode(dst.dc), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dst.dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dst.dc, 99), 0);
    ASSERT_TRUE(StretchBlt(dst.dc, 2, 0, -3, 1, src.dc, 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(row_of(dst, 0), (std::vector<uint32_t>{3, 2, 1}));
}

// The level-bar work: a 3x14 gradient column enlarged to 111x17 with HALFTONE comes out smooth
// (monotonic down the column, never outside the source's range) and uniform along each row.
TEST(StretchBlt, HalftoneEnlargesAColumnSmoothly) {
    Canvas src(3, 14, 32, false), dst(111, 17, 24, false);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 3; ++x) src.set(x, y, 0xFF000000u | (y * 18));
    SetStretchBltMode(dst.dc, HALFTONE);
    SetBrushOrgEx(dst.dc, 0, 0, nullptr);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 111, 17, src.dc, 0, 0, 3, 14, SRCCOPY));
    EXPECT_EQ(dst.px(0, 0), 0u);
    EXPECT_EQ(dst.px(0, 16), 13u * 18);
    for (int y = 1; y < 17; ++y) {
        EXPECT_GE(dst.px(55, y), dst.px(55, y - 1)) << y;
        EXPECT_EQ(dst.px(0, y), dst.px(110, y)) << y;
    }
    // Values between the source rows appear: it interpolates, not replicates.
    std::vector<uint32_t> blues;
    for (int y = 0; y < 17; ++y) blues.push_back(dst.px(0, y));
    EXPECT_GT(std::count_if(blues.begin(), blues.end(), [](uint32_t v) { return v % 18 != 0; }), 0);
}

TEST(StretchBlt, HugeDestinationIsClippedWithoutWalkingIt) {
    Canvas src(2, 2, 24), dst(4, 4, 24);
    fill_row(src, 0, {1, 2});
    fill_row(src, 1, {3, 4});
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, -1000000000, -1000000000, 2000000000, 2000000000, src.dc, 0, 0,
                           2, 2, SRCCOPY));
    EXPECT_EQ(dst.count(4), 16);  // the centre of the huge image is source pixel (1, 1)
    SetStretchBltMode(dst.dc, HALFTONE);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, -5000000, 0, 2147483647, 2, SRCCOPY));
}

struct BlendRow {
    const char* name;
    BYTE constant;
    BYTE format;
    uint32_t src, dst, expect;  // 0xAARRGGBB
};

TEST(AlphaBlend, FormulasRowByRow) {
    const BlendRow rows[] = {
        // Dst = Src + (1 - Srcα) Dst on every channel (premultiplied source).
        {"per-pixel", 255, AC_SRC_ALPHA, 0x80102040u, 0xFFC8C8C8u, 0xFF7484A4u},
        {"per-pixel transparent", 255, AC_SRC_ALPHA, 0x00000000u, 0x7F112233u, 0x7F112233u},
        {"per-pixel opaque", 255, AC_SRC_ALPHA, 0xFF0A0B0Cu, 0x12345678u, 0xFF0A0B0Cu},
        // Dst = Src·SCA/255 + Dst·(1 − SCA/255).
        {"constant", 128, 0, 0xFF6400FFu, 0xFF64C800u, 0xFF646480u},
        {"constant zero", 0, 0, 0xFFFFFFFFu, 0xFF102030u, 0xFF102030u},
        // Both: the source scaled by SCA first, then the per-pixel rule.
        {"both", 128, AC_SRC_ALPHA, 0xC8C83264u, 0xFFFFFFFFu, 0xFFFFB4CDu},
    };
    for (const BlendRow& r : rows) {
        Canvas src(1, 1, 32), dst(1, 1, 32);
        src.set(0, 0, r.src), dst.set(0, 0, r.dst);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, r.constant, r.format};
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bf)) << r.name;
        EXPECT_EQ(dst.px(0, 0), r.expect) << r.name << std::hex << " got " << dst.px(0, 0);
    }
}

TEST(AlphaBlend, StretchesWithNearestPixelsOntoA24BitTarget) {
    Canvas src(2, 1, 32), dst(4, 2, 24);
    fill_row(src, 0, {0xFF0000FFu, 0x00000000u});
    dst.fill(0x00FF00);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, bf));
    EXPECT_EQ(row_of(dst, 1), (std::vector<uint32_t>{0xFF, 0xFF, 0xFF00, 0xFF00}));
}

TEST(AlphaBlend, RefusesWhatWindowsRefuses) {
    Canvas src(4, 4, 32), src24(4, 4, 24), dst(4, 4, 32);
    BLENDFUNCTION ok{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BLENDFUNCTION bad_op{1, 0, 255, 0};
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, -1, 1, src.dc, 0, 0, 1, 1, ok));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, -1, ok));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 2, src.dc, 3, 3, 2, 2, ok));  // source outside
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 2, src.dc, -1, 0, 2, 2, ok));
    EXPECT_FALSE(AlphaBlend(src.dc, 1, 1, 2, 2, src.dc, 0, 0, 2, 2, ok));  // overlap on one surface
    EXPECT_TRUE(AlphaBlend(src.dc, 2, 2, 2, 2, src.dc, 0, 0, 2, 2, ok));   // no overlap
    EXPECT_FALSE(
        AlphaBlend(dst.dc, 0, 0, 1, 1, src24.dc, 0, 0, 1, 1, ok));  // per-pixel needs 32 bits
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, bad_op));
    EXPECT_TRUE(AlphaBlend(dst.dc, -100, 1000000, 4, 4, src.dc, 0, 0, 4, 4, ok));  // clipped away
}
