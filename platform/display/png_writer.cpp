/*
 * Writes 0xAARRGGBB pixels as an 8-bit RGBA PNG through libpng, one row at a time. write_png
 * checks the size, opens the file and owns the one-row buffer; write_rows sets up libpng, converts
 * each row into that buffer and hands it on, catching libpng's errors by setjmp.
 */
#include "platform/display/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace rt::display {
namespace {

void to_rgba_row(const uint32_t* row, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        uint32_t p = row[x];
        // Unpacks each value to R, G, B, A bytes: 0x80FF0000 becomes FF 00 00 80.
        out[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
        out[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
        out[x * 4 + 2] = static_cast<uint8_t>(p);
        out[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
}

// row is allocated by the caller: libpng reports errors by longjmp, which must not skip a
// destructor.
bool write_rows(FILE* f, const uint32_t* pixels, int32_t width, int32_t height, uint8_t* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error longjmps back here, and the structs are destroyed on that path as well as
    // when info could not be made.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        to_rgba_row(pixels + static_cast<size_t>(y) * width, width, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    bool ok = write_rows(f, pixels, width, height, row.data());
    // fclose is checked even after a good write, since buffered bytes can still fail; on any
    // failure the file may remain partly written.
    return std::fclose(f) == 0 && ok;
}

}  // namespace rt::display
