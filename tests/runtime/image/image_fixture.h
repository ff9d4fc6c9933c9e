// The runtime start-up that images, drawing and fonts need, and helpers that make encoded
// images in memory.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/core/core.h"
#include "runtime/image/decoder.h"
#include "runtime/image/draw.h"
#include "runtime/image/font.h"
#include "runtime/image/image.h"

class ImageTest : public testing::Test {
  protected:
    // Starts the core first and asserts it, so a failed core_init skips the test body; the
    // decoders are registered and the PNG decoder is chosen before the image, drawing and font
    // libraries start.
    void SetUp() override {
        ASSERT_TRUE(core_init());
        img_init_decoders();
        img_use_png_decoder();
        draw_init_alpha_blend();
        img_init();
        draw_init();
        font_init();
    }
    // Drawing and fonts end before images and the alpha blend, and the core ends last.
    void TearDown() override {
        draw_stop();
        font_end();
        img_end();
        draw_end_alpha_blend();
        core_end();
    }
};

// The bytes of pixel (x, y) (y from the top) of a bottom-up DIB section.
inline std::vector<uint8_t> dib_pixel(HANDLE bitmap, int32_t x, int32_t y) {
    // If GetObjectA does not return a full DIBSECTION's byte count, the handle is not read as a
    // DIB section and the result is an empty vector.
    DIBSECTION ds{};
    if (GetObjectA(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds)) return {};
    // Bytes per pixel from the bit count: 32 bits give 4 and 24 give 3, while depths under 8 give
    // 0 and so an empty vector.
    int32_t bytes = ds.dsBm.bmBitsPixel / 8;
    // A positive biHeight means rows are stored bottom-up, so the top-based y is flipped. In a
    // 10-row section, y = 0 is memory row 9, and a negative height uses y directly.
    int32_t row = ds.dsBmih.biHeight > 0 ? ds.dsBm.bmHeight - 1 - y : y;
    // The row is widened to intptr_t before it is multiplied by the padded stride, so the offset
    // is computed in pointer width.
    const auto* p = static_cast<const uint8_t*>(ds.dsBm.bmBits) +
                    static_cast<intptr_t>(row) * ds.dsBm.bmWidthBytes + x * bytes;
    return std::vector<uint8_t>(p, p + bytes);
}

// Converts each int to a byte, so an expected pixel can be written as int literals and compared
// with dib_pixel's result.
inline std::vector<uint8_t> bytes_of(std::initializer_list<int> v) {
    return std::vector<uint8_t>(v.begin(), v.end());
}

// ---- PNG through libpng's writer ----
struct PngDesc {
    int32_t width, height;
    // colour_type and bit_depth go to png_set_IHDR as given. A pair that libpng rejects raises an
    // error, which makes encode_png return an empty vector.
    int colour_type;
    int bit_depth;
    bool interlaced;
    std::vector<std::vector<uint8_t>> rows;  // packed as the PNG stores them
    // These are written only when non-empty: palette becomes PLTE and trns becomes tRNS, with one
    // alpha byte per palette entry.
    std::vector<png_color> palette = {};
    std::vector<png_byte> trns = {};
};

// Any libpng error longjmps back to the setjmp, which frees both structs and returns an empty
// vector, so a test checks emptiness instead of crashing.
inline std::vector<uint8_t> encode_png(const PngDesc& desc) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // A capture-less lambda converts to libpng's write-function pointer and appends each block to
    // out, which it reaches through the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, desc.width, desc.height, desc.bit_depth, desc.colour_type,
                 desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!desc.palette.empty())
        png_set_PLTE(png, info, desc.palette.data(), static_cast<int>(desc.palette.size()));
    if (!desc.trns.empty())
        png_set_tRNS(png, info, desc.trns.data(), static_cast<int>(desc.trns.size()), nullptr);
    // The info must be written before the rows. Each row must hold a full packed row for the
    // declared width, depth and type, because libpng reads that many bytes from it.
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const auto& r : desc.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- BMP ----
inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
    // Little-endian store into a vector that already has its size, so at + 3 must lie inside v.
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void put16(std::vector<uint8_t>& v, size_t at, uint16_t value) {
    v[at] = static_cast<uint8_t>(value);
    v[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A BMP file: headers, `palette` (BGRA quads) and the rows given bottom-up, each padded.
inline std::vector<uint8_t> encode_bmp(int32_t width, int32_t height, int bits,
                                       const std::vector<uint8_t>& palette,
                                       const std::vector<std::vector<uint8_t>>& rows) {
    // Rows are padded to a multiple of 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 * 4 =
    // 12 bytes.
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette
    // bytes.
    size_t offset = 14 + 40 + palette.size();
    // The buffer is zero-filled, so header fields left unset (compression, image size, resolution)
    // are 0 and short rows get zero padding.
    std::vector<uint8_t> v(offset + stride * rows.size(), 0);
    v[0] = 'B';
    v[1] = 'M';
    put32(v, 2, static_cast<uint32_t>(v.size()));
    put32(v, 10, static_cast<uint32_t>(offset));
    put32(v, 14, 40);
    put32(v, 18, static_cast<uint32_t>(width));
    put32(v, 22, static_cast<uint32_t>(height));
    put16(v, 26, 1);
    put16(v, 28, static_cast<uint16_t>(bits));
    // Palette bytes divided by four: a palette of {1, 2, 3, 0} gives 1 entry.
    put32(v, 46, static_cast<uint32_t>(palette.size() / 4));  // biClrUsed
    if (!palette.empty()) std::memcpy(v.data() + 54, palette.data(), palette.size());
    for (size_t r = 0; r < rows.size(); ++r)
        std::memcpy(v.data() + offset + r * stride, rows[r].data(), rows[r].size());
    return v;
}
