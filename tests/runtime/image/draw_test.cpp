// Drawing into images through the drawing state: boxes, text with both background modes,
// scaled images, and the state's life.
#include <functional>

#include "runtime/image/image_internal.h"
#include "tests/runtime/image/image_fixture.h"

namespace {

class DrawTest : public ImageTest {
  protected:
    // Draws into image `number` between img_output/draw_start and draw_stop.
    void draw_on(ObjNumber number, const std::function<void()>& body) {
        DrawState* s = img_output(number);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(draw_start(s), nullptr);
        body();
        draw_stop();
    }
    std::vector<uint8_t> at(ObjNumber number, int32_t x, int32_t y) {
        return dib_pixel(img_handle(number), x, y);
    }
    HFONT sans() {
        font_load_plain(1, "DejaVu Sans", 10);
        return font_handle(1);
    }
};

TEST_F(DrawTest, BoxFillsTheImageWithTheColourBytes) {
    ASSERT_NE(img_create(0, 226, 14), 0);
    draw_on(0, [] { draw_box(0, 0, 226, 14, 12934409); });
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 226; ++x) ASSERT_EQ(at(0, x, y), bytes_of({0xC5, 0x5D, 0x09}));
}

TEST_F(DrawTest, BlendWithPlainColourLeavesTheImage) {
    ASSERT_NE(img_create(0, 4, 4), 0);
    draw_on(0, [] {
        draw_box(0, 0, 4, 4, 0x00102030);
        draw_mode(0x10);
        draw_box(0, 0, 4, 4, 0x00FFFFFF);
        draw_line_xy(0, 0, 3, 3, 0x00FFFFFF);
    });
    EXPECT_EQ(at(0, 1, 1), bytes_of({0x10, 0x20, 0x30}));
}

TEST_F(DrawTest, TextBackgroundModes) {
    ASSERT_NE(img_create(0, 60, 20), 0);
    auto count = [&](std::vector<uint8_t> colour) {
        int n = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 60; ++x) n += at(0, x, y) == colour;
        return n;
    };
    const auto blue = bytes_of({255, 0, 0}), red = bytes_of({0, 0, 255}),
               white = bytes_of({255, 255, 255});
    int32_t end = 0, width = 0;
    draw_on(0, [&] {
        draw_box(0, 0, 60, 20, 0xFF0000);
        draw_back_color(0x0000FF);
        draw_font(sans());
        width = draw_text_width("Hg");
        end = draw_text(3, 2, "Hg", 0xFFFFFF);
    });
    EXPECT_GT(width, 0);
    EXPECT_EQ(end, 3 + width);
    EXPECT_GT(count(red), 0) << "mode 0 paints the uncovered part of the text box";
    EXPECT_GT(count(white), 0);
    EXPECT_EQ(at(0, 2, 2), blue) << "left of the text box";
    EXPECT_EQ(at(0, 3 + width, 2), blue) << "right of the text box";

    draw_on(0, [&] {
        draw_box(0, 0, 60, 20, 0xFF0000);
        draw_back_color(0x0000FF);
        draw_mode(1);
        draw_font(sans());
        draw_text(3, 2, "Hg", 0xFFFFFF);
    });
    EXPECT_EQ(count(red), 0) << "mode 1 leaves uncovered pixels";
    EXPECT_GT(count(white), 0);
    // every pixel is a mix of blue and white only
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            auto p = at(0, x, y);
            ASSERT_EQ(p[0], 255);
            ASSERT_EQ(p[1], p[2]);
        }
}

// Text DCs are kept between drawings: a kept one must not hold a font selected (the font
// could not be deleted) nor carry the last drawing's font into the next.
TEST_F(DrawTest, TextDcKeptBetweenDrawingsReleasesTheFont) {
    ASSERT_NE(img_create(0, 60, 20), 0);
    HFONT big =
        CreateFontA(18, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    ASSERT_NE(big, nullptr);
    int32_t with_big = 0, with_default = 0, default_before = 0;
    draw_on(0, [&] { default_before = draw_text_width("Hg"); });
    draw_on(0, [&] {
        draw_font(big);
        with_big = draw_text_width("Hg");
        draw_text(0, 0, "Hg", 0xFFFFFF);
    });
    EXPECT_TRUE(DeleteObject(big)) << "the font is still selected into a kept text DC";
    draw_on(0, [&] { with_default = draw_text_width("Hg"); });
    EXPECT_NE(with_big, default_before);
    EXPECT_EQ(with_default, default_before) << "the next drawing starts with the default font";
}

TEST_F(DrawTest, TextAtNegativeXIsShiftedLeft) {
    ASSERT_NE(img_create(0, 40, 20), 0);
    ASSERT_NE(img_create(2, 40, 20), 0);
    draw_on(0, [&] {
        draw_font(sans());
        draw_text(0, 0, "Wm", 0xFFFFFF);
    });
    draw_on(2, [&] {
        draw_font(sans());
        EXPECT_EQ(draw_text(-5, 0, "Wm", 0xFFFFFF), -5 + draw_text_width("Wm"));
    });
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x + 5 < 40; ++x)
            ASSERT_EQ(at(2, x, y), at(0, x + 5, y)) << x << "," << y;
}

TEST_F(DrawTest, GlyphwireDrawsCyrillicAfterAddFontResource) {
    ASSERT_GT(AddFontResourceA(RT_GLYPHWIRE_PATH), 0);
    ASSERT_NE(font_load(4, "Glyphwire", 10, 16), 0);
    ASSERT_NE(img_create(0, 120, 20), 0);
    int32_t width = 0;
    draw_on(0, [&] {
        draw_font(font_handle(4));
        width = draw_text(0, 0, "Идёт загрузка!", 0xFFFFFF);
    });
    EXPECT_GT(width, 40);
    int lit = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 120; ++x) lit += at(0, x, y)[0] > 128;
    EXPECT_GT(lit, 30);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font_handle(4));
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    EXPECT_STREQ(face, "Glyphwire");
    DeleteDC(dc);
}

TEST_F(DrawTest, EmptyTextAndNoState) {
    ASSERT_NE(img_create(0, 10, 10), 0);
    draw_on(0, [] {
        EXPECT_EQ(draw_text(7, 1, "", 0xFFFFFF), 7);
        EXPECT_EQ(draw_text_width(""), 0);
    });
    // without a current state nothing happens
    draw_box(0, 0, 10, 10, 0xFFFFFF);
    EXPECT_EQ(draw_text(4, 0, "x", 0xFFFFFF), 4);
    draw_stop();
    EXPECT_EQ(at(0, 5, 5), bytes_of({0, 0, 0}));
    EXPECT_EQ(img_output(77), nullptr) << "empty number";
}

// A 3x14 32-bit image: red rows on top, blue rows below, alpha 0 throughout.
void make_gradient_column(ObjNumber number) {
    PngDesc desc{3, 14, PNG_COLOR_TYPE_RGBA, 8, false, {}};
    for (int y = 0; y < 14; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 3; ++x)
            row.insert(row.end(), {uint8_t(y < 7 ? 200 : 0), 0, uint8_t(y < 7 ? 0 : 200), 0});
        desc.rows.push_back(row);
    }
    auto data = encode_png(desc);
    ASSERT_NE(img_catch(number, data.data(), static_cast<intptr_t>(data.size())), 0);
}

TEST_F(DrawTest, ScaledImageCopiesColoursAndIgnoresAlphaOn24Bits) {
    make_gradient_column(27);
    ASSERT_NE(img_create(8, 111, 17), 0);
    draw_on(8, [] { draw_image(img_handle(27), 0, 0, 111, 17); });
    EXPECT_EQ(at(8, 0, 0), bytes_of({0, 0, 200})) << "top stays red";
    EXPECT_EQ(at(8, 110, 16), bytes_of({200, 0, 0})) << "bottom stays blue";
    EXPECT_EQ(at(8, 55, 2), bytes_of({0, 0, 200}));

    ASSERT_NE(img_create(9, 1, 13), 0);
    draw_on(9, [] {
        draw_image(img_handle(27), 0, 0, 0, 17);
        draw_image(img_handle(27), 0, 0, 111, -1);
        draw_image(nullptr, 0, 0, 5, 5);
    });
    EXPECT_EQ(at(9, 0, 0), bytes_of({0, 0, 0})) << "no size draws nothing";
    draw_on(9, [] { draw_image(img_handle(27), 0, 0, 111, 17); });
    EXPECT_EQ(at(9, 0, 0), bytes_of({0, 0, 200}));
    EXPECT_EQ(at(9, 0, 12), bytes_of({200, 0, 0}));
}

TEST_F(DrawTest, PartlyVisibleScaledImageMatchesTheWholeOne) {
    make_gradient_column(27);
    ASSERT_NE(img_create(0, 111, 17), 0);
    ASSERT_NE(img_create(1, 20, 10), 0);
    draw_on(0, [] { draw_image(img_handle(27), 0, 0, 111, 17); });
    draw_on(1, [] { draw_image(img_handle(27), -30, -4, 111, 17); });
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(at(1, x, y), at(0, x + 30, y + 4)) << x << "," << y;
}

// A scaled copy is remembered between drawings; a changed source must never show the old one.
TEST_F(DrawTest, ScaledImageFollowsChangesOfTheSource) {
    make_gradient_column(27);
    ASSERT_NE(img_create(9, 1, 13), 0);
    auto bar = [] { draw_image(img_handle(27), 0, 0, 111, 17); };
    draw_on(9, bar);
    ASSERT_EQ(at(9, 0, 0), bytes_of({0, 0, 200}));
    draw_on(27, [] { draw_box(0, 0, 3, 14, 0x00FF00); });  // the source turns green
    draw_on(9, bar);
    EXPECT_EQ(at(9, 0, 0), bytes_of({0, 255, 0}));
    EXPECT_EQ(at(9, 0, 12), bytes_of({0, 255, 0}));

    ASSERT_NE(img_create(27, 3, 14), 0);  // a new, black image under the same number
    draw_on(9, bar);
    EXPECT_EQ(at(9, 0, 6), bytes_of({0, 0, 0}));

    make_gradient_column(27);
    ASSERT_NE(img_create(10, 5, 5), 0);
    draw_on(9, bar);
    draw_on(10, [] { draw_image(img_handle(27), 0, -12, 111, 17); });  // another window of it
    EXPECT_EQ(at(10, 0, 4), bytes_of({200, 0, 0}));
}

TEST_F(DrawTest, ImageBlendOn32BitOutputAndIcons) {
    make_gradient_column(27);
    ASSERT_NE(img_create_depth(3, 3, 14, 32), 0);
    draw_on(3, [] {
        draw_mode(0x10);
        draw_image(img_handle(27), 0, 0, 3, 14);  // alpha 0: nothing changes
    });
    EXPECT_EQ(at(3, 1, 1), bytes_of({0, 0, 0, 255}));
    draw_on(3, [] { draw_image_alpha(img_handle(27), 0, 0, 3, 14, 255); });
    EXPECT_EQ(at(3, 1, 1), bytes_of({0, 0, 0, 255})) << "constant alpha uses the source alpha";
    draw_on(3, [] { draw_image_natural(img_handle(27), 0, 0); });
    EXPECT_EQ(at(3, 1, 1), bytes_of({0, 0, 200, 255}));
}

TEST_F(DrawTest, GrabCopiesARectangleIntoANewImage) {
    ASSERT_NE(img_create(0, 10, 10), 0);
    intptr_t grabbed = 0;
    draw_on(0, [&] {
        draw_box(2, 3, 1, 1, 0x112233);
        grabbed = draw_grab_image(5, 2, 3, 4, 100);
    });
    ASSERT_NE(grabbed, 0);
    EXPECT_EQ(img_width(5), 4);
    EXPECT_EQ(img_height(5), 7);
    EXPECT_EQ(at(5, 0, 0), bytes_of({0x11, 0x22, 0x33}));
}

// The state's DC is a memory DC with the image selected while drawing, drawn through as any
// DC; draw_stop deletes it and lets the image go.
TEST_F(DrawTest, DrawStartGivesAMemoryDcHoldingTheImageUntilDrawStop) {
    ASSERT_NE(img_create(0, 5, 3), 0);
    HANDLE image = img_handle(0);
    DrawState* s = img_output(0);
    ASSERT_NE(s, nullptr);
    HDC dc = draw_start(s);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), image);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_FALSE(DeleteObject(image)) << "held while drawing";
    RECT one{1, 1, 2, 2};
    FillRect(dc, &one, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw_box(3, 0, 1, 1, 0x0000FF);
    draw_stop();
    EXPECT_EQ(at(0, 1, 1), bytes_of({255, 255, 255}));
    EXPECT_EQ(at(0, 3, 0), bytes_of({0, 0, 255}));
    EXPECT_EQ(at(0, 0, 0), bytes_of({0, 0, 0}));
    EXPECT_EQ(GetObjectType(dc), 0u) << "deleted";
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ first = SelectObject(other, image);
    EXPECT_NE(first, nullptr) << "let go";
    SelectObject(other, first);
    DeleteDC(other);
}

// An image that another DC holds is still drawn into (through its pixel memory); the state's
// DC then holds no image, and the other DC keeps it.
TEST_F(DrawTest, AnImageHeldByAnotherDcIsStillDrawnInto) {
    ASSERT_NE(img_create(0, 4, 4), 0);
    HANDLE image = img_handle(0);
    HDC holder = CreateCompatibleDC(nullptr);
    HGDIOBJ first = SelectObject(holder, image);
    ASSERT_NE(first, nullptr);
    DrawState* s = img_output(0);
    ASSERT_NE(s, nullptr);
    HDC dc = draw_start(s);
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(GetCurrentObject(dc, OBJ_BITMAP), image);
    draw_box(0, 0, 2, 2, 0x00FF00);
    draw_stop();
    EXPECT_EQ(at(0, 1, 1), bytes_of({0, 255, 0}));
    EXPECT_EQ(at(0, 2, 2), bytes_of({0, 0, 0}));
    EXPECT_EQ(GetCurrentObject(holder, OBJ_BITMAP), image);
    SelectObject(holder, first);
    DeleteDC(holder);
}

// An image below 24 bits per pixel is drawn into a 24-bit working copy, which is written back
// when drawing stops. (The runtime makes no such images; one is put under a number here.)
TEST_F(DrawTest, AnImageBelow24BitsIsDrawnThroughAWorkingCopy) {
    ASSERT_NE(img_create(0, 4, 4), 0);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    info.colours[1] = {0, 0, 255, 0};  // red
    info.colours[2] = {0, 255, 0, 0};  // green
    void* memory = nullptr;
    HBITMAP eight = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     &memory, nullptr, 0);
    ASSERT_NE(eight, nullptr);
    auto* indices = static_cast<uint8_t*>(memory);  // bottom-up rows of 4 bytes
    indices[3 * 4 + 0] = 2;                         // (0, 0) green
    ImageRecord* rec = image_record(0);
    ASSERT_NE(rec, nullptr);
    HANDLE own = rec->handle;
    rec->handle = eight;
    DrawState* s = img_output(0);
    ASSERT_NE(s, nullptr);
    HDC dc = draw_start(s);
    ASSERT_NE(dc, nullptr);
    HGDIOBJ drawn = GetCurrentObject(dc, OBJ_BITMAP);
    EXPECT_NE(drawn, eight) << "the working copy is drawn into";
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(drawn, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 24);
    draw_box(1, 1, 2, 2, 0x0000FF);
    draw_stop();
    rec->handle = own;
    EXPECT_EQ(indices[3 * 4 + 0], 2) << "(0, 0) kept its colour";
    EXPECT_EQ(indices[2 * 4 + 1], 1) << "(1, 1) red";
    EXPECT_EQ(indices[1 * 4 + 2], 1) << "(2, 2) red";
    EXPECT_EQ(indices[0 * 4 + 3], 0) << "(3, 3) black";
    EXPECT_EQ(GetObjectType(drawn), 0u) << "the working copy is gone";
    EXPECT_TRUE(DeleteObject(eight)) << "nothing holds it";
}

// Nothing of an image is remembered by its handle: a new image that comes back under the handle
// of a deleted one (a slot's generation wraps after 4095 objects) is drawn from and into as
// it is, both as the source of a scaled copy and as the output.
TEST_F(DrawTest, ANewImageUnderADeletedImagesHandleIsDrawnAsItIsNow) {
    make_gradient_column(27);
    ASSERT_NE(img_create(9, 1, 13), 0);
    auto bar = [] { draw_image(img_handle(27), 0, 0, 111, 17); };
    draw_on(9, bar);
    ASSERT_EQ(at(9, 0, 0), bytes_of({0, 0, 200}));
    HANDLE source = img_handle(27);
    bool again = false;
    for (int i = 0; i < 10000 && !again; ++i) {
        ASSERT_NE(img_create_depth(27, 3, 14, 32), 0);  // the old one is deleted first
        again = img_handle(27) == source;
    }
    ASSERT_TRUE(again) << "the handle came back";
    draw_on(27, [] { draw_box(0, 0, 3, 14, 0x00FF00); });  // same layout as before, green
    draw_on(9, bar);
    EXPECT_EQ(at(9, 0, 0), bytes_of({0, 255, 0}));
    EXPECT_EQ(at(9, 0, 12), bytes_of({0, 255, 0}));

    HANDLE output = img_handle(9);
    again = false;
    for (int i = 0; i < 10000 && !again; ++i) {
        ASSERT_NE(img_create_depth(9, 2, 5, 32), 0);
        again = img_handle(9) == output;
    }
    ASSERT_TRUE(again) << "the handle came back";
    draw_on(9, [] { draw_box(1, 4, 1, 1, 0x0000FF); });
    EXPECT_EQ(at(9, 1, 4), bytes_of({0, 0, 255, 255})) << "the new size and depth";
    EXPECT_EQ(at(9, 0, 4), bytes_of({0, 0, 0, 255}));
}

TEST_F(DrawTest, OnlyOneStateAtATime) {
    ASSERT_NE(img_create(0, 4, 4), 0);
    ASSERT_NE(img_create(1, 4, 4), 0);
    DrawState* first = img_output(0);
    ASSERT_NE(draw_start(first), nullptr);
    draw_box(0, 0, 4, 4, 0xFFFFFF);
    DrawState* second = img_output(1);  // ends the first and keeps its drawing
    ASSERT_NE(draw_start(second), nullptr);
    draw_stop();
    EXPECT_EQ(at(0, 0, 0), bytes_of({255, 255, 255}));
    EXPECT_EQ(at(1, 0, 0), bytes_of({0, 0, 0}));
}

}  // namespace
