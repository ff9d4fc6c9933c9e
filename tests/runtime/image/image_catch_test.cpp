// Loading images from memory: PNG colour types to the right depth and orientation, BMP depths,
// icons, and the life of numbered images.
#include "tests/runtime/image/image_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// desc is encoded with encode_png, and depth is the bits per pixel that loading must choose.
struct PngCase {
    const char* name;
    PngDesc desc;
    int32_t depth;
    Bytes top_left;      // B, G, R (, A) of pixel (0, 0)
    Bytes bottom_right;  // of pixel (1, 1)
};

// 2x2 images whose top-left and bottom-right pixels differ, so orientation shows.
std::vector<PngCase> png_cases() {
    // PNG bytes are R, G, B while the DIB stores B, G, R, so 10, 20, 30 reads back as 30, 20, 10.
    // In the 1-bit grey rows, 0x80 sets the first pixel and 0x40 sets the second. The tRNS entry
    // gives index 0 alpha 128, and index 1 stays 255. The 16-bit case keeps each sample's high
    // byte: 0x1234, 0x5678 and 0x9ABC become 0x9A, 0x56, 0x12.
    return {
        {"RGB",
         {2, 2, PNG_COLOR_TYPE_RGB, 8, false, {{10, 20, 30, 0, 0, 0}, {0, 0, 0, 40, 50, 60}}},
         24,
         bytes_of({30, 20, 10}),
         bytes_of({60, 50, 40})},
        {"RGBA",
         {2,
          2,
          PNG_COLOR_TYPE_RGBA,
          8,
          false,
          {{10, 20, 30, 40, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 2, 3, 4}}},
         32,
         bytes_of({30, 20, 10, 40}),
         bytes_of({3, 2, 1, 4})},
        {"grey",
         {2, 2, PNG_COLOR_TYPE_GRAY, 8, false, {{77, 0}, {0, 200}}},
         24,
         bytes_of({77, 77, 77}),
         bytes_of({200, 200, 200})},
        {"grey with alpha",
         {2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{77, 99, 0, 0}, {0, 0, 5, 6}}},
         32,
         bytes_of({77, 77, 77, 99}),
         bytes_of({5, 5, 5, 6})},
        {"grey 1 bit",
         {2, 2, PNG_COLOR_TYPE_GRAY, 1, false, {{0x80}, {0x40}}},
         24,
         bytes_of({255, 255, 255}),
         bytes_of({255, 255, 255})},
        {"palette",
         {2, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1}, {1, 1}}, {{1, 2, 3}, {4, 5, 6}}, {}},
         24,
         bytes_of({3, 2, 1}),
         bytes_of({6, 5, 4})},
        {"palette with tRNS",
         {2, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1}, {1, 1}}, {{1, 2, 3}, {4, 5, 6}}, {128}},
         32,
         bytes_of({3, 2, 1, 128}),
         bytes_of({6, 5, 4, 255})},
        {"RGB 16 bit",
         {2,
          2,
          PNG_COLOR_TYPE_RGB,
          16,
          false,
          {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0, 0, 0, 0, 0},
           {0, 0, 0, 0, 0, 0, 0xFE, 0, 0x01, 0, 0x80, 0}}},
         24,
         bytes_of({0x9A, 0x56, 0x12}),
         bytes_of({0x80, 0x01, 0xFE})},
    };
}

class ImageCatchTest : public ImageTest {};

TEST_F(ImageCatchTest, PngColourTypesGiveDepthAndOrientation) {
    for (const PngCase& k : png_cases()) {
        SCOPED_TRACE(k.name);
        Bytes data = encode_png(k.desc);
        ASSERT_FALSE(data.empty());
        // Every case loads into number 1, which frees the image of the case before.
        ASSERT_NE(img_catch(1, data.data(), static_cast<intptr_t>(data.size())), 0);
        EXPECT_EQ(img_depth(1), k.depth);
        EXPECT_EQ(img_width(1), 2);
        EXPECT_EQ(img_height(1), 2);
        EXPECT_EQ(dib_pixel(img_handle(1), 0, 0), k.top_left);
        EXPECT_EQ(dib_pixel(img_handle(1), 1, 1), k.bottom_right);
    }
}

TEST_F(ImageCatchTest, InterlacedPngDeliversEveryPixelOfEveryPass) {
    // A 9x7 image is not a multiple of the 8x8 interlace block, so some passes are partly empty.
    // Each pixel stores R = x, G = y and B = x * y (at most 48), so a misplaced pixel reads back
    // as the wrong coordinates.
    PngDesc desc{9, 7, PNG_COLOR_TYPE_RGB, 8, true, {}};
    for (int y = 0; y < 7; ++y) {
        Bytes row;
        for (int x = 0; x < 9; ++x) row.insert(row.end(), {uint8_t(x), uint8_t(y), uint8_t(x * y)});
        desc.rows.push_back(row);
    }
    Bytes data = encode_png(desc);
    ASSERT_NE(img_catch(0, data.data(), static_cast<intptr_t>(data.size())), 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(dib_pixel(img_handle(0), x, y), bytes_of({x * y, y, x})) << x << "," << y;
}

TEST_F(ImageCatchTest, BmpDepthsLoadAs24Or32Bits) {
    // Rows are given bottom-up as the file stores them; pixel (0, 0) is the top row's first.
    Bytes b24 = encode_bmp(2, 2, 24, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    ASSERT_NE(img_catch(0, b24.data(), static_cast<intptr_t>(b24.size())), 0);
    EXPECT_EQ(img_depth(0), 24);
    // The first row given is the bottom one, so the top-left pixel is 7, 8, 9 and (1, 1) is the
    // bottom row's second pixel, 4, 5, 6.
    EXPECT_EQ(dib_pixel(img_handle(0), 0, 0), bytes_of({7, 8, 9}));
    EXPECT_EQ(dib_pixel(img_handle(0), 1, 1), bytes_of({4, 5, 6}));

    // Two palette entries and indices 1, 0: pixel (0, 0) takes entry 1 (40, 50, 60), and the image
    // is widened to 24 bits.
    Bytes b8 = encode_bmp(2, 1, 8, {10, 20, 30, 0, 40, 50, 60, 0}, {{1, 0}});
    ASSERT_NE(img_catch(0, b8.data(), static_cast<intptr_t>(b8.size())), 0);
    EXPECT_EQ(img_depth(0), 24);
    EXPECT_EQ(dib_pixel(img_handle(0), 0, 0), bytes_of({40, 50, 60}));
    EXPECT_EQ(dib_pixel(img_handle(0), 1, 0), bytes_of({10, 20, 30}));

    Bytes clear32 = encode_bmp(2, 1, 32, {}, {{1, 2, 3, 0, 4, 5, 6, 0}});
    ASSERT_NE(img_catch(0, clear32.data(), static_cast<intptr_t>(clear32.size())), 0);
    EXPECT_EQ(img_depth(0), 32);
    // With every stored alpha 0, the image is read as opaque and each alpha becomes 255.
    EXPECT_EQ(dib_pixel(img_handle(0), 1, 0), bytes_of({4, 5, 6, 255})) << "all alpha 0: opaque";

    // One nonzero alpha is enough for all the stored alphas to be kept, including the 0 of pixel
    // (0, 0).
    Bytes alpha32 = encode_bmp(2, 1, 32, {}, {{1, 2, 3, 0, 4, 5, 6, 9}});
    ASSERT_NE(img_catch(0, alpha32.data(), static_cast<intptr_t>(alpha32.size())), 0);
    EXPECT_EQ(dib_pixel(img_handle(0), 0, 0), bytes_of({1, 2, 3, 0})) << "alpha kept";
    EXPECT_EQ(dib_pixel(img_handle(0), 1, 0), bytes_of({4, 5, 6, 9}));
}

TEST_F(ImageCatchTest, TopDownBmpLoadsRightWayUp) {
    Bytes top_down = encode_bmp(1, 2, 24, {}, {{1, 2, 3}, {4, 5, 6}});
    // Offset 22 is biHeight (the 14-byte file header, then biSize and biWidth). A negative height
    // makes the first stored row the top one.
    put32(top_down, 22, static_cast<uint32_t>(-2));
    ASSERT_NE(img_catch(0, top_down.data(), static_cast<intptr_t>(top_down.size())), 0);
    EXPECT_EQ(img_height(0), 2);
    EXPECT_EQ(dib_pixel(img_handle(0), 0, 0), bytes_of({1, 2, 3}));
}

// An icon file with one 2x2 32-bit image.
Bytes encode_icon(uint16_t type = 1) {
    // 6-byte directory, 16-byte entry, 40-byte BITMAPINFOHEADER, 16 bytes of 2x2 32-bit colour,
    // and an 8-byte AND mask of two rows padded to four bytes.
    Bytes v(6 + 16 + 40 + 16 + 8, 0);
    // The directory type is 1 for an icon and 2 for a cursor; the cursor case below must be
    // refused.
    put16(v, 2, type);
    put16(v, 4, 1);
    v[6] = 2;
    v[7] = 2;
    put16(v, 6 + 6, 32);
    // The image data is 64 bytes and begins at offset 22, straight after the single directory
    // entry.
    put32(v, 6 + 8, 40 + 16 + 8);
    put32(v, 6 + 12, 22);
    put32(v, 22, 40);
    put32(v, 26, 2);
    // An icon bitmap's height counts the colour rows and the mask rows together, so 4 describes a
    // 2-pixel-high image.
    put32(v, 30, 4);
    put16(v, 34, 1);
    put16(v, 36, 32);
    // Pixel data begins at 22 + 40. Each pixel gets blue 200 and alpha 255, and the mask stays
    // zero.
    for (int i = 0; i < 4; ++i) {
        v[62 + i * 4] = 200;
        v[62 + i * 4 + 3] = 255;
    }
    return v;
}

TEST_F(ImageCatchTest, IconLoadsWithItsColourBitmapSize) {
    Bytes icon = encode_icon();
    ASSERT_NE(img_catch(5, icon.data(), static_cast<intptr_t>(icon.size())), 0);
    // An icon is kept as something other than a bitmap, yet the width, height and depth come from
    // its colour bitmap.
    EXPECT_NE(GetObjectType(img_handle(5)), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(img_width(5), 2);
    EXPECT_EQ(img_height(5), 2);
    EXPECT_EQ(img_depth(5), 32);
    Bytes cursor = encode_icon(2);
    EXPECT_EQ(img_catch(6, cursor.data(), static_cast<intptr_t>(cursor.size())), 0);
}

TEST_F(ImageCatchTest, NumbersFreeTheirOldImageAndAnyNumbersAreChecked) {
    ASSERT_NE(img_create(3, 4, 4), 0);
    HANDLE old = img_handle(3);
    ASSERT_NE(img_create(3, 5, 5), 0);
    EXPECT_EQ(GetObjectType(old), 0u) << "the first image was deleted";
    EXPECT_EQ(img_width(3), 5);

    // -1 asks for a free number, and the returned id is used from then on.
    intptr_t id = img_create(-1, 2, 2);
    ASSERT_NE(id, 0);
    HANDLE any = img_handle(id);
    ASSERT_NE(any, nullptr);
    img_free(-1);
    EXPECT_EQ(img_handle(id), any) << "-1 is ignored by img_free";
    img_free(id);
    EXPECT_EQ(img_handle(id), nullptr);
    EXPECT_EQ(GetObjectType(any), 0u);

    HANDLE kept = img_handle(3);
    // img_end frees every image, so img_init must run before the numbers can be used again.
    img_end();
    EXPECT_EQ(GetObjectType(kept), 0u) << "img_end frees every image";
    img_init();
}

TEST_F(ImageCatchTest, CreateMakesBlackImages) {
    ASSERT_NE(img_create(0, 228, 1), 0);
    EXPECT_EQ(img_width(0), 228);
    EXPECT_EQ(img_height(0), 1);
    EXPECT_EQ(img_depth(0), 24);
    EXPECT_EQ(dib_pixel(img_handle(0), 227, 0), bytes_of({0, 0, 0}));
    ASSERT_NE(img_create_depth(1, 3, 3, 32), 0);
    // A new 32-bit image is black with alpha 255.
    EXPECT_EQ(dib_pixel(img_handle(1), 2, 2), bytes_of({0, 0, 0, 255}));
    // A zero width fails with 0 and leaves number 2 empty.
    EXPECT_EQ(img_create(2, 0, 5), 0);
    EXPECT_EQ(img_handle(2), nullptr);
}

TEST_F(ImageCatchTest, AlphaDisplayOperations) {
    ASSERT_TRUE(draw_alpha_blend_available());
    Bytes rgba =
        encode_png({2, 1, PNG_COLOR_TYPE_RGBA, 8, false, {{50, 100, 200, 128, 1, 2, 3, 255}}});
    ASSERT_NE(img_catch(0, rgba.data(), static_cast<intptr_t>(rgba.size())), 0);
    auto bitmap = static_cast<HBITMAP>(img_handle(0));
    EXPECT_EQ(img_has_alpha(bitmap), 1);
    ASSERT_NE(img_create(1, 2, 1), 0);
    EXPECT_EQ(img_has_alpha(static_cast<HBITMAP>(img_handle(1))), 0);

    // Premultiplying 50, 100, 200 at alpha 128 gives B 200 * 128 / 255 = 100, G 50 and R 25, with
    // alpha kept; the opaque pixel stays 3, 2, 1.
    HBITMAP copy = img_premultiplied_copy(bitmap, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dib_pixel(copy, 0, 0), bytes_of({100, 50, 25, 128}));
    EXPECT_EQ(dib_pixel(copy, 1, 0), bytes_of({3, 2, 1, 255}));

    // Onto white: 100 + 255 * (255 - 128) / 255 for blue.
    HDC target = CreateCompatibleDC(nullptr);
    // Number 1 starts black and is filled white through target before the blend.
    auto white = static_cast<HBITMAP>(img_handle(1));
    SelectObject(target, white);
    RECT all{0, 0, 2, 1};
    FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    img_draw_alpha(target, 0, 0, 0, 0, copy, nullptr, 255);
    auto blended = dib_pixel(white, 0, 0);
    // Blue is 100 + 255 * 127 / 255 = 227 and red is 25 + 127 = 152; the tolerance of 2 allows for
    // rounding in the blend.
    EXPECT_NEAR(blended[0], 227, 2);
    EXPECT_NEAR(blended[2], 152, 2);
    // The opaque source pixel replaces the white completely.
    EXPECT_EQ(dib_pixel(white, 1, 0), bytes_of({3, 2, 1}));
    DeleteDC(target);
    img_free_alpha_copy(copy);
    // After img_free_alpha_copy the copy is no longer a GDI object.
    EXPECT_EQ(GetObjectType(copy), 0u);
}

}  // namespace
