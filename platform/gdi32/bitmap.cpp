// Bitmaps: DIB sections, device-dependent bitmaps, and the DIB conversions SetDIBits and
// GetDIBits.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi32/objects.h"

using namespace rt::gdi;

namespace {

// A DIB format described by a BITMAPINFO: size, orientation, depth and colours.
struct DibFormat {
    int32_t width = 0;
    int32_t height = 0;  // rows, positive
    int32_t bpp = 0;
    bool top_down = false;
    // format16 matters only at 16 bpp; masks are filled only at 16 and 32 bpp, and palette only at
    // 8 bpp or less.
    Format16 format16 = Format16::k555;
    DWORD masks[3] = {};
    std::vector<RGBQUAD> palette;
    // The byte length of one row, taken from dib_stride; zero is refused by parse_dib.
    int32_t stride = 0;
};

bool parse_masks(const BITMAPINFO* bmi, DibFormat* f) {
    const auto& h = bmi->bmiHeader;
    if (h.biCompression == BI_RGB) {
        // BI_RGB gets the default masks: 5-5-5 at 16 bpp and 8-8-8 at 32 bpp. Other depths keep
        // zero masks and are still accepted.
        if (f->bpp == 16) std::copy_n(std::begin({0x7C00u, 0x03E0u, 0x001Fu}), 3, f->masks);
        if (f->bpp == 32) std::copy_n(std::begin({0xFF0000u, 0xFF00u, 0xFFu}), 3, f->masks);
        return true;
    }
    if (h.biCompression != BI_BITFIELDS || (f->bpp != 16 && f->bpp != 32)) return false;
    // The three masks are taken from the 12 bytes that follow the first 40 bytes of the header.
    std::memcpy(f->masks, reinterpret_cast<const uint8_t*>(bmi) + 40, sizeof f->masks);
    const DWORD* m = f->masks;
    // At 32 bpp only the default layout is accepted. At 16 bpp, 5-6-5 switches format16 and 5-5-5
    // keeps the default; any other masks fail.
    if (f->bpp == 32) return m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF;
    if (m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x1F) f->format16 = Format16::k565;
    return f->format16 == Format16::k565 || (m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x1F);
}

bool parse_dib(const BITMAPINFO* bmi, UINT usage, DibFormat* f) {
    if (!bmi || usage != DIB_RGB_COLORS) return false;
    const auto& h = bmi->bmiHeader;
    // INT32_MIN is refused because its negation, needed for a top-down height, overflows.
    if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    f->bpp = h.biBitCount;
    if (f->bpp != 1 && f->bpp != 4 && f->bpp != 8 && f->bpp != 16 && f->bpp != 24 && f->bpp != 32)
        return false;
    f->width = h.biWidth;
    f->top_down = h.biHeight < 0;
    f->height = f->top_down ? -h.biHeight : h.biHeight;
    f->stride = dib_stride(f->width, f->bpp);
    if (!f->stride || !parse_masks(bmi, f)) return false;
    if (f->bpp <= 8) {
        // A biClrUsed of 0 means a full table, and larger counts are capped. At 8 bpp, both 0 and
        // 300 give 256 entries. The table starts biSize bytes into the BITMAPINFO.
        uint32_t n = h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 1u << f->bpp) : 1u << f->bpp;
        const auto* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(bmi) + h.biSize);
        f->palette.assign(table, table + n);
    }
    return true;
}

// A one-row view over caller memory in format f.
PixelView row_view(const DibFormat& f, const void* row) {
    PixelView v;
    v.bits = const_cast<uint8_t*>(static_cast<const uint8_t*>(row));
    v.width = f.width;
    v.height = 1;
    v.stride = f.stride;
    v.bpp = f.bpp;
    // Top-down with height 1, so row 0 is the memory at `row` whatever the DIB's orientation.
    v.top_down = true;
    v.format16 = f.format16;
    // The view borrows f.palette, so f must outlive it.
    v.palette = f.palette.data();
    v.palette_size = static_cast<int32_t>(f.palette.size());
    return v;
}

std::shared_ptr<Bitmap> make_dib(const DibFormat& f, const BITMAPINFO* bmi) {
    auto b = make_bitmap(f.width, f.height, f.bpp, f.top_down);
    if (!b) return nullptr;
    b->is_dib = true;
    b->header = bmi->bmiHeader;
    // The stored header is normalised to a 40-byte one, with biSizeImage recomputed from the
    // stride.
    b->header.biSize = 40;
    b->header.biSizeImage = static_cast<DWORD>(f.stride) * f.height;
    std::memcpy(b->bitfields, f.masks, sizeof b->bitfields);
    if (f.bpp <= 8) b->palette = f.palette;
    // The view points at the bitmap's own copy of the palette, not at f's, so it outlives the
    // DibFormat.
    b->view.palette = b->palette.data();
    b->view.palette_size = static_cast<int32_t>(b->palette.size());
    b->view.format16 = f.format16;
    return b;
}

// The DIB row, counted from the top of a DIB of `height` rows, of scan line `scan` (scan lines
// count from the bottom for bottom-up DIBs, from the top for top-down ones).
int64_t dib_row_of_scan(const DibFormat& f, int64_t scan) {
    // Example: a bottom-up DIB of 10 rows puts scan 0 at row 9; a top-down one puts it at row 0.
    return f.top_down ? scan : f.height - 1 - scan;
}

// The number of scan lines from `start` that exist in both the DIB and the bitmap.
UINT usable_lines(const DibFormat& f, UINT start, UINT lines) {
    if (start >= static_cast<UINT>(f.height)) return 0;
    // Example: height 10, start 8 and 5 lines give 2 lines; a start of 10 or more gives 0.
    return std::min<UINT>(lines, static_cast<UINT>(f.height) - start);
}

void fill_header(const Bitmap& b, BITMAPINFOHEADER* h) {
    h->biWidth = b.view.width;
    // The bitmap is always reported as a bottom-up BI_RGB DIB at its own depth; biSize is left as
    // the caller set it.
    h->biHeight = b.view.height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(b.view.bpp);
    h->biCompression = BI_RGB;
    h->biSizeImage = static_cast<DWORD>(dib_stride(b.view.width, b.view.bpp)) * b.view.height;
    h->biClrUsed = 0;
    h->biClrImportant = 0;
}

// The colour table GetDIBits reports for an indexed output format; false when it has none.
bool output_palette(const Bitmap& b, int32_t bpp, std::vector<RGBQUAD>* out) {
    if (bpp == 1) {
        *out = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        return true;
    }
    // Other indexed depths need a bitmap of that same depth whose palette fits. Missing entries
    // come out as zeros, so a 10-entry palette read at 4 bpp gets 6 zero entries.
    if (static_cast<int32_t>(b.palette.size()) > (1 << bpp) || b.view.bpp != bpp) return false;
    *out = b.palette;
    out->resize(static_cast<size_t>(1) << bpp);
    return true;
}

int copy_out_rows(const Bitmap& b, UINT start, UINT lines, void* bits, const DibFormat& f) {
    int32_t n = std::min(f.width, b.view.width);
    std::vector<uint32_t> row(static_cast<size_t>(n));
    UINT done = 0;
    for (UINT i = 0; i < lines; ++i) {
        int64_t y = dib_row_of_scan(f, int64_t{start} + i);
        // The caller's buffer holds scan lines in order: line start + i sits i strides in.
        auto* dst = static_cast<uint8_t*>(bits) + static_cast<size_t>(i) * f.stride;
        // DIB rows below the bitmap's last row leave their buffer row untouched and are not
        // counted in the result.
        if (y >= b.view.height) continue;
        read_pixels(b.view, 0, static_cast<int32_t>(y), n, row.data());
        if (f.bpp == 32 && b.view.bpp != 32)
            for (auto& p : row) p &= 0x00FFFFFF;  // no alpha channel: the reserved byte is 0
        write_pixels(row_view(f, dst), 0, 0, n, row.data());
        ++done;
    }
    return static_cast<int>(done);
}

}  // namespace

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                         HANDLE hSection, DWORD) {
    // Cleared first so that *ppvBits is null on every failure.
    if (ppvBits) *ppvBits = nullptr;
    DibFormat f;
    // Section-backed DIBs are refused, and a DC is only needed to be live when one is given.
    if ((hdc && !dc_alive(hdc)) || hSection || !parse_dib(pbmi, usage, &f)) return nullptr;
    auto b = make_dib(f, pbmi);
    if (!b) return nullptr;
    void* bits = b->view.bits;
    HGDIOBJ h = add_object(b);
    // The bits pointer is given out only when a handle was actually made.
    if (h && ppvBits) *ppvBits = bits;
    return static_cast<HBITMAP>(h);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    if (cx < 0 || cy < 0) return nullptr;
    int32_t bpp = 32;
    {
        DcLock dc(hdc);
        if (!dc) return nullptr;
        // A DC holding a 1-bpp bitmap gives monochrome bitmaps; all others give 32 bpp.
        if (dc->bitmap && dc->bitmap->view.bpp == 1) bpp = 1;
    }
    // A zero width or height yields a 1x1 monochrome bitmap.
    if (cx == 0 || cy == 0) cx = cy = 1, bpp = 1;
    auto b = make_bitmap(cx, cy, bpp, true);
    return b ? static_cast<HBITMAP>(add_object(b)) : nullptr;
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nPlanes != 1 || (nBitCount != 1 && nBitCount != 24 && nBitCount != 32)) return nullptr;
    auto b = make_bitmap(nWidth, nHeight, static_cast<int32_t>(nBitCount), true);
    if (!b) return nullptr;
    if (lpBits) {
        // Source rows are padded to 2 bytes. Example: 10 pixels at 1 bpp take 2 bytes, and 3
        // pixels at 24 bpp take 10.
        size_t src_stride = ((static_cast<size_t>(nWidth) * nBitCount + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y)
            std::memcpy(b->view.row(y), static_cast<const uint8_t*>(lpBits) + y * src_stride,
                        src_stride);
    }
    return static_cast<HBITMAP>(add_object(b));
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
              const BITMAPINFO* lpbmi, UINT ColorUse) {
    auto b = get_object<Bitmap>(hbm, OBJ_BITMAP);
    DibFormat f;
    if ((hdc && !dc_alive(hdc)) || !b || !lpBits || !parse_dib(lpbmi, ColorUse, &f)) return 0;
    UINT lines = usable_lines(f, start, cLines);
    // Only the columns present in both the DIB and the bitmap are converted.
    int32_t n = std::min(f.width, b->view.width);
    std::vector<uint32_t> row(static_cast<size_t>(n));
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        int64_t y = dib_row_of_scan(f, int64_t{start} + i);
        // Rows beyond the bitmap are skipped and not counted, so the result can be less than the
        // usable lines.
        if (y >= b->view.height) continue;
        const auto* src = static_cast<const uint8_t*>(lpBits) + static_cast<size_t>(i) * f.stride;
        read_pixels(row_view(f, src), 0, 0, n, row.data());
        write_pixels(b->view, 0, static_cast<int32_t>(y), n, row.data());
        ++done;
    }
    return done;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
              UINT usage) {
    auto b = get_object<Bitmap>(hbm, OBJ_BITMAP);
    // Unlike SetDIBits, a live DC is required here.
    if (!dc_alive(hdc) || !b || !lpbmi || lpbmi->bmiHeader.biSize < 40 || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // With no buffer and biBitCount 0, only the header is filled in and the bitmap's height is
    // returned.
    if (!lpvBits && h.biBitCount == 0) {
        fill_header(*b, &h);
        return b->view.height;
    }
    // A zero or negative width, or a zero height, is filled in from the bitmap before parsing.
    if (h.biWidth <= 0) h.biWidth = b->view.width;
    if (h.biHeight == 0) h.biHeight = b->view.height;
    DibFormat f;
    // Any compression other than BI_BITFIELDS is rewritten to BI_RGB in the caller's header.
    h.biCompression = h.biCompression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
    if (!parse_dib(lpbmi, usage, &f)) return 0;
    if (f.bpp <= 8) {
        // An indexed format without a reportable table fails. Otherwise the table is written right
        // after the caller's header.
        if (!output_palette(*b, f.bpp, &f.palette)) return 0;
        std::memcpy(reinterpret_cast<uint8_t*>(lpbmi) + h.biSize, f.palette.data(),
                    f.palette.size() * sizeof(RGBQUAD));
    }
    h.biSizeImage = static_cast<DWORD>(f.stride) * f.height;
    // With no buffer, the header and colour table are still filled in and the bitmap's height is
    // returned.
    if (!lpvBits) return b->view.height;
    return copy_out_rows(*b, start, usable_lines(f, start, cLines), lpvBits, f);
}
