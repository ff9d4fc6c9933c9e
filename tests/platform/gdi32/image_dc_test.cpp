// The one-call ways of image_dc.h against the Win32 calls they stand for: a DC made with a DIB
// section selected is the DC CreateCompatibleDC and SelectObject make, DIB facts are what
// GetObjectA says, and whatever they refuse is left as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi32/image_dc.h"
#include "tests/platform/gdi32/canvas.h"

using gdi_test::dib_info;

namespace {

// A DIB section; below 16 bits with a (black) colour table of every entry the depth has.
HBITMAP dib(int w, int h, int bpp, bool top_down, uint8_t** bits = nullptr) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = dib_info(w, h, bpp, top_down).bmiHeader;
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                 DIB_RGB_COLORS, &p, nullptr, 0);
    if (bits) *bits = static_cast<uint8_t*>(p);
    return b;
}

// What GetObjectA says of a bitmap's DIB section, in the form of dib_facts; false where
// dib_facts must refuse.
bool facts_by_get_object(HANDLE h, rt::gdi::DibFacts* out) {
    DIBSECTION ds{};
    if (GetObjectA(h, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits)
        return false;
    *out = rt::gdi::dib_facts_of(ds);
    return true;
}

void expect_same_facts(const rt::gdi::DibFacts& a, const rt::gdi::DibFacts& b) {
    EXPECT_EQ(a.bits, b.bits);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.stride, b.stride);
    EXPECT_EQ(a.bits_per_pixel, b.bits_per_pixel);
    EXPECT_EQ(a.top_down, b.top_down);
    EXPECT_EQ(a.compression, b.compression);
}

}  // namespace

TEST(DibFacts, AnswerAsGetObjectAWouldForEveryKindOfHandle) {
    HBITMAP stale = dib(2, 2, 24, false);
    DeleteObject(stale);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<HANDLE> handles = {dib(3, 5, 24, false),
                                   dib(3, 5, 24, true),
                                   dib(7, 2, 32, false),
                                   dib(7, 2, 32, true),
                                   dib(9, 3, 8, false),
                                   dib(9, 3, 16, true),
                                   dib(33, 1, 1, false),
                                   CreateBitmap(4, 4, 1, 32, nullptr),
                                   stale,
                                   brush,
                                   dc,
                                   nullptr,
                                   GetStockObject(WHITE_BRUSH)};
    for (size_t i = 0; i < handles.size(); ++i) {
        SCOPED_TRACE(i);
        rt::gdi::DibFacts got{}, want{};
        bool answered = rt::gdi::dib_facts(handles[i], &got);
        ASSERT_EQ(answered, facts_by_get_object(handles[i], &want));
        if (answered) {
            expect_same_facts(got, want);
        }
    }
    for (size_t i = 0; i < 8; ++i) DeleteObject(handles[i]);
    DeleteObject(brush);
    DeleteDC(dc);
}

// For every bitmap it takes, the DC holds the bitmap as SelectObject would have put it there:
// the selection keeps it from being deleted or selected elsewhere until the DC goes, drawing
// through the DC lands in its bits, and the DC starts with a new DC's defaults.
TEST(ImageDc, IsTheDcThatCreateCompatibleDcAndSelectObjectMake) {
    HDC probe = CreateCompatibleDC(nullptr);
    HGDIOBJ stock_bitmap = GetCurrentObject(probe, OBJ_BITMAP);
    DeleteDC(probe);
    for (int bpp : {24, 32}) {
        for (bool top_down : {false, true}) {
            SCOPED_TRACE(testing::Message() << bpp << (top_down ? " top-down" : " bottom-up"));
            uint8_t* bits = nullptr;
            HBITMAP bmp = dib(5, 3, bpp, top_down, &bits);
            ASSERT_NE(bmp, nullptr);
            rt::gdi::DibFacts facts{}, want{};
            HGDIOBJ previous = nullptr;
            HDC dc = rt::gdi::create_dib_dc(bmp, &facts, &previous);
            ASSERT_NE(dc, nullptr);
            ASSERT_TRUE(facts_by_get_object(bmp, &want));
            expect_same_facts(facts, want);
            EXPECT_EQ(facts.bits, bits);
            EXPECT_EQ(previous, stock_bitmap);
            EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bmp);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
            EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
            EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
            EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
            RECT box{};
            GetClipBox(dc, &box);
            EXPECT_EQ(box.right * 100 + box.bottom, 503) << "the whole 5x3 bitmap";

            // Held: not deleted, not selected elsewhere.
            EXPECT_FALSE(DeleteObject(bmp));
            HDC other = CreateCompatibleDC(nullptr);
            EXPECT_EQ(SelectObject(other, bmp), nullptr);
            rt::gdi::DibFacts again{};
            HGDIOBJ again_previous = nullptr;
            EXPECT_EQ(rt::gdi::create_dib_dc(bmp, &again, &again_previous), nullptr);

            // Drawn through: a white pixel at (1, 2), counted from the top.
            RECT one{1, 2, 2, 3};
            FillRect(dc, &one, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            int row = top_down ? 2 : 0;
            const uint8_t* p = bits + row * facts.stride + 1 * (bpp / 8);
            EXPECT_EQ(p[0] & p[1] & p[2], 0xFF);
            EXPECT_EQ(bits[0] | bits[1] | bits[2], 0) << "nothing else";

            // Selecting the stock bitmap back lets it go, as for any selection.
            EXPECT_EQ(SelectObject(dc, previous), bmp);
            EXPECT_NE(SelectObject(other, bmp), nullptr);
            EXPECT_EQ(SelectObject(other, previous), bmp);
            EXPECT_NE(SelectObject(dc, bmp), nullptr);
            // Deleting the DC with the bitmap selected releases it.
            EXPECT_TRUE(DeleteDC(dc));
            EXPECT_EQ(GetObjectType(dc), 0u);
            EXPECT_TRUE(DeleteDC(other));
            EXPECT_TRUE(DeleteObject(bmp));
        }
    }
}

// Whatever create_dib_dc does not take, it refuses without holding or changing it: the
// general way (CreateCompatibleDC, SelectObject) then finds everything as it was.
TEST(ImageDc, RefusesWhatItDoesNotTakeAndLeavesItAsItWas) {
    HBITMAP held = dib(2, 2, 24, false);
    HDC holder = CreateCompatibleDC(nullptr);
    HGDIOBJ holder_first = SelectObject(holder, held);
    HBITMAP stale = dib(2, 2, 24, false);
    DeleteObject(stale);
    HDC probe = CreateCompatibleDC(nullptr);
    HGDIOBJ stock_bitmap = GetCurrentObject(probe, OBJ_BITMAP);
    struct Case {
        const char* what;
        HANDLE handle;
        bool deletable;  // a bitmap nobody holds: deleting it must work afterwards
    };
    const Case cases[] = {
        {"1 bit", dib(8, 2, 1, false), true},
        {"8 bits", dib(8, 2, 8, false), true},
        {"16 bits", dib(8, 2, 16, true), true},
        {"device-dependent 32 bits", CreateBitmap(3, 3, 1, 32, nullptr), true},
        {"selected into another DC", held, false},
        {"stale", stale, false},
        {"null", nullptr, false},
        {"a brush", GetStockObject(BLACK_BRUSH), false},
        {"a DC", probe, false},
        {"the stock bitmap", stock_bitmap, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::gdi::DibFacts facts{};
        HGDIOBJ previous = nullptr;
        EXPECT_EQ(rt::gdi::create_dib_dc(static_cast<HBITMAP>(c.handle), &facts, &previous),
                  nullptr);
        if (c.deletable) {
            EXPECT_TRUE(DeleteObject(c.handle)) << "nothing holds it";
        }
    }
    EXPECT_EQ(GetCurrentObject(holder, OBJ_BITMAP), held);
    EXPECT_EQ(SelectObject(holder, holder_first), held);
    rt::gdi::DibFacts facts{};
    HGDIOBJ previous = nullptr;
    HDC now = rt::gdi::create_dib_dc(held, &facts, &previous);
    EXPECT_NE(now, nullptr) << "taken once the other DC let it go";
    DeleteDC(now);
    DeleteDC(holder);
    DeleteDC(probe);
    EXPECT_TRUE(DeleteObject(held));
}

// Threads racing for one bitmap: at most one DC holds it at any time, and every DC that got
// it held it until deleted.
TEST(ImageDc, OneBitmapIsHeldByOneDcAtATimeAcrossThreads) {
    HBITMAP shared = dib(1, 13, 24, false);
    std::atomic<int> holders{0}, overlaps{0}, taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                rt::gdi::DibFacts facts{};
                HGDIOBJ previous = nullptr;
                HDC dc = rt::gdi::create_dib_dc(shared, &facts, &previous);
                if (!dc) continue;
                if (holders.fetch_add(1) != 0) overlaps.fetch_add(1);
                taken.fetch_add(1);
                if (GetCurrentObject(dc, OBJ_BITMAP) != shared) overlaps.fetch_add(1);
                holders.fetch_sub(1);
                DeleteDC(dc);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GT(taken.load(), 0);
    EXPECT_TRUE(DeleteObject(shared));
}
