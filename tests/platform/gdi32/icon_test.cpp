// Icons from icon resources: sizes and depths, masks and alpha when drawn, hostile resources.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/platform/gdi32/canvas.h"

using gdi_test::Canvas;

namespace {

// An icon image resource: header with doubled height, colour table, XOR rows and AND rows,
// both bottom-up. rows_top_down lists the pixels from the top row down.
std::vector<BYTE> icon_resource(int w, int h, int bpp, const std::vector<RGBQUAD>& palette,
                                const std::vector<uint32_t>& pixels_top_down,
                                const std::vector<int>& mask_top_down) {
    // The header's height is twice the image height because the XOR colour rows and the AND mask
    // rows are stacked in one bitmap; the false argument gives a bottom-up header, matching the
    // row order written below.
    BITMAPINFOHEADER hdr = gdi_test::dib_info(w, 2 * h, bpp, false).bmiHeader;
    // biClrUsed is 0 for the 32-bit icons, which pass an empty palette, and 16 for the 4-bit one.
    hdr.biClrUsed = static_cast<DWORD>(palette.size());
    // Both strides round a row's bits up to a multiple of 32 and turn them into bytes. For w=2: 32
    // bpp gives 64 bits, or 8 bytes; 4 bpp gives 8 bits, padded to 4 bytes; the 1-bit AND row also
    // pads to 4 bytes.
    int xor_stride = ((w * bpp + 31) & ~31) >> 3, and_stride = ((w + 31) & ~31) >> 3;
    // The buffer starts zeroed, which the |= writes below rely on. For the 2x2 32-bit icon it is
    // 40 + 0 + (8 + 4) * 2 = 64 bytes.
    std::vector<BYTE> out(sizeof hdr + palette.size() * 4 +
                          static_cast<size_t>(xor_stride + and_stride) * h);
    std::memcpy(out.data(), &hdr, sizeof hdr);
    // This is skipped for an empty palette, so no copy is made from an empty vector's data
    // pointer.
    if (!palette.empty()) std::memcpy(out.data() + sizeof hdr, palette.data(), palette.size() * 4);
    BYTE* xor_bits = out.data() + sizeof hdr + palette.size() * 4;
    // All AND rows follow all XOR rows, which is why the header's height is doubled.
    BYTE* and_bits = xor_bits + xor_stride * h;
    for (int y = 0; y < h; ++y) {
        // h - 1 - y turns the caller's top-down order into the bottom-up storage order.
        BYTE* xr = xor_bits + (h - 1 - y) * xor_stride;
        BYTE* ar = and_bits + (h - 1 - y) * and_stride;
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixels_top_down[y * w + x];
            // Only depths 32 and 4 write colour; at any other depth the XOR rows stay zero.
            if (bpp == 32) std::memcpy(xr + 4 * x, &p, 4);
            // At 4 bpp an even x goes in the high nibble, so p must be below 16.
            if (bpp == 4) xr[x / 2] |= static_cast<BYTE>(p << (x % 2 ? 0 : 4));
            // A mask bit of 1 marks a transparent pixel; the leftmost pixel is the byte's most
            // significant bit.
            if (mask_top_down[y * w + x]) ar[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return out;
}

// cx and cy of 0 keep the image's own size, and TRUE asks for an icon. The Hostile test shows that
// version 0x10000 is refused where 0x30000 is taken.
HICON load(std::vector<BYTE>& res, int cx = 0, int cy = 0) {
    return CreateIconFromResourceEx(res.data(), static_cast<DWORD>(res.size()), TRUE, 0x30000, cx,
                                    cy, 0);
}

}  // namespace

TEST(Icon, ThirtyTwoBitIconDrawsWithItsAlpha) {
    // In memory, 0xFF0000FF is opaque blue and 0x80FF0000 is red at alpha 0x80. Both mask bits are
    // 0, so the alpha alone decides the blend.
    auto res = icon_resource(2, 1, 32, {}, {0xFF0000FFu, 0x80FF0000u}, {0, 0});
    HICON icon = load(res);
    ASSERT_NE(icon, nullptr);
    Canvas c(2, 1, 24);
    c.fill(0xFFFFFF);
    ASSERT_TRUE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.px(0, 0), 0x0000FFu);
    // 255 * (1 - 128/255) = 127 gives 0x7F for green and blue.
    EXPECT_EQ(c.px(1, 0), 0xFF7F7Fu);  // red at alpha 128 over white

    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    EXPECT_TRUE(ii.fIcon);
    DIBSECTION ds{};
    // A return of sizeof(BITMAP) rather than sizeof(DIBSECTION) means the colour bitmap is
    // expected to be device-dependent, yet still 32 bits deep.
    EXPECT_EQ(GetObjectA(ii.hbmColor, sizeof ds, &ds), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(ds.dsBm.bmWidth, 2);
    EXPECT_EQ(ds.dsBm.bmHeight, 1);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    BITMAP mask{};
    GetObjectA(ii.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmBitsPixel, 1);
    // The colour bitmap keeps the alpha channel.
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap is read back at 32 bits so the alpha byte can be seen; with one row, top-down and
    // bottom-up give the same result.
    BITMAPINFO bi = gdi_test::dib_info(2, 1, 32, true);
    uint32_t px[2] = {};
    ASSERT_EQ(GetDIBits(dc, ii.hbmColor, 0, 1, px, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(px[1], 0x80FF0000u);
    EXPECT_TRUE(DeleteObject(ii.hbmColor));
    EXPECT_TRUE(DeleteObject(ii.hbmMask));
    DeleteDC(dc);
    EXPECT_TRUE(DestroyIcon(icon));
    // After the first DestroyIcon the handle is stale, so both a second destroy and a draw must
    // fail.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

TEST(Icon, PaletteIconUsesItsMaskForEachDrawMode) {
    std::vector<RGBQUAD> pal(16);
    // RGBQUAD is ordered blue, green, red, reserved, so entry 1 is pure blue.
    pal[1] = {0xFF, 0, 0, 0};  // blue
    // Left pixel opaque blue; right pixel transparent (mask 1, colour black).
    auto res = icon_resource(2, 1, 4, pal, {1, 0}, {0, 1});
    HICON icon = load(res);
    ASSERT_NE(icon, nullptr);
    struct Row {
        UINT flags;
        uint32_t left, right;
    } rows[] = {{DI_NORMAL, 0x0000FF, 0x00FF00},
                {DI_IMAGE, 0x0000FF, 0x000000},
                {DI_MASK, 0x000000, 0xFFFFFF}};
    for (const Row& r : rows) {
        Canvas c(2, 1, 24);
        c.fill(0x00FF00);
        ASSERT_TRUE(DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, r.flags));
        EXPECT_EQ(c.px(0, 0), r.left) << r.flags;
        EXPECT_EQ(c.px(1, 0), r.right) << r.flags;
    }
    // Scaled to 4x2 and clipped at the canvas edge.
    Canvas c(3, 3, 24);
    c.fill(0x00FF00);
    // At 4x2 each source pixel becomes a 2x2 block. The blue block lands at columns 1-2, rows 1-2;
    // the transparent block would start at column 3, which is off the 3-wide canvas. Column 0 is
    // never touched.
    ASSERT_TRUE(DrawIconEx(c.dc, 1, 1, icon, 4, 2, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.count(0x0000FF), 4);  // the blue half: columns 1-2, rows 1-2
    EXPECT_EQ(c.px(0, 1), 0x00FF00u);
    DestroyIcon(icon);
}

TEST(Icon, RequestedSizeScalesTheIcon) {
    auto res = icon_resource(2, 2, 32, {}, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u},
                             {0, 0, 0, 0});
    // The requested 4x4 is twice the 2x2 image, and the colour bitmap is expected at the requested
    // size, not the resource's.
    HICON icon = load(res, 4, 4);
    ASSERT_NE(icon, nullptr);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    BITMAP bm{};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 4);
    DeleteObject(ii.hbmColor), DeleteObject(ii.hbmMask), DestroyIcon(icon);
}

TEST(Icon, HostileResourcesAreRefused) {
    // This is 64 bytes: a 40-byte header, 16 XOR bytes (two 8-byte rows) and 8 AND bytes.
    auto good = icon_resource(2, 2, 32, {}, {1, 2, 3, 4}, {0, 0, 0, 0});
    // Each call overwrites one 4-byte little-endian field of a copy. Offsets 0, 4 and 8 are
    // biSize, biWidth and biHeight.
    auto patched = [&](size_t offset, int32_t value) {
        auto r = good;
        std::memcpy(r.data() + offset, &value, 4);
        return r;
    };
    struct Row {
        const char* name;
        std::vector<BYTE> data;
    } rows[] = {
        {"truncated header", std::vector<BYTE>(good.begin(), good.begin() + 20)},
        {"truncated pixels", std::vector<BYTE>(good.begin(), good.begin() + 44)},
        {"huge width", patched(4, 100000)},
        {"huge height", patched(8, 0x7FFFFFFE)},
        {"negative width", patched(4, -2)},
        {"header size beyond data", patched(0, 100000)},
        {"png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0}},
        {"empty", {}},
    };
    for (auto& r : rows) {
        // An empty row is grown to one zero byte so data() is not null; rows that already have
        // data are unchanged.
        r.data.resize(std::max<size_t>(r.data.size(), 1));
        EXPECT_EQ(CreateIconFromResourceEx(r.data.data(), static_cast<DWORD>(r.data.size()), TRUE,
                                           0x30000, 0, 0, 0),
                  nullptr)
            << r.name;
    }
    EXPECT_EQ(CreateIconFromResourceEx(good.data(), static_cast<DWORD>(good.size()), TRUE, 0x10000,
                                       0, 0, 0),
              nullptr);
    // A 32-bit image without its AND mask still loads: the mask comes from the alpha.
    auto no_mask = std::vector<BYTE>(good.begin(), good.end() - 8);
    HICON icon = load(no_mask);
    EXPECT_NE(icon, nullptr);
    DestroyIcon(icon);
}

TEST(Icon, CursorResourceCarriesItsHotSpot) {
    auto img = icon_resource(2, 2, 32, {}, {1, 2, 3, 4}, {0, 0, 0, 0});
    // A cursor resource starts with two little-endian 16-bit hot-spot values, here x = 1 and y =
    // 1, before the image. FALSE below asks for a cursor.
    std::vector<BYTE> res = {1, 0, 1, 0};
    res.insert(res.end(), img.begin(), img.end());
    HICON cursor = CreateIconFromResourceEx(res.data(), static_cast<DWORD>(res.size()), FALSE,
                                            0x30000, 0, 0, 0);
    ASSERT_NE(cursor, nullptr);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(cursor, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 1u);
    EXPECT_EQ(ii.yHotspot, 1u);
    DeleteObject(ii.hbmColor), DeleteObject(ii.hbmMask), DestroyIcon(cursor);
}
