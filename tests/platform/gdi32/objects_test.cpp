// Checked handles, selection, deletion and the stock objects.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi32/surface.h"
#include "platform/kernel32/kernel32.h"
#include "tests/platform/gdi32/canvas.h"

using gdi_test::Canvas;

namespace {

// The handle was once valid but is now deleted, so the test gets a well-formed handle that must be
// refused.
HDC stale_dc() {
    HDC dc = CreateCompatibleDC(nullptr);
    DeleteDC(dc);
    return dc;
}

HBITMAP stale_bitmap() {
    HBITMAP b = CreateBitmap(2, 2, 1, 32, nullptr);
    DeleteObject(b);
    return b;
}

}  // namespace

// Every call kind refuses a stale DC and a stale or foreign object handle.
TEST(Handles, StaleAndForeignHandlesAreRefused) {
    HDC dc = stale_dc();
    HBITMAP bmp = stale_bitmap();
    // This value is not returned by any create call.
    HDC foreign_dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x12345678));
    Canvas live(4, 4);
    RECT r{0, 0, 2, 2};
    SIZE sz{};
    BITMAP bm{};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, 0};
    for (HDC bad : {dc, foreign_dc, static_cast<HDC>(nullptr)}) {
        EXPECT_EQ(SelectObject(bad, GetStockObject(BLACK_BRUSH)), nullptr);
        EXPECT_FALSE(DeleteDC(bad));
        EXPECT_EQ(FillRect(bad, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, live.dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(live.dc, 0, 0, 1, 1, bad, 0, 0, SRCCOPY));
        EXPECT_FALSE(StretchBlt(live.dc, 0, 0, 2, 2, bad, 0, 0, 1, 1, SRCCOPY));
        EXPECT_FALSE(AlphaBlend(live.dc, 0, 0, 1, 1, bad, 0, 0, 1, 1, bf));
        EXPECT_FALSE(TextOutA(bad, 0, 0, "x", 1));
        EXPECT_FALSE(GetTextExtentPoint32A(bad, "x", 1, &sz));
        EXPECT_FALSE(LineTo(bad, 1, 1));
        EXPECT_EQ(SetTextColor(bad, 0), CLR_INVALID);
        EXPECT_EQ(SetBkMode(bad, OPAQUE), 0);
        EXPECT_EQ(SetStretchBltMode(bad, HALFTONE), 0);
        EXPECT_EQ(GetDeviceCaps(bad, LOGPIXELSY), 0);
        // CreateCompatibleDC(nullptr) is a valid call, so the null case passes the stale DC
        // instead.
        EXPECT_EQ(CreateCompatibleDC(bad == nullptr ? dc : bad), nullptr);
    }
    EXPECT_EQ(SelectObject(live.dc, bmp), nullptr);
    EXPECT_FALSE(DeleteObject(bmp));
    EXPECT_EQ(GetObjectA(bmp, sizeof bm, &bm), 0);
    EXPECT_EQ(GetObjectType(bmp), 0u);
    EXPECT_EQ(SetDIBits(live.dc, bmp, 0, 0, &bm, nullptr, DIB_RGB_COLORS), 0);
    // A DC handle is not an object handle and the reverse.
    EXPECT_EQ(GetObjectA(live.dc, sizeof bm, &bm), 0);
    // The canvas's bitmap handle is passed where a DC is expected, to check that handle kinds are
    // not mixed up.
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(live.bmp), GetStockObject(BLACK_BRUSH)), nullptr);
}

TEST(Handles, StaleHandlesAreRefusedOnOtherThreads) {
    HDC dc = stale_dc();
    HBITMAP bmp = stale_bitmap();
    // The results start as TRUE, so each check passes only if that call on the other thread
    // returned FALSE.
    BOOL results[3] = {TRUE, TRUE, TRUE};
    std::thread t([&] {
        RECT r{0, 0, 1, 1};
        results[0] = FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        results[1] = DeleteObject(bmp);
        results[2] = DeleteDC(dc);
    });
    t.join();
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_FALSE(results[2]);
}

TEST(Selection, SelectedObjectsCannotBeDeletedUntilDeselected) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HFONT font =
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old_bitmap = SelectObject(dc, bmp);
    // A braced list is evaluated left to right, so olds holds the previous brush, pen and font in
    // that order.
    HGDIOBJ olds[] = {SelectObject(dc, brush), SelectObject(dc, pen), SelectObject(dc, font)};
    EXPECT_EQ(GetObjectType(old_bitmap), static_cast<DWORD>(OBJ_BITMAP));
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(bmp), static_cast<HGDIOBJ>(brush),
                      static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(font)})
        EXPECT_FALSE(DeleteObject(h));
    // Selecting the previous objects back returns the ones we made.
    EXPECT_EQ(SelectObject(dc, old_bitmap), bmp);
    // Selecting the stock brush, pen and font back releases the created ones, so the deletes below
    // succeed.
    for (HGDIOBJ old : olds) SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(pen));
    // Deleting the DC releases what it still holds.
    SelectObject(dc, font);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(font));
}

TEST(Selection, ABitmapLivesInOneMemoryDcAtATime) {
    HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HDC screen = CreateDCA("display", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(SelectObject(a, bmp), nullptr);
    EXPECT_EQ(SelectObject(b, bmp), nullptr);
    // A display DC returns null for a bitmap, while memory DC a still holds bmp.
    EXPECT_EQ(SelectObject(screen, bmp), nullptr);  // only memory DCs take bitmaps
    EXPECT_EQ(GetObjectType(a), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetObjectType(screen), static_cast<DWORD>(OBJ_DC));
    DeleteDC(a);
    EXPECT_TRUE(DeleteObject(bmp));
    DeleteDC(b), DeleteDC(screen);
    // A printer DC cannot be created, so this returns null.
    EXPECT_EQ(CreateDCA("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

// DCs are made and deleted on every paint; whatever a deleted DC held or was set to, every
// new DC of either kind starts with the documented defaults, and the deleted handles stay
// refused.
TEST(DeviceContexts, EveryNewDcStartsWithTheDefaults) {
    HDC probe = CreateCompatibleDC(nullptr);
    auto stock_bitmap = GetCurrentObject(probe, OBJ_BITMAP);
    ASSERT_NE(stock_bitmap, nullptr);
    DeleteDC(probe);
    HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    HFONT font =
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HRGN clip = CreateRectRgn(0, 0, 1, 1);
    std::vector<HDC> deleted;
    // Rounds 2, 5, 8 and 11 make display DCs and the others make memory DCs. The bitmap goes into
    // rounds 0, 3, 6 and 9, which are always memory DCs; the font into even rounds;
    // DEFAULT_GUI_FONT into rounds 1, 5 and 9.
    for (int round = 0; round < 12; ++round) {
        HDC dc = round % 3 == 2 ? CreateDCA("DISPLAY", nullptr, nullptr, nullptr)
                                : CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        SetTextColor(dc, RGB(1, 2, 3)), SetBkColor(dc, RGB(4, 5, 6)), SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BOTTOM), SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 3, 4, nullptr), MoveToEx(dc, 5, 6, nullptr);
        if (round % 3 == 0) SelectObject(dc, bmp);
        if (round % 2 == 0) SelectObject(dc, font);
        if (round % 4 == 1) SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SelectClipRgn(dc, clip);
        ASSERT_TRUE(DeleteDC(dc));
        deleted.push_back(dc);

        // After each deletion a fresh DC of each kind is checked, so leftover state from either
        // kind would show.
        for (bool memory : {true, false}) {
            HDC fresh = memory ? CreateCompatibleDC(nullptr)
                               : CreateDCA("display", nullptr, nullptr, nullptr);
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(GetObjectType(fresh), static_cast<DWORD>(memory ? OBJ_MEMDC : OBJ_DC));
            EXPECT_EQ(GetTextColor(fresh), RGB(0, 0, 0));
            EXPECT_EQ(GetBkColor(fresh), RGB(255, 255, 255));
            EXPECT_EQ(GetBkMode(fresh), OPAQUE);
            EXPECT_EQ(GetTextAlign(fresh), 0u);
            EXPECT_EQ(GetStretchBltMode(fresh), BLACKONWHITE);
            POINT org{-1, -1}, pos{-1, -1};
            // These setters return the previous values into org and pos, which start at -1 so an
            // unwritten output fails the check.
            SetBrushOrgEx(fresh, 0, 0, &org), MoveToEx(fresh, 0, 0, &pos);
            EXPECT_EQ(org.x | org.y | pos.x | pos.y, 0);
            EXPECT_EQ(GetCurrentObject(fresh, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
            EXPECT_EQ(GetCurrentObject(fresh, OBJ_PEN), GetStockObject(BLACK_PEN));
            EXPECT_EQ(GetCurrentObject(fresh, OBJ_FONT), GetStockObject(SYSTEM_FONT));
            // A display DC has no bitmap, so null is expected for it.
            EXPECT_EQ(GetCurrentObject(fresh, OBJ_BITMAP), memory ? stock_bitmap : nullptr);
            if (memory) {
                RECT box{};
                GetClipBox(fresh, &box);
                // A memory DC's clip box is its 1x1 stock bitmap: right = 1, bottom = 1 gives 1 *
                // 100 + 1 = 101.
                EXPECT_EQ(box.right * 100 + box.bottom, 101) << "the whole 1x1 bitmap";
            }
            // Every handle deleted so far must still be refused and must differ from the fresh
            // one.
            for (HDC old : deleted) {
                EXPECT_NE(old, fresh);
                EXPECT_EQ(GetObjectType(old), 0u);
                EXPECT_EQ(SetTextColor(old, 0), CLR_INVALID);
            }
            DeleteDC(fresh);
        }
    }
    // Nothing a deleted DC held stays selected.
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(font));
    DeleteObject(clip);
}

// Paints and drawings make and delete a DC every time; a deleted DC's handle must not come back
// as a live one soon after (a program holding on to it would reach someone else's DC).
TEST(DeviceContexts, ADeletedHandleIsNotGivenOutAgainSoon) {
    HDC first = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(first));
    // For 10000 create/delete pairs, the first deleted handle must never come back and must stay
    // invalid.
    for (int round = 0; round < 10000; ++round) {
        HDC dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, first) << "after " << round << " DCs";
        ASSERT_EQ(GetObjectType(first), 0u);
        ASSERT_TRUE(DeleteDC(dc));
    }
}

TEST(StockObjects, ExistSurviveDeletionAndDescribeThemselves) {
    struct Row {
        int index;
        DWORD type;
    } rows[] = {{BLACK_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH}, {WHITE_BRUSH, OBJ_BRUSH},
                {BLACK_PEN, OBJ_PEN},     {SYSTEM_FONT, OBJ_FONT}, {DEFAULT_GUI_FONT, OBJ_FONT}};
    for (const Row& r : rows) {
        HGDIOBJ h = GetStockObject(r.index);
        ASSERT_NE(h, nullptr) << r.index;
        EXPECT_EQ(GetObjectType(h), r.type);
        // DeleteObject on a stock object returns TRUE, but the object lives on: the same handle
        // and type come back.
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_EQ(GetStockObject(r.index), h);
        EXPECT_EQ(GetObjectType(h), r.type);
    }
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectA(GetStockObject(NULL_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_NULL));
    LOGFONTA lf{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -11);
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // Both -5 and 9 give a null handle.
    EXPECT_EQ(GetStockObject(-5), nullptr);
    EXPECT_EQ(GetStockObject(9), nullptr);
}

TEST(DeviceCaps, ScreenFacts) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // The screen reports a fixed 96 dpi on both axes and 32 bits per pixel.
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
    DeleteDC(screen);
}

TEST(Batching, LimitIsPerThreadAndZeroRestoresTheDefault) {
    DWORD initial = GdiGetBatchLimit();
    // GdiSetBatchLimit returns the previous limit.
    EXPECT_EQ(GdiSetBatchLimit(1), initial);
    EXPECT_EQ(GdiGetBatchLimit(), 1u);
    DWORD other = 0;
    // A new thread sees the initial value, not 1, which shows the limit is per thread.
    std::thread([&] { other = GdiGetBatchLimit(); }).join();
    EXPECT_EQ(other, initial);
    // Setting 0 returns the previous limit of 1 and restores the initial one.
    EXPECT_EQ(GdiSetBatchLimit(0), 1u);
    EXPECT_EQ(GdiGetBatchLimit(), initial);
    EXPECT_TRUE(GdiFlush());
}

TEST(Msimg32, AlphaBlendIsReachableThroughLoadLibrary) {
    HMODULE m = LoadLibraryA("msimg32.dll");
    ASSERT_NE(m, nullptr);
    FARPROC p = GetProcAddress(m, "AlphaBlend");
    // The AlphaBlend reached through LoadLibrary must be the same function the test links against.
    EXPECT_EQ(reinterpret_cast<void*>(p), reinterpret_cast<void*>(&AlphaBlend));
    FreeLibrary(m);
}

// Two threads share one font's glyph cache and the object tables while a third deletes its own
// objects; each thread's pixels match a drawing made alone.
// DCs deleted on one thread are made again on others: none brings the settings or the bitmap
// of another, and a DC deleted while another thread uses it only makes that thread's calls
// fail. A shared source bitmap is drawn by all at once, as image controls draw it.
TEST(Threads, DcsMadeAndDeletedOnSeveralThreadsStayApart) {
    // The source is 3x13 at 24 bits, top-down; each 9-byte row is padded to a 12-byte stride.
    BITMAPINFO bi = gdi_test::dib_info(3, 13, 24, true);
    void* bits = nullptr;
    HBITMAP source = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(source, nullptr);
    // i moves in 3-byte steps across all 13 rows; offsets 0, 3 and 6 of each row are pixels, and
    // offset 9 (the padding) is skipped.
    for (int i = 0; i < 13 * 12; i += 3)  // rows of 9 bytes padded to 12
        if (i % 12 < 9) std::memcpy(static_cast<uint8_t*>(bits) + i, "\xEE\xFF\xC0", 3);
    std::atomic<bool> bled{false}, wrong_pixel{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            // Each thread has its own 4x14 32-bit target, so pixel checks never see another
            // thread's drawing.
            BITMAPINFO ti = gdi_test::dib_info(4, 14, 32, true);
            void* target_bits = nullptr;
            HBITMAP target =
                CreateDIBSection(nullptr, &ti, DIB_RGB_COLORS, &target_bits, nullptr, 0);
            auto* px = static_cast<uint32_t*>(target_bits);
            for (int round = 0; round < 300; ++round) {
                HDC dc = CreateCompatibleDC(nullptr);
                // A new DC that shows a text colour or background mode other than the default has
                // picked up another thread's settings.
                if (GetTextColor(dc) != 0 || GetBkMode(dc) != OPAQUE) bled = true;
                // The colour is unique per thread and round, so settings carried over from another
                // DC would not match.
                COLORREF mine = RGB(t, round & 0xFF, 7);
                SetTextColor(dc, mine), SetBkMode(dc, TRANSPARENT);
                HGDIOBJ old = SelectObject(dc, target);
                // 4 * 14 * 4 = 224 bytes clears the whole target before each draw.
                std::memset(px, 0, 4 * 14 * 4);
                rt::gdi::draw_bitmap(dc, source, 1, 1, 0, 0);
                // The checks expect the source one pixel right and down: its last pixel reaches
                // row 13, column 3 (index 55), and pixel 0 stays clear. A null old means the
                // selection failed.
                if (!old || px[13 * 4 + 3] != 0xFFC0FFEEu || px[0] != 0) wrong_pixel = true;
                if (GetTextColor(dc) != mine) bled = true;
                SelectObject(dc, old);
                DeleteDC(dc);
            }
            DeleteObject(target);
        });
    // One thread deletes the DCs another is still setting.
    std::atomic<HDC> shared{nullptr};
    std::atomic<bool> stop{false};
    std::thread user([&] {
        while (!stop)
            if (HDC dc = shared.load()) SetTextColor(dc, RGB(1, 1, 1));
    });
    for (int round = 0; round < 300; ++round) {
        HDC dc = CreateCompatibleDC(nullptr);
        shared = dc;
        // Yielding gives the user thread a chance to use the DC before it is deleted.
        std::this_thread::yield();
        EXPECT_TRUE(DeleteDC(dc));
    }
    stop = true;
    user.join();
    for (auto& t : threads) t.join();
    EXPECT_FALSE(bled);
    EXPECT_FALSE(wrong_pixel);
    // After all the deletions, a new DC must still start with black text.
    HDC fresh = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetTextColor(fresh), RGB(0, 0, 0));
    DeleteDC(fresh);
    EXPECT_TRUE(DeleteObject(source));
}

TEST(Threads, DrawingOnSeveralThreadsMatchesDrawingAlone) {
    HFONT font =
        CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    // The lambda selects SYSTEM_FONT back at the end, so no canvas holds the font and the
    // DeleteObject at the end can succeed.
    auto draw = [font](Canvas& c) {
        SelectObject(c.dc, font);
        SetTextColor(c.dc, RGB(255, 255, 255));
        SetBkColor(c.dc, 0);
        TextOutA(c.dc, 0, 0, "Съешь ещё этих мягких булок", 27);
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    };
    std::vector<uint8_t> results[2];
    std::thread drawers[2];
    for (int i = 0; i < 2; ++i)
        drawers[i] = std::thread([&, i] {
            Canvas c(200, 20, 24);
            // The background is opaque and black, so each repeat paints the same pixels and 20
            // draws should equal the single draw made below.
            for (int n = 0; n < 20; ++n) draw(c);
            // The whole pixel buffer, stride times height, is copied while the canvas is still
            // alive.
            results[i].assign(c.bits, c.bits + c.stride() * c.h);
        });
    std::thread churn([] {
        // Creating and deleting 200 brushes churns the object table while the drawers run.
        for (int n = 0; n < 200; ++n) DeleteObject(CreateSolidBrush(n));
    });
    for (auto& t : drawers) t.join();
    churn.join();
    Canvas alone(200, 20, 24);
    draw(alone);
    std::vector<uint8_t> expect(alone.bits, alone.bits + alone.stride() * alone.h);
    EXPECT_EQ(results[0], expect);
    EXPECT_EQ(results[1], expect);
    DeleteObject(font);
}
