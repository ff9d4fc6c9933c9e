// FillRect, pens and LineTo, clip regions and surface DCs: clipping with any coordinates.
#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi32/surface.h"
#include "tests/platform/gdi32/canvas.h"

using gdi_test::Canvas;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;

// A single brush shared by every test, created on first use and never deleted.
HBRUSH red_brush() {
    static HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    return b;
}

}  // namespace

struct FillRow {
    RECT r;
    int painted;
};

TEST(FillRect, PaintsTheInsideExcludingRightAndBottomEdges) {
    // On a 5x5 canvas: {1,1,3,4} covers 2x3 = 6 pixels; {-5,-5,2,2} is clipped to 2x2 = 4;
    // {3,3,100,100} to 2x2 = 4; the INT extremes cover all 25; the rest lie outside or are empty.
    const FillRow rows[] = {
        {{1, 1, 3, 4}, 6},
        {{-5, -5, 2, 2}, 4},
        {{3, 3, 100, 100}, 4},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 25},
        {{INT_MAX - 1, 0, INT_MAX, 5}, 0},
        {{3, 3, 1, 1}, 0},  // inverted: empty
        {{2, 2, 2, 5}, 0},
    };
    for (const FillRow& f : rows) {
        Canvas c(5, 5, 32);
        c.fill(kWhite);
        // FillRect reports 1 even when nothing is painted.
        EXPECT_EQ(FillRect(c.dc, &f.r, red_brush()), 1);
        EXPECT_EQ(c.count(kRed), f.painted)
            << f.r.left << "," << f.r.top << "," << f.r.right << "," << f.r.bottom;
    }
}

TEST(FillRect, NullBrushPaintsNothingAndSystemColoursPaint) {
    Canvas c(2, 2, 24);
    c.fill(0x123456);
    RECT all{0, 0, 2, 2};
    EXPECT_EQ(FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    EXPECT_EQ(c.count(0x123456), 4);
    // The brush value 15 + 1 selects system colour 15, which this callback maps to RGB(1,2,3); the
    // callback is removed afterwards so later tests do not see it.
    rt::gdi::set_sys_color_source(
        [](int index) -> COLORREF { return index == 15 ? RGB(1, 2, 3) : 0; });
    EXPECT_EQ(FillRect(c.dc, &all, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))), 1);
    EXPECT_EQ(c.px(1, 1), 0x010203u);
    rt::gdi::set_sys_color_source(nullptr);
    // A null rectangle is refused with 0.
    EXPECT_EQ(FillRect(c.dc, nullptr, red_brush()), 0);
}

TEST(FillRect, ThirtyTwoBitTargetsBecomeOpaque) {
    Canvas c(1, 1, 32);
    RECT r{0, 0, 1, 1};
    // Filling a 32-bit target writes alpha 0xFF, not the brush's zero high byte.
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.px(0, 0), 0xFF000000u);
}

struct LineRow {
    const char* name;
    POINT from, to;
    int painted;
};

TEST(LineTo, DrawsUpToButNotIncludingTheEndAndClips) {
    // The end point is never drawn: 0..3 on a horizontal gives 4 pixels; the vertical and diagonal
    // reach 5 only because the canvas ends at 4; a point draws nothing; huge and far-off lines are
    // clipped to the canvas without failing.
    const LineRow rows[] = {
        {"horizontal", {0, 2}, {4, 2}, 4},
        {"vertical", {1, 0}, {1, 5}, 5},
        {"diagonal", {0, 0}, {5, 5}, 5},
        {"point", {2, 2}, {2, 2}, 0},
        {"huge horizontal", {INT_MIN, 3}, {INT_MAX, 3}, 5},
        {"huge diagonal through the corner",
         {-1000000000, -1000000000},
         {1000000000, 1000000000},
         5},
        {"outside", {-100, -1}, {100, -1}, 0},
        {"steep from far away", {2, INT_MIN}, {2, INT_MAX}, 5},
    };
    for (const LineRow& l : rows) {
        Canvas c(5, 5, 32);
        c.fill(kWhite);
        HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(c.dc, pen);
        MoveToEx(c.dc, l.from.x, l.from.y, nullptr);
        EXPECT_TRUE(LineTo(c.dc, l.to.x, l.to.y));
        EXPECT_EQ(c.count(kRed), l.painted) << l.name;
        POINT pos{};
        // MoveToEx returns the previous position, showing that LineTo left the current position at
        // the end point even when nothing was drawn.
        MoveToEx(c.dc, 0, 0, &pos);
        EXPECT_EQ(pos.x, l.to.x) << l.name;
        SelectObject(c.dc, old);
        DeleteObject(pen);
    }
}

TEST(LineTo, DiagonalPixelsFollowTheLine) {
    Canvas c(8, 4, 32);
    c.fill(kWhite);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(c.dc, pen);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 8, 4);  // slope 1/2: two pixels per row
    // Expected row at column x is x/2 rounded down; the end point (8, 4) is excluded, so exactly 8
    // pixels turn red.
    const int rows[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.px(x, rows[x]), kRed) << x;
    EXPECT_EQ(c.count(kRed), 8);
    // The stock pen is selected first so the created pen is not in the DC when deleted.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(LineTo, NullPenMovesWithoutDrawing) {
    Canvas c(3, 3, 32);
    c.fill(kWhite);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    MoveToEx(c.dc, 0, 1, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 3, 1));
    EXPECT_EQ(c.count(kWhite), 9);
}

TEST(ClipRegion, LimitsDrawingUntilRemoved) {
    Canvas c(4, 4, 32);
    c.fill(kWhite);
    HRGN rgn = CreateRectRgn(1, 1, 3, 3);
    // SelectClipRgn reports the resulting region type; a single rectangle is SIMPLEREGION.
    EXPECT_EQ(SelectClipRgn(c.dc, rgn), SIMPLEREGION);
    RECT all{0, 0, 4, 4}, box{};
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 3);
    FillRect(c.dc, &all, red_brush());
    EXPECT_EQ(c.count(kRed), 4);
    // Intersecting the 1..3 clip with columns 2..4 leaves column 2, rows 1..2: two pixels.
    EXPECT_EQ(IntersectClipRect(c.dc, 2, 0, 4, 4), SIMPLEREGION);
    c.fill(kWhite);
    FillRect(c.dc, &all, red_brush());
    EXPECT_EQ(c.count(kRed), 2);
    // A null region removes clipping entirely, so the next fill covers all 16 pixels.
    SelectClipRgn(c.dc, nullptr);
    FillRect(c.dc, &all, red_brush());
    EXPECT_EQ(c.count(kRed), 16);
    EXPECT_TRUE(DeleteObject(rgn));  // the DC keeps a copy of a clip region
}

TEST(ClipRegion, CombinesRectangles) {
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 0, 6, 4),
         out = CreateRectRgn(0, 0, 0, 0);
    RECT r{};
    EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), SIMPLEREGION);
    GetRgnBox(out, &r);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), SIMPLEREGION);
    GetRgnBox(out, &r);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(CombineRgn(out, a, b, RGN_DIFF), SIMPLEREGION);
    GetRgnBox(out, &r);
    EXPECT_EQ(r.right, 2);
    HRGN far = CreateRectRgn(10, 10, 12, 12);
    EXPECT_EQ(CombineRgn(out, a, far, RGN_OR), ERROR);  // two pieces: not a rectangle
    // Disjoint rectangles intersect to an empty region.
    EXPECT_EQ(CombineRgn(out, a, far, RGN_AND), NULLREGION);
    for (HRGN h : {a, b, out, far}) DeleteObject(h);
}

// A window's DC paints into its top-level surface at the window's origin, clipped to it.
TEST(SurfaceDc, PaintsAtItsOriginInsideItsClip) {
    Canvas top(6, 6, 32);
    top.fill(kWhite);
    // Origin (2,2) places the DC's (0,0) at surface (2,2); the clip {2,2,5,4} is in surface
    // coordinates and covers 3x2 = 6 pixels, so the oversized fill paints exactly 6.
    HDC child = rt::gdi::create_surface_dc(top.bmp, {2, 2}, {2, 2, 5, 4});
    ASSERT_NE(child, nullptr);
    RECT all{0, 0, 100, 100};
    EXPECT_EQ(FillRect(child, &all, red_brush()), 1);
    EXPECT_EQ(top.count(kRed), 6);
    EXPECT_EQ(top.px(2, 2), kRed);
    EXPECT_EQ(top.px(1, 2), kWhite);
    // A surface DC refuses a different bitmap: selecting one returns nullptr.
    EXPECT_EQ(SelectObject(child, top.bmp), nullptr);
    rt::gdi::SurfaceInfo info{};
    ASSERT_TRUE(rt::gdi::dc_surface(child, &info));
    EXPECT_EQ(info.bits, top.bits);
    // A 6-pixel 32-bit row is 24 bytes.
    EXPECT_EQ(info.stride, 24);
    EXPECT_TRUE(info.top_down);
    RECT clip{};
    GetClipBox(child, &clip);
    EXPECT_EQ(clip.left, 0);
    // The clip box is reported in the DC's coordinates: surface columns 2..5 minus origin 2 give
    // 0..3.
    EXPECT_EQ(clip.right, 3);
    // The surface stays alive for the DC when its handle goes.
    HBITMAP own = CreateBitmap(3, 3, 1, 32, nullptr);
    HDC dc = rt::gdi::create_surface_dc(own, {0, 0}, {0, 0, 3, 3});
    EXPECT_TRUE(DeleteObject(own));
    EXPECT_EQ(FillRect(dc, &all, red_brush()), 1);
    DeleteDC(dc), DeleteDC(child);
    // Once its handle is deleted the bitmap can no longer be looked up, though the DC above still
    // painted into it.
    EXPECT_FALSE(rt::gdi::bitmap_surface(own, &info));
}
