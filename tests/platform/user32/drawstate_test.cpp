// DrawStateA: bitmaps, icons and text in the normal, disabled and mono states, read back from
// the pixels of a memory DC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/user32.h"

namespace {

constexpr uint32_t kGreen = 0x00A000;  // the destination's background (RGB as 0xRRGGBB)
constexpr int kW = 40, kH = 30;

uint32_t rgb_of(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

HBITMAP make_dib(int w, int h, uint32_t** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<uint32_t*>(p);
    return b;
}

// A 32-bit destination in a memory DC, filled with green.
class DrawState : public ::testing::Test {
  protected:
    void SetUp() override {
        bitmap_ = make_dib(kW, kH, &bits_);
        ASSERT_NE(bitmap_, nullptr);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
        for (int i = 0; i < kW * kH; ++i) bits_[i] = 0xFF000000u | kGreen;
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    uint32_t at(int x, int y) const { return bits_[y * kW + x] & 0xFFFFFF; }
    // The colours found inside [x0, x1) x [y0, y1).
    std::set<uint32_t> colours(int x0, int y0, int x1, int y1) const {
        std::set<uint32_t> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.insert(at(x, y));
        return out;
    }
    // The right edge (exclusive) of the pixels of colour c, or -1.
    int right_edge_of(uint32_t c) const {
        int edge = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (at(x, y) == c) edge = std::max(edge, x + 1);
        return edge;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// A 6x4 white bitmap with a red 2x2 square at (1, 1).
struct Source {
    HBITMAP bitmap;
    uint32_t* bits;
    Source() {
        bitmap = make_dib(6, 4, &bits);
        for (int i = 0; i < 24; ++i) bits[i] = 0xFFFFFFFFu;
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 3; ++x) bits[y * 6 + x] = 0xFFFF0000u;
    }
    ~Source() { DeleteObject(bitmap); }
};

LPARAM as_data(const void* p) {
    return reinterpret_cast<LPARAM>(p);
}

TEST_F(DrawState, NormalBitmapCopiesItsPixelsAtItsOwnSizeWhenSizeIsZero) {
    Source src;
    ASSERT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data(src.bitmap), 0, 10, 5, 0, 0,
                           DST_BITMAP | DSS_NORMAL));
    EXPECT_EQ(at(10, 5), 0xFFFFFFu);
    EXPECT_EQ(at(11, 6), 0xFF0000u);
    EXPECT_EQ(at(15, 8), 0xFFFFFFu);  // the bitmap's last pixel
    EXPECT_EQ(at(16, 8), kGreen);     // just past its width
    EXPECT_EQ(at(15, 9), kGreen);     // just past its height
    // A given size crops.
    ASSERT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data(src.bitmap), 0, 0, 20, 2, 2, DST_BITMAP));
    EXPECT_EQ(colours(0, 20, 2, 22), (std::set<uint32_t>{0xFFFFFF, 0xFF0000}));
    EXPECT_EQ(at(2, 20), kGreen);
}

// Image controls draw bitmaps of any row order and depth; pixels past the DC's edges are cut
// off, and so is a size larger than the bitmap. A 24-bit source lands opaque; a 32-bit one
// brings its alpha.
TEST_F(DrawState, NormalBitmapOfEitherDepthOrRowOrderIsClipped) {
    struct Row {
        int bpp;
        bool top_down;
    } rows[] = {{24, true}, {24, false}, {32, true}, {32, false}};
    auto colour = [](int x, int y) { return 0x102030u * static_cast<uint32_t>(1 + x + 3 * y); };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.bpp << (row.top_down ? " top-down" : " bottom-up"));
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER),
                        3,
                        row.top_down ? -2 : 2,
                        1,
                        static_cast<WORD>(row.bpp),
                        BI_RGB,
                        0,
                        0,
                        0,
                        0,
                        0};
        void* p = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        ASSERT_NE(b, nullptr);
        int stride = ((3 * row.bpp + 31) & ~31) / 8;
        for (int y = 0; y < 2; ++y) {
            auto* line = static_cast<uint8_t*>(p) + (row.top_down ? y : 1 - y) * stride;
            for (int x = 0; x < 3; ++x) {
                uint32_t c = colour(x, y);
                std::memcpy(line + x * (row.bpp / 8), &c, row.bpp / 8);
            }
        }
        for (int i = 0; i < kW * kH; ++i) bits_[i] = 0xFF000000u | kGreen;
        ASSERT_TRUE(
            DrawStateA(dc_, nullptr, nullptr, as_data(b), 0, kW - 2, kH - 1, 0, 0, DST_BITMAP));
        EXPECT_EQ(at(kW - 2, kH - 1), colour(0, 0));
        EXPECT_EQ(at(kW - 1, kH - 1), colour(1, 0));
        EXPECT_EQ(bits_[kW * kH - 1] >> 24, row.bpp == 24 ? 0xFFu : 0u);
        ASSERT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data(b), 0, -1, -1, 10, 10, DST_BITMAP));
        EXPECT_EQ(at(0, 0), colour(1, 1));
        EXPECT_EQ(at(1, 0), colour(2, 1));
        EXPECT_EQ(at(2, 0), kGreen);
        EXPECT_EQ(at(0, 1), kGreen);
        EXPECT_EQ(colours(3, 1, kW - 2, kH - 1), std::set<uint32_t>{kGreen});
        DeleteObject(b);
    }
}

TEST_F(DrawState, BitmapSelectedIntoAnotherDcIsRefused) {
    Source src;
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(other, src.bitmap);
    EXPECT_FALSE(DrawStateA(dc_, nullptr, nullptr, as_data(src.bitmap), 0, 0, 0, 0, 0, DST_BITMAP));
    EXPECT_EQ(colours(0, 0, kW, kH), std::set<uint32_t>{kGreen});
    SelectObject(other, old);
    DeleteDC(other);
    // Free again, it draws.
    EXPECT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data(src.bitmap), 0, 0, 0, 0, 0, DST_BITMAP));
    EXPECT_EQ(at(1, 1), 0xFF0000u);
}

// A drawn bitmap is held only while it is copied: right afterwards another DC may select it
// and draw into it, and the next DrawStateA shows that change; so does a bitmap deleted and
// another made in its place.
TEST_F(DrawState, ABitmapIsFreeAgainAsSoonAsItIsDrawn) {
    Source src;
    ASSERT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data(src.bitmap), 0, 0, 0, 0, 0, DST_BITMAP));
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(other, src.bitmap);
    ASSERT_NE(old, nullptr);
    RECT all{0, 0, 6, 4};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(other, &all, blue);
    SelectObject(other, old);
    ASSERT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data(src.bitmap), 0, 0, 0, 0, 0, DST_BITMAP));
    EXPECT_EQ(colours(0, 0, 6, 4), std::set<uint32_t>{0x0000FF});
    DeleteObject(blue);
    DeleteDC(other);
    for (int i = 0; i < 3; ++i) {
        Source fresh;
        fresh.bits[0] = 0xFF00FF00u | static_cast<uint32_t>(i);
        ASSERT_TRUE(
            DrawStateA(dc_, nullptr, nullptr, as_data(fresh.bitmap), 0, 10, 10, 0, 0, DST_BITMAP));
        EXPECT_EQ(at(10, 10), 0x00FF00u | static_cast<uint32_t>(i));
    }
}

TEST_F(DrawState, DisabledBitmapIsEmbossedFromItsShape) {
    Source src;
    ASSERT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data(src.bitmap), 0, 10, 10, 0, 0,
                           DST_BITMAP | DSS_DISABLED));
    uint32_t shadow = rgb_of(GetSysColor(COLOR_BTNSHADOW));
    uint32_t light = rgb_of(GetSysColor(COLOR_BTNHIGHLIGHT));
    ASSERT_NE(shadow, light);
    // The red square (11..12, 11..12) in the shadow colour, its copy one pixel down and right in
    // the highlight colour where the shadow does not cover it; the white of the bitmap is not
    // drawn at all.
    EXPECT_EQ(colours(11, 11, 13, 13), std::set<uint32_t>{shadow});
    EXPECT_EQ(at(13, 12), light);
    EXPECT_EQ(at(12, 13), light);
    EXPECT_EQ(at(13, 13), light);
    EXPECT_EQ(at(10, 10), kGreen);
    EXPECT_EQ(at(14, 12), kGreen);
    EXPECT_EQ(colours(0, 0, kW, kH), (std::set<uint32_t>{kGreen, shadow, light}));
}

TEST_F(DrawState, MonoFillsTheShapeWithTheBrush) {
    Source src;
    struct Row {
        HBRUSH brush;
        uint32_t expected;
    };
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const Row rows[] = {
        {blue, 0x0000FF},
        {reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1), rgb_of(GetSysColor(COLOR_HIGHLIGHT))},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < kW * kH; ++i) bits_[i] = 0xFF000000u | kGreen;
        ASSERT_TRUE(DrawStateA(dc_, row.brush, nullptr, as_data(src.bitmap), 0, 0, 0, 0, 0,
                               DST_BITMAP | DSS_MONO));
        EXPECT_EQ(colours(1, 1, 3, 3), std::set<uint32_t>{row.expected});
        EXPECT_EQ(colours(0, 0, kW, kH), (std::set<uint32_t>{kGreen, row.expected}));
    }
    DeleteObject(blue);
}

TEST_F(DrawState, TextLengthZeroMeansUpToTheNulAndSizesFromTheFont) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
    const char* text = "ШШШ";
    SIZE one{}, all{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, text, 1, &one));
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, text, 3, &all));
    ASSERT_LT(one.cx, all.cx);
    struct Row {
        WPARAM length;
        int min_edge, max_edge;  // where the ink may end
    };
    const Row rows[] = {{1, 1, one.cx}, {0, one.cx + 1, all.cx}, {3, one.cx + 1, all.cx}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        for (int i = 0; i < kW * kH; ++i) bits_[i] = 0xFF000000u | kGreen;
        ASSERT_TRUE(DrawStateA(dc_, black, nullptr, as_data(text), row.length, 0, 0, 0, 0,
                               DST_TEXT | DSS_MONO));
        int edge = right_edge_of(0x000000);
        EXPECT_GE(edge, row.min_edge);
        EXPECT_LE(edge, row.max_edge);
        EXPECT_EQ(colours(0, 0, kW, kH), (std::set<uint32_t>{kGreen, 0x000000}));
    }
    DeleteObject(black);
}

TEST_F(DrawState, DisabledTextIsShadowOverHighlightWhateverTheTextColour) {
    SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc_, RGB(255, 0, 0));
    ASSERT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data("Ссылка"), 0, 2, 2, 0, 0,
                           DST_TEXT | DSS_DISABLED));
    uint32_t shadow = rgb_of(GetSysColor(COLOR_BTNSHADOW));
    uint32_t light = rgb_of(GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(colours(0, 0, kW, kH), (std::set<uint32_t>{kGreen, shadow, light}));
    // Every highlight pixel is a shadow pixel moved one down and right.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (at(x, y) == light) {
                ASSERT_TRUE(x > 0 && y > 0);
                EXPECT_NE(at(x - 1, y - 1), kGreen) << x << "," << y;
            }
}

TEST_F(DrawState, NormalTextUsesTheDcColoursAndMode) {
    SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc_, RGB(0, 0, 255));
    SetBkMode(dc_, TRANSPARENT);
    ASSERT_TRUE(DrawStateA(dc_, nullptr, nullptr, as_data("Ш"), 0, 0, 0, 0, 0, DST_TEXT));
    std::set<uint32_t> seen = colours(0, 0, kW, kH);
    EXPECT_TRUE(seen.count(0x0000FF));
    EXPECT_TRUE(seen.count(kGreen));
}

// An 8x8 icon: the left half opaque blue, the right half transparent.
HICON make_icon() {
    uint32_t* bits = nullptr;
    HBITMAP colour = make_dib(8, 8, &bits);
    // No alpha, so the mask decides; the colour is black where the mask is set, as an icon's
    // XOR part is.
    for (int i = 0; i < 64; ++i) bits[i] = i % 8 < 4 ? 0x000000FFu : 0;
    uint8_t mask_rows[8 * 2];
    for (int y = 0; y < 8; ++y) mask_rows[y * 2] = 0x0F, mask_rows[y * 2 + 1] = 0;
    HBITMAP mask = CreateBitmap(8, 8, 1, 1, mask_rows);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

TEST_F(DrawState, IconsKeepTheirTransparencyInEveryState) {
    HICON icon = make_icon();
    ASSERT_NE(icon, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    struct Row {
        UINT state;
        uint32_t ink;
    };
    const Row rows[] = {{DSS_NORMAL, 0x0000FF},
                        {DSS_MONO, 0xFF0000},
                        {DSS_DISABLED, rgb_of(GetSysColor(COLOR_BTNSHADOW))}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        for (int i = 0; i < kW * kH; ++i) bits_[i] = 0xFF000000u | kGreen;
        ASSERT_TRUE(
            DrawStateA(dc_, red, nullptr, as_data(icon), 0, 4, 4, 0, 0, DST_ICON | row.state));
        EXPECT_EQ(colours(4, 4, 8, 12), std::set<uint32_t>{row.ink});
        EXPECT_EQ(at(10, 6), kGreen);  // the transparent half (the disabled highlight is at 8)
        EXPECT_EQ(at(12, 6), kGreen);  // past the icon's own width
        EXPECT_EQ(at(5, 13), kGreen);  // and height, plus the highlight's pixel
        EXPECT_EQ(at(5, 12),
                  row.state == DSS_DISABLED ? rgb_of(GetSysColor(COLOR_BTNHIGHLIGHT)) : kGreen);
    }
    DeleteObject(red);
    DestroyIcon(icon);
}

TEST_F(DrawState, BadArgumentsAreRefusedWithoutDrawing) {
    Source src;
    uint32_t* unused = nullptr;
    HBITMAP stale = make_dib(2, 2, &unused);
    DeleteObject(stale);
    HDC stale_dc = CreateCompatibleDC(nullptr);
    DeleteDC(stale_dc);
    struct Row {
        const char* what;
        HDC dc;
        LPARAM data;
        UINT flags;
    };
    const Row rows[] = {
        {"stale DC", stale_dc, as_data(src.bitmap), DST_BITMAP},
        {"NULL DC", nullptr, as_data(src.bitmap), DST_BITMAP},
        {"stale bitmap", dc_, as_data(stale), DST_BITMAP},
        {"stale bitmap, disabled", dc_, as_data(stale), DST_BITMAP | DSS_DISABLED},
        {"NULL text", dc_, 0, DST_TEXT},
        {"not an icon", dc_, as_data(src.bitmap), DST_ICON},
        {"complex without a callback", dc_, as_data(src.bitmap), DST_COMPLEX},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(DrawStateA(row.dc, nullptr, nullptr, row.data, 0, 0, 0, 0, 0, row.flags))
            << row.what;
    }
    EXPECT_EQ(colours(0, 0, kW, kH), std::set<uint32_t>{kGreen});
}

}  // namespace
