// DIB sections: stride and row order, object queries, and the DIB conversions.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/gdi32/canvas.h"

using gdi_test::Canvas;
using gdi_test::dib_info;

struct StrideRow {
    int width, bpp, stride;
};

TEST(DibSection, StrideFollowsTheDwordRule) {
    // Stride is the row's bit count rounded up to a multiple of 32, in bytes: 226x24 is 5424 bits,
    // rounded to 5440, giving 680; 9x1 is 9 bits, rounded to 32, giving 4; 3x16 is 48 bits,
    // rounded to 64, giving 8.
    const StrideRow rows[] = {{1, 24, 4},  {3, 24, 12}, {5, 24, 16}, {226, 24, 680}, {1, 32, 4},
                              {3, 32, 12}, {7, 8, 8},   {9, 1, 4},   {33, 1, 8},     {3, 16, 8}};
    for (const auto& r : rows) {
        // Each row is two pixels high and bottom-up, so the image size checked below is twice the
        // row's stride.
        BITMAPINFO bi = dib_info(r.width, 2, r.bpp, false);
        if (r.bpp <= 8) bi.bmiHeader.biClrUsed = 1;  // the one colour this BITMAPINFO holds
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(b, nullptr) << r.width << "x" << r.bpp;
        DIBSECTION ds{};
        // For a DIB section GetObjectA fills the whole DIBSECTION and returns its size; a
        // device-dependent bitmap returns less, as the test further down shows.
        ASSERT_EQ(GetObjectA(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidthBytes, r.stride) << r.width << "x" << r.bpp;
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(r.stride * 2));
        EXPECT_EQ(ds.dsBm.bmBitsPixel, r.bpp);
        DeleteObject(b);
    }
}

// Row order: a FillRect of the top row lands in the first memory row only when top-down.
TEST(DibSection, BottomUpAndTopDownRowOrder) {
    for (bool top_down : {false, true}) {
        Canvas c(4, 3, 24, top_down);
        RECT top{0, 0, 4, 1};
        FillRect(c.dc, &top, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const uint8_t* first_row = c.bits;
        // Row 2 is the last of the three memory rows; in bottom-up order it holds the top visual
        // row, so exactly one of these two rows reads white.
        const uint8_t* last_row = c.bits + 2 * c.stride();
        // The row that was not filled is expected to read zero, so this relies on a fresh
        // section's memory being zeroed.
        EXPECT_EQ(first_row[0], top_down ? 0xFF : 0x00);
        EXPECT_EQ(last_row[0], top_down ? 0x00 : 0xFF);
    }
}

TEST(DibSection, RefusesBadHeadersAndSections) {
    // A non-null starting value lets the next check see that a refused call writes nullptr back
    // through the out pointer.
    void* bits = reinterpret_cast<void*>(1);
    BITMAPINFO bad_depth = dib_info(4, 4, 12, false);
    EXPECT_EQ(CreateDIBSection(nullptr, &bad_depth, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    BITMAPINFO zero = dib_info(0, 4, 24, false);
    EXPECT_EQ(CreateDIBSection(nullptr, &zero, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // A 2^20 by 2^20 image at 4 bytes per pixel would need 2^42 bytes, so its size must be refused
    // rather than allocated.
    BITMAPINFO huge = dib_info(1 << 20, 1 << 20, 32, false);
    EXPECT_EQ(CreateDIBSection(nullptr, &huge, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    BITMAPINFO ok = dib_info(4, 4, 24, false);
    int section = 0;
    // A non-null section argument is refused, and so is DIB_PAL_COLORS on the next line, even with
    // a valid header.
    EXPECT_EQ(CreateDIBSection(nullptr, &ok, DIB_RGB_COLORS, &bits, &section, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, &ok, DIB_PAL_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(DibSection, DeviceDependentBitmapReportsNoBitsAndNoDibSection) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, 5, 3);
    DIBSECTION ds{};
    // A bitmap that is not a DIB section fills only the BITMAP part and returns its size, leaving
    // bmBits null and the DIBSECTION tail zeroed.
    EXPECT_EQ(GetObjectA(b, sizeof ds, &ds), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(ds.dsBm.bmBits, nullptr);
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    // A fresh memory DC holds a monochrome bitmap, so its compatible bitmaps are monochrome.
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP mono = CreateCompatibleBitmap(mem, 5, 3);
    BITMAP bm{};
    GetObjectA(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(mono), DeleteObject(b), DeleteDC(mem), DeleteDC(screen);
}

// An 8-bit BMP-style image converted into a 24-bit DIB section, as image loading does.
TEST(DibConversion, SetDIBitsExpandsPaletteRowsBottomUp) {
    Canvas c(3, 2, 24, false);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{};
    info.h = dib_info(3, 2, 8, false).bmiHeader;
    info.h.biClrUsed = 2;
    info.colors[0] = {0x10, 0x20, 0x30, 0};
    info.colors[1] = {0xAA, 0xBB, 0xCC, 0};
    // Each 8-bit row of 3 indices is padded to 4 bytes; in bottom-up order the first memory row is
    // visual row 1, so index 0 at (0, 1) gives colour 0, whose RGBQUAD bytes blue 0x10, green
    // 0x20, red 0x30 read as 0x302010.
    const uint8_t rows[8] = {0, 1, 0, 0, /* bottom row */ 1, 1, 0, 0 /* top row */};
    int lines =
        SetDIBits(nullptr, c.bmp, 0, 2, rows, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(c.px(0, 1), 0x302010u);  // bottom row, first pixel: colour 0
    EXPECT_EQ(c.px(1, 1), 0xCCBBAAu);
    EXPECT_EQ(c.px(0, 0), 0xCCBBAAu);  // top row
    EXPECT_EQ(c.px(2, 0), 0x302010u);
}

TEST(DibConversion, GetDIBitsReadsTopDownAndReportsTheFormat) {
    Canvas c(2, 2, 24, false);
    c.set(0, 0, 0x112233), c.set(1, 0, 0x445566), c.set(0, 1, 0x778899), c.set(1, 1, 0xAABBCC);
    BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no bits buffer and zero lines, GetDIBits only fills the header with the bitmap's own
    // format.
    ASSERT_NE(GetDIBits(c.dc, c.bmp, 0, 0, nullptr, &query, DIB_RGB_COLORS), 0);
    EXPECT_EQ(query.bmiHeader.biWidth, 2);
    EXPECT_EQ(query.bmiHeader.biHeight, 2);
    EXPECT_EQ(query.bmiHeader.biBitCount, 24);

    // Negative height asks for top-down rows, so out[0] and out[1] are visual row 0.
    BITMAPINFO want = dib_info(2, 2, 32, true);
    uint32_t out[4] = {};
    ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, out, &want, DIB_RGB_COLORS), 2);
    // Top-down 32-bit rows; a 24-bit source has no alpha, so the reserved byte is 0.
    EXPECT_EQ(out[0], 0x112233u);
    EXPECT_EQ(out[1], 0x445566u);
    EXPECT_EQ(out[2], 0x778899u);
    EXPECT_EQ(out[3], 0xAABBCCu);
    EXPECT_EQ(GetDIBits(nullptr, c.bmp, 0, 2, out, &want, DIB_RGB_COLORS), 0);  // a DC is required
}

TEST(DibConversion, ThirtyTwoBitAlphaSurvivesTheRoundTrip) {
    Canvas c(2, 1, 32, false);
    BITMAPINFO bi = dib_info(2, 1, 32, false);
    // Alpha values 0x80 and 0x00 must come back unchanged: neither call forces opacity or
    // premultiplies.
    const uint32_t in[2] = {0x80102030u, 0x00405060u};
    ASSERT_EQ(SetDIBits(c.dc, c.bmp, 0, 1, in, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(c.px(0, 0), 0x80102030u);
    uint32_t out[2] = {};
    ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 1, out, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], in[1]);
}
