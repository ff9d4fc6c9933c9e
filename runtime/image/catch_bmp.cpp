// BMP files: the header is checked against the data before any offset is used, then GDI
// converts the file's pixels into a 24- or 32-bit DIB section.
#include <cstring>
#include <vector>

#include "runtime/image/draw_pixel.h"
#include "runtime/image/image_internal.h"

namespace {

constexpr intptr_t kFileHeaderSize = 14;
constexpr intptr_t kInfoHeaderSize = 40;

uint32_t u32_at(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The file's BITMAPINFO rebuilt as a plain 40-byte header followed by its colour table or
// masks, so that GDI reads nothing beyond what was checked.
struct BmpLayout {
    std::vector<uint8_t> info;
    int32_t width, height;  // height as stored: negative for top-down rows
    int32_t bit_count;
    const uint8_t* pixels;
};

bool bit_count_known(uint32_t bits, uint32_t compression) {
    if (compression == BI_BITFIELDS) return bits == 16 || bits == 32;
    return compression == BI_RGB &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

// Where the colour table (up to 2^bits entries) or the three masks lie, and their length.
// The masks follow the first 40 header bytes both after a plain header and inside V4/V5 ones.
bool find_table(const uint8_t* data, uint32_t header_size, intptr_t* at, intptr_t* length) {
    const uint8_t* hdr = data + kFileHeaderSize;
    uint32_t bits = u16_at(hdr + 14), compression = u32_at(hdr + 16), used = u32_at(hdr + 32);
    *at = kFileHeaderSize + header_size;
    *length = 0;
    if (compression == BI_BITFIELDS) {
        *at = kFileHeaderSize + kInfoHeaderSize;
        *length = 12;
    } else if (bits <= 8) {
        uint32_t entries = used ? used : 1u << bits;
        if (entries > (1u << bits)) return false;
        *length = static_cast<intptr_t>(entries) * 4;
    }
    return true;
}

bool parse(const uint8_t* data, intptr_t size, BmpLayout* out) {
    if (size < kFileHeaderSize + kInfoHeaderSize) return false;
    const uint8_t* hdr = data + kFileHeaderSize;
    uint32_t header_size = u32_at(hdr);
    if (header_size < kInfoHeaderSize || header_size > size - kFileHeaderSize) return false;
    auto width = static_cast<int32_t>(u32_at(hdr + 4));
    auto height = static_cast<int32_t>(u32_at(hdr + 8));
    uint32_t bits = u16_at(hdr + 14), compression = u32_at(hdr + 16);
    if (u16_at(hdr + 12) != 1 || !bit_count_known(bits, compression)) return false;
    int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    if (!image_size_ok(width, rows)) return false;
    intptr_t table_at = 0, table_length = 0;
    if (!find_table(data, header_size, &table_at, &table_length)) return false;
    if (table_at + table_length > size) return false;
    int64_t pixels_at = u32_at(data + 10);
    int64_t pixel_bytes =
        static_cast<int64_t>(dib_stride(width, static_cast<int32_t>(bits))) * rows;
    if (pixels_at < kFileHeaderSize + kInfoHeaderSize || pixels_at + pixel_bytes > size)
        return false;
    out->info.assign(hdr, hdr + kInfoHeaderSize);
    out->info.insert(out->info.end(), data + table_at, data + table_at + table_length);
    out->info.resize(out->info.size() + 4);  // BITMAPINFO always has room for one entry
    out->info[0] = kInfoHeaderSize;          // biSize; the other size bytes are 0 already
    out->info[1] = out->info[2] = out->info[3] = 0;
    out->width = width;
    out->height = height;
    out->bit_count = static_cast<int32_t>(bits);
    out->pixels = data + pixels_at;
    return true;
}

// A 32-bit bitmap whose alpha bytes are all 0 carries no alpha: it becomes opaque.
void make_opaque_if_no_alpha(uint8_t* bits, int32_t width, int32_t height) {
    intptr_t count = static_cast<intptr_t>(width) * height;
    for (intptr_t i = 0; i < count; ++i)
        if (bits[i * 4 + 3]) return;
    for (intptr_t i = 0; i < count; ++i) bits[i * 4 + 3] = 255;
}

}  // namespace

HANDLE catch_bmp(const uint8_t* data, intptr_t size) {
    BmpLayout bmp;
    if (!parse(data, size, &bmp)) return nullptr;
    int32_t rows = bmp.height < 0 ? -bmp.height : bmp.height;
    int32_t depth = bmp.bit_count < 24 ? 24 : bmp.bit_count;
    uint8_t* bits = nullptr;
    HBITMAP bitmap = dib_create(bmp.width, rows, depth, &bits);
    if (!bitmap) return nullptr;
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    int copied = SetDIBits(display, bitmap, 0, static_cast<UINT>(rows), bmp.pixels,
                           reinterpret_cast<const BITMAPINFO*>(bmp.info.data()), DIB_RGB_COLORS);
    DeleteDC(display);
    if (copied <= 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    if (depth == 32) make_opaque_if_no_alpha(bits, bmp.width, rows);
    return bitmap;
}
