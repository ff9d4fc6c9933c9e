// Renderings and scaled copies kept between drawings: whatever was drawn before, on this thread
// or another, a drawing shows what GDI gives for the text, font and source as they are now.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "tests/runtime/image/image_fixture.h"

namespace {

// A memory DC with a fresh DIB section selected; top-down unless bottom_up.
struct GdiCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ first = nullptr;
    uint8_t* bits = nullptr;
    int32_t width, height, bytes, stride;
    bool bottom_up;

    GdiCanvas(int32_t w, int32_t h, int32_t bits_per_pixel, bool bottom_up_rows = false)
        : width(w),
          height(h),
          bytes(bits_per_pixel / 8),
          stride(((w * bits_per_pixel + 31) / 32) * 4),
          bottom_up(bottom_up_rows) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = bottom_up ? h : -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bits_per_pixel);
        info.bmiHeader.biCompression = BI_RGB;
        void* memory = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        bits = static_cast<uint8_t*>(memory);
        dc = CreateCompatibleDC(nullptr);
        hold();
    }
    ~GdiCanvas() {
        let_go();
        DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
    }
    // The bitmap selected into dc, or not (a bitmap selected into a DC cannot be drawn from
    // elsewhere, nor deleted).
    void hold() {
        if (!first) first = SelectObject(dc, bitmap);
    }
    void let_go() {
        if (first) SelectObject(dc, first);
        first = nullptr;
    }
    uint8_t* at(int32_t x, int32_t y) {
        return bits + static_cast<intptr_t>(bottom_up ? height - 1 - y : y) * stride + x * bytes;
    }
};

// What the documented algorithm renders for text at x: white on black from (min(x, 0), 0) of
// a cleared buffer as wide as the output; the coverage of each buffer pixel (0 .. 255).
struct Rendered {
    std::vector<int32_t> coverage;  // width x height
    int32_t width, height;
    int32_t at(int32_t x, int32_t y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

Rendered gdi_render(HFONT font, const std::string& text, int32_t x, int32_t width) {
    const int32_t height = 40;
    GdiCanvas buffer(width, height, 24);
    std::memset(buffer.bits, 0, static_cast<size_t>(buffer.stride) * height);
    HGDIOBJ old_font = SelectObject(buffer.dc, font);
    SetBkMode(buffer.dc, OPAQUE);
    SetBkColor(buffer.dc, 0);
    SetTextColor(buffer.dc, 0xFFFFFF);
    TextOutA(buffer.dc, std::min(x, 0), 0, text.data(), static_cast<int>(text.size()));
    SelectObject(buffer.dc, old_font);
    Rendered out{std::vector<int32_t>(static_cast<size_t>(width) * height), width, height};
    for (int32_t by = 0; by < height; ++by)
        for (int32_t bx = 0; bx < width; ++bx) {
            const uint8_t* p = buffer.at(bx, by);
            out.coverage[static_cast<size_t>(by) * width + bx] = (p[0] + p[1] + p[2]) / 3;
        }
    return out;
}

int32_t mix(int32_t a, int32_t front, int32_t under) {
    return (a * front + (255 - a) * under) / 255;
}

struct TextCase {
    const char* name;
    int32_t font;  // index into the test's fonts
    std::string text;
    int32_t x, y;
    int32_t mode;  // 0: background painted with `back`; 1: transparent
    uint32_t front, back;
    int32_t depth;
};

class DrawKeptTest : public ImageTest {
  protected:
    void draw_on(ObjNumber number, const std::function<void()>& body) {
        ASSERT_NE(draw_start(img_output(number)), nullptr);
        body();
        draw_stop();
    }
    std::vector<uint8_t> at(ObjNumber number, int32_t x, int32_t y) {
        return dib_pixel(img_handle(number), x, y);
    }

    // Draws the case on a 60 x 20 image filled with (10, 20, 30) and compares every pixel with
    // the documented composition of gdi_render's coverage.
    void check_text(const TextCase& k, HFONT font) {
        SCOPED_TRACE(k.name);
        constexpr int32_t kWidth = 60, kHeight = 20;
        ASSERT_NE(img_create_depth(0, kWidth, kHeight, k.depth), 0);
        int32_t end = 0, width = 0;
        SIZE extent{};
        draw_on(0, [&] {
            draw_box(0, 0, kWidth, kHeight, 0x0A141E);  // bytes 10, 20, 30
            draw_mode(k.mode);
            draw_back_color(k.back);
            draw_font(font);
            width = draw_text_width(k.text.c_str());
            end = draw_text(k.x, k.y, k.text.c_str(), k.front);
        });
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32A(dc, k.text.data(), static_cast<int>(k.text.size()), &extent);
        SelectObject(dc, old);
        DeleteDC(dc);
        ASSERT_EQ(end, k.x + width);
        ASSERT_GE(width, extent.cx);
        Rendered r = gdi_render(font, k.text, k.x, kWidth);
        int32_t left = std::max(k.x, 0), shown = width + std::min(k.x, 0);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                std::vector<uint8_t> want = {10, 20, 30};
                bool in_text = x >= left && x < left + shown && y >= k.y && y < k.y + extent.cy;
                if (in_text) {
                    int32_t a = r.at(x - left, y - k.y);
                    for (int32_t b = 0; b < 3; ++b) {
                        int32_t under =
                            k.mode ? want[b] : static_cast<int32_t>(k.back >> (16 - 8 * b)) & 0xFF;
                        want[b] = static_cast<uint8_t>(
                            mix(a, static_cast<int32_t>(k.front >> (16 - 8 * b)) & 0xFF, under));
                    }
                }
                if (k.depth == 32) want.push_back(255);
                ASSERT_EQ(at(0, x, y), want) << x << "," << y;
            }
    }
};

TEST_F(DrawKeptTest, TextIsWhatGdiRendersWhereverItWasDrawnBefore) {
    HFONT fonts[] = {
        CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans"),
        CreateFontA(-13, 0, 0, 0, FW_NORMAL, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans"),
        CreateFontA(-9, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans"),
    };
    for (HFONT f : fonts) ASSERT_NE(f, nullptr);
    const std::string wide = "Радио Толк.....Исполнитель - Название";
    const TextCase cases[] = {
        {"at the left edge", 0, "Hg", 0, 0, 0, 0xFFFFFF, 0, 24},
        {"further right and down", 0, "Hg", 7, 3, 0, 0xFFFFFF, 0, 24},
        {"partly left of the output", 0, "Hg", -5, 0, 0, 0xFFFFFF, 0, 24},
        {"another text of the same length", 0, "Wm", -5, 0, 0, 0xFFFFFF, 0, 24},
        {"partly right of the output", 0, "Wm", 52, 0, 0, 0xFFFFFF, 0, 24},
        {"wider than the output", 0, wide, 3, 0, 0, 0xFFFFFF, 0, 24},
        {"wider than the output, far left", 0, wide, -150, 0, 0, 0xFFFFFF, 0, 24},
        {"italic: the overhang", 1, "Hg", -3, 0, 0, 0xFFFFFF, 0, 24},
        {"same text, other font", 2, "Hg", -3, 0, 0, 0xFFFFFF, 0, 24},
        {"colours", 0, "Hg", 2, 1, 0, 0x3080F0, 0x102040, 24},
        {"other colours", 0, "Hg", 2, 1, 0, 0xF08030, 0x405060, 24},
        {"over the pixels (mode 1)", 0, "Hg", 2, 1, 1, 0xF08030, 0x405060, 24},
        {"32-bit output keeps alpha", 0, "Hg", -2, 0, 0, 0x3080F0, 0x102040, 32},
        {"32-bit, over the pixels", 2, wide, -20, 0, 1, 0x3080F0, 0x102040, 32},
        {"too large to keep", 0, std::string(600, 'W'), -100, 0, 0, 0x3080F0, 0x102040, 24},
    };
    for (int pass = 0; pass < 2; ++pass)  // the second time every text was drawn before
        for (const TextCase& k : cases) check_text(k, fonts[k.font]);
    for (HFONT f : fonts) EXPECT_TRUE(DeleteObject(f)) << "a font stays selected somewhere";
}

// A font deleted and another made in its place (often under the handle's slot) renders anew.
TEST_F(DrawKeptTest, TextInANewFontAfterTheOldOneIsDeleted) {
    const TextCase k{"new font", 0, "Hg", 1, 0, 0, 0xFFFFFF, 0, 24};
    for (int32_t height : {-13, -20, -9}) {
        SCOPED_TRACE(height);
        HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 "DejaVu Sans");
        check_text(k, font);
        EXPECT_TRUE(DeleteObject(font));
    }
}

// Sources with the same bytes that differ in one thing each from the one drawn before them (the
// row order, the width or the depth at the same stride, the layout), and a
// source whose bytes are written through its DIB bits behind the drawing's back.
TEST_F(DrawKeptTest, ScaledCopyIsWhatGdiStretchesForTheSourceAsItIsNow) {
    GdiCanvas tall(3, 14, 32, true), top_down(3, 14, 32, false), narrow(3, 14, 24, true),
        wide(4, 14, 24, true), square(6, 7, 32, true), column24(1, 42, 24, true),
        column32(1, 42, 32, true);
    for (GdiCanvas* g : {&tall, &top_down, &narrow, &wide, &square, &column24, &column32}) {
        g->let_go();
        ASSERT_EQ(g->stride * g->height, 168);
        for (int32_t i = 0; i < 168; ++i) g->bits[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    ASSERT_NE(img_create(1, 20, 10), 0);

    // Drawn at (-30, -4) with size 111 x 17: only a window of the scaled copy shows.
    auto check = [&](const char* name, GdiCanvas& source) {
        SCOPED_TRACE(name);
        draw_on(1, [&] { draw_image(source.bitmap, -30, -4, 111, 17); });
        GdiCanvas want(111, 17, source.bytes * 8);
        if (source.bytes == 3) {
            SetStretchBltMode(want.dc, HALFTONE);
            SetBrushOrgEx(want.dc, 0, 0, nullptr);
        }
        source.hold();
        StretchBlt(want.dc, 0, 0, 111, 17, source.dc, 0, 0, source.width, source.height, SRCCOPY);
        source.let_go();
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const uint8_t* w = want.at(x + 30, y + 4);
                ASSERT_EQ(at(1, x, y), std::vector<uint8_t>(w, w + 3)) << x << "," << y;
            }
    };
    for (int pass = 0; pass < 2; ++pass) {
        check("3x14", tall);
        check("rows top-down", top_down);
        check("24 bits, 3 wide", narrow);
        check("24 bits, 4 wide: the same stride", wide);
        check("32 bits, 3 wide: the same stride", tall);
        check("6x7", square);
        check("1x42 at 24 bits", column24);
        check("1x42 at 32 bits: the same stride", column32);
    }
    check("3x14 again", tall);
    tall.bits[5 * tall.stride + 4] ^= 0xFF;  // one byte of one pixel, through the bits
    check("3x14 after a byte changed", tall);
}

TEST_F(DrawKeptTest, ADeletedSourceDrawsNothingEvenWhenItsCopyIsKept) {
    GdiCanvas source(3, 14, 32, true);
    source.let_go();
    std::memset(source.bits, 0xC8, static_cast<size_t>(source.stride) * 14);
    ASSERT_NE(img_create(1, 1, 13), 0);
    draw_on(1, [&] { draw_image(source.bitmap, 0, 0, 111, 17); });
    ASSERT_EQ(at(1, 0, 0), bytes_of({0xC8, 0xC8, 0xC8}));
    HBITMAP stale = source.bitmap;
    ASSERT_TRUE(DeleteObject(stale));
    source.bitmap = nullptr;
    draw_on(1, [&] {
        draw_box(0, 0, 1, 13, 0);
        draw_image(stale, 0, 0, 111, 17);
    });
    EXPECT_EQ(at(1, 0, 0), bytes_of({0, 0, 0}));

    ASSERT_NE(img_create(2, 4, 4), 0);
    ASSERT_TRUE(DeleteObject(img_handle(2)));  // the image's bitmap deleted behind the table
    EXPECT_EQ(img_output(2), nullptr) << "a stale image is refused";
}

// Each thread keeps its own texts and copies; a thread that ends takes them with it.
TEST_F(DrawKeptTest, AnotherThreadDrawsTheSame) {
    GdiCanvas source(3, 14, 32, true);
    source.let_go();
    for (int32_t i = 0; i < source.stride * 14; ++i) source.bits[i] = static_cast<uint8_t>(i * 7);
    HFONT font =
        CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    ASSERT_NE(img_create(1, 40, 17), 0);
    auto draw = [&] {
        draw_on(1, [&] {
            draw_image(source.bitmap, -3, 0, 111, 17);
            draw_font(font);
            draw_text(-4, 2, "Wm", 0x2040F0);
        });
    };
    auto pixels = [&] {
        std::vector<std::vector<uint8_t>> all;
        for (int32_t y = 0; y < 17; ++y)
            for (int32_t x = 0; x < 40; ++x) all.push_back(at(1, x, y));
        return all;
    };
    draw();
    auto on_main = pixels();
    ASSERT_NE(img_create(1, 40, 17), 0);
    std::thread([&] { draw(); }).join();
    EXPECT_EQ(pixels(), on_main);
    EXPECT_TRUE(DeleteObject(font));
}

}  // namespace
