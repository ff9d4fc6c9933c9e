// Icons and cursors (kind kIcon): made from icon resources or from bitmaps, drawn with their
// mask or their alpha channel, and handed out again as bitmaps.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi32/raster.h"

using namespace rt::gdi;

namespace {

// Limits both sides of an icon: parse_header checks the resource width against it and the doubled
// resource height against twice it, and resize_icon checks the requested size against it.
constexpr int32_t kMaxIconSide = 1024;
// The side used when a size of 0 comes with LR_DEFAULTSIZE or DI_DEFAULTSIZE.
constexpr int32_t kDefaultIconSize = 32;

// The color and mask bitmaps always have the same size: resize_icon scales both together, and
// icon_pixel reads both at the same coordinates.
struct Icon {
    bool is_icon = true;
    DWORD hot_x = 0, hot_y = 0;
    std::shared_ptr<Bitmap> color;  // 32 bits per pixel, top-down
    std::shared_ptr<Bitmap> mask;   // 1 bit per pixel: 1 = transparent
    bool has_alpha = false;
};

// The table is allocated on first use and never deleted, so it is never destroyed at exit.
rt::HandleTable<Icon>& icons() {
    static auto* t = new rt::HandleTable<Icon>(rt::kIcon);
    return *t;
}

// Callers treat a null result as an unknown or destroyed handle.
std::shared_ptr<Icon> get_icon(HICON h) {
    return icons().get(handle_value(h));
}

// A one-row-at-a-time view over resource bytes laid out as a bottom-up DIB.
PixelView resource_view(const uint8_t* bits, int32_t w, int32_t h, int32_t bpp, const RGBQUAD* pal,
                        int32_t colors) {
    PixelView v;
    // The view is only read from, but PixelView holds a mutable pointer.
    v.bits = const_cast<uint8_t*>(bits);
    v.width = w, v.height = h, v.bpp = bpp;
    // Rows are dib_stride(w, bpp) bytes apart, the same spacing parse_header used to size
    // xor_bytes and and_bytes.
    v.stride = dib_stride(w, bpp);
    v.palette = pal, v.palette_size = colors;
    return v;
}

// Pixels pass through read_pixels and write_pixels as 32-bit ARGB, so the source and destination
// formats or palettes may differ. It copies from.width by from.height pixels, so the destination
// must be at least that big. Without keep_alpha the top byte is cleared, so non-32-bit images and
// masks end up with alpha 0.
void copy_view(const PixelView& from, const PixelView& to, bool keep_alpha) {
    std::vector<uint32_t> row(static_cast<size_t>(from.width));
    for (int32_t y = 0; y < from.height; ++y) {
        read_pixels(from, 0, y, from.width, row.data());
        if (!keep_alpha)
            for (auto& p : row) p &= 0x00FFFFFF;
        write_pixels(to, 0, y, from.width, row.data());
    }
}

// A 32-bit image whose alpha is 0 everywhere counts as having no alpha, so it is drawn through its
// mask like an older icon.
bool any_alpha(const Bitmap& b) {
    std::vector<uint32_t> row(static_cast<size_t>(b.view.width));
    for (int32_t y = 0; y < b.view.height; ++y) {
        read_pixels(b.view, 0, y, b.view.width, row.data());
        if (std::any_of(row.begin(), row.end(), [](uint32_t p) { return p >> 24; })) return true;
    }
    return false;
}

// A mask that hides the pixels whose alpha is 0.
void mask_from_alpha(const Bitmap& color, Bitmap* mask) {
    std::vector<uint32_t> row(static_cast<size_t>(color.view.width));
    for (int32_t y = 0; y < color.view.height; ++y) {
        read_pixels(color.view, 0, y, color.view.width, row.data());
        // Any nonzero alpha counts as opaque. For example, alpha 0x80 writes black, which means
        // "draw" in the mask, and alpha 0 writes white, which means transparent.
        for (auto& p : row) p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
        write_pixels(mask->view, 0, y, color.view.width, row.data());
    }
}

// width and height describe one half of the resource image. xor_offset is where the color pixels
// start, after the header and the palette.
struct IconHeader {
    BITMAPINFOHEADER h;
    int32_t width, height, colors;
    size_t xor_offset, xor_bytes, and_bytes;
};

bool parse_header(const uint8_t* p, size_t size, IconHeader* out) {
    // A BITMAPINFOHEADER is 40 bytes. It is copied out because the resource bytes need not be
    // aligned for it.
    if (size < 40) return false;
    std::memcpy(&out->h, p, 40);
    const auto& h = out->h;
    int bpp = h.biBitCount;
    // biSize may be larger than 40 for longer headers; the palette starts biSize bytes in.
    if (h.biSize < 40 || h.biSize > size || h.biCompression != BI_RGB) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    // The resource height covers the color and AND halves together, so it must be at least 2. This
    // also refuses negative (top-down) heights.
    if (h.biWidth <= 0 || h.biWidth > kMaxIconSide || h.biHeight < 2 ||
        h.biHeight > 2 * kMaxIconSide)
        return false;
    out->width = h.biWidth;
    out->height = h.biHeight / 2;
    // Palette sizes: biClrUsed of 0 means the full 1 << bpp entries, and a larger value is cut
    // down to that. For example, 8 bpp with biClrUsed 0 gives 256 colors and xor_offset 40 + 1024
    // = 1064. Images above 8 bpp have no palette.
    out->colors = bpp <= 8 ? static_cast<int32_t>(
                                 h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 1u << bpp) : 1u << bpp)
                           : 0;
    out->xor_offset = h.biSize + static_cast<size_t>(out->colors) * 4;
    out->xor_bytes = static_cast<size_t>(dib_stride(out->width, bpp)) * out->height;
    out->and_bytes = static_cast<size_t>(dib_stride(out->width, 1)) * out->height;
    // Only the header, palette and color pixels must fit here; icon_from_image decides about the
    // AND part.
    return out->xor_offset + out->xor_bytes <= size;
}

std::shared_ptr<Icon> icon_from_image(const uint8_t* p, size_t size) {
    IconHeader ih;
    if (!parse_header(p, size, &ih)) return nullptr;
    int32_t bpp = ih.h.biBitCount;
    // The AND bitmap is used only if it fits entirely after the color pixels. A 32-bit image
    // without one gets a mask made from its alpha instead.
    bool has_mask = ih.xor_offset + ih.xor_bytes + ih.and_bytes <= size;
    if (!has_mask && bpp != 32) return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->color = make_bitmap(ih.width, ih.height, 32, true);
    icon->mask = make_bitmap(ih.width, ih.height, 1, true);
    if (!icon->color || !icon->mask) return nullptr;
    // The palette lies between biSize and xor_offset, which parse_header has already checked
    // against size.
    auto* pal = reinterpret_cast<const RGBQUAD*>(p + ih.h.biSize);
    copy_view(resource_view(p + ih.xor_offset, ih.width, ih.height, bpp, pal, ih.colors),
              icon->color->view, bpp == 32);
    icon->has_alpha = bpp == 32 && any_alpha(*icon->color);
    if (has_mask)
        copy_view(
            resource_view(p + ih.xor_offset + ih.xor_bytes, ih.width, ih.height, 1, nullptr, 0),
            icon->mask->view, false);
    else
        mask_from_alpha(*icon->color, icon->mask.get());
    return icon;
}

// Nearest-neighbour scaling that keeps the bits per pixel, so a 1-bit mask stays 1 bit. For
// example, scaling 16 rows to 32 makes output rows 0 and 1 both read source row 0 (1 * 16 / 32 =
// 0). The products are done in 64 bits so they cannot overflow.
std::shared_ptr<Bitmap> scaled(const Bitmap& b, int32_t w, int32_t h) {
    auto out = make_bitmap(w, h, b.view.bpp, true);
    if (!out) return nullptr;
    std::vector<uint32_t> src(static_cast<size_t>(b.view.width)), row(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        read_pixels(b.view, 0, static_cast<int32_t>(int64_t{y} * b.view.height / h), b.view.width,
                    src.data());
        for (int32_t x = 0; x < w; ++x)
            row[x] = src[static_cast<size_t>(int64_t{x} * b.view.width / w)];
        write_pixels(out->view, 0, y, w, row.data());
    }
    return out;
}

bool resize_icon(Icon* icon, int32_t w, int32_t h) {
    // A size that already matches returns true before the range check.
    if (w == icon->color->view.width && h == icon->color->view.height) return true;
    if (w <= 0 || h <= 0 || w > kMaxIconSide || h > kMaxIconSide) return false;
    // On failure a bitmap may be left null; CreateIconFromResourceEx then returns nullptr and the
    // icon is dropped.
    icon->color = scaled(*icon->color, w, h);
    icon->mask = scaled(*icon->mask, w, h);
    return icon->color && icon->mask;
}

HICON add_icon(std::shared_ptr<Icon> icon) {
    return rt::to_handle<HICON>(icons().add(std::move(icon)));
}

// A fresh device-dependent copy of a bitmap, for GetIconInfo's caller to own.
HBITMAP copy_bitmap(const Bitmap& b) {
    auto out = make_bitmap(b.view.width, b.view.height, b.view.bpp, true);
    if (!out) return nullptr;
    copy_view(b.view, out->view, true);
    return static_cast<HBITMAP>(add_object(out));
}

uint32_t icon_pixel(const Icon& icon, int32_t x, int32_t y, uint32_t dst, UINT flags) {
    uint32_t c, m;
    read_pixels(icon.color->view, x, y, 1, &c);
    read_pixels(icon.mask->view, x, y, 1, &m);
    // A mask pixel with any nonzero color means transparent, matching the white/black masks
    // written in this file.
    bool transparent = (m & 0xFFFFFF) != 0;
    // DI_NORMAL is DI_MASK | DI_IMAGE. With only one of the two flags, this returns the mask or
    // the color as plain opaque pixels.
    switch (flags & DI_NORMAL) {
        case DI_MASK:
            return transparent ? 0xFFFFFFFFu : 0xFF000000u;
        case DI_IMAGE:
            return c | 0xFF000000u;
        default:
            break;
    }
    // With alpha the mask is ignored and each channel is blended as c * a + dst * (255 - a). For
    // example, a = 128, c = 200 and dst = 0 give div255(25600), which is 100.
    if (icon.has_alpha) {
        uint32_t a = c >> 24, out = 0xFF000000u;
        for (int s = 0; s < 24; s += 8)
            out |= div255(((c >> s) & 0xFF) * a + ((dst >> s) & 0xFF) * (255 - a)) << s;
        return out;
    }
    // The classic AND/XOR rule: opaque pixels take the color, and transparent pixels XOR the color
    // into the destination, so a non-black color there inverts what lies beneath.
    return ((transparent ? dst : 0) ^ c) | 0xFF000000u;
}

}  // namespace

HICON CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer,
                               int cxDesired, int cyDesired, UINT Flags) {
    // Only the two resource format versions 0x30000 and 0x20000 are accepted.
    if (!presbits || (dwVer != 0x30000 && dwVer != 0x20000)) return nullptr;
    // A cursor resource starts with its hotspot as two WORDs before the bitmap header.
    size_t skip = fIcon ? 0 : 4;
    if (dwResSize < skip) return nullptr;
    auto icon = icon_from_image(presbits + skip, dwResSize - skip);
    if (!icon) return nullptr;
    icon->is_icon = fIcon != FALSE;
    if (!fIcon) {
        WORD hot[2];
        // The size check above guarantees these 4 bytes exist.
        std::memcpy(hot, presbits, 4);
        icon->hot_x = hot[0], icon->hot_y = hot[1];
    }
    int32_t w = cxDesired, h = cyDesired;
    // A zero side means 32 with LR_DEFAULTSIZE, otherwise the resource's own side. Negative sides
    // are refused by resize_icon.
    if (w == 0) w = (Flags & LR_DEFAULTSIZE) ? kDefaultIconSize : icon->color->view.width;
    if (h == 0) h = (Flags & LR_DEFAULTSIZE) ? kDefaultIconSize : icon->color->view.height;
    if (!resize_icon(icon.get(), w, h)) return nullptr;
    return add_icon(icon);
}

HICON CreateIconFromResource(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer) {
    // Always scales to the 32x32 default.
    return CreateIconFromResourceEx(presbits, dwResSize, fIcon, dwVer, 0, 0, LR_DEFAULTSIZE);
}

HICON CreateIconIndirect(PICONINFO piconinfo) {
    if (!piconinfo) return nullptr;
    auto mask = get_object<Bitmap>(piconinfo->hbmMask, OBJ_BITMAP);
    auto color =
        piconinfo->hbmColor ? get_object<Bitmap>(piconinfo->hbmColor, OBJ_BITMAP) : nullptr;
    if (!mask || (piconinfo->hbmColor && !color)) return nullptr;
    auto icon = std::make_shared<Icon>();
    icon->is_icon = piconinfo->fIcon != FALSE;
    icon->hot_x = piconinfo->xHotspot, icon->hot_y = piconinfo->yHotspot;
    // With no color bitmap, the mask holds two halves stacked: AND on top and XOR below. For
    // example, a 32x64 mask gives h = 32.
    int32_t w = mask->view.width, h = color ? mask->view.height : mask->view.height / 2;
    icon->color = make_bitmap(w, std::max(h, 1), 32, true);
    icon->mask = make_bitmap(w, std::max(h, 1), 1, true);
    if (!icon->color || !icon->mask || h < 1) return nullptr;
    PixelView and_part = mask->view, xor_part = mask->view;
    and_part.height = xor_part.height = h;
    if (!mask->view.top_down) and_part.bits = mask->view.row(h - 1);  // bottom-up: top half last
    // For a monochrome icon the color pixels come from the lower half of the mask bitmap.
    if (!color) xor_part.bits = mask->view.top_down ? mask->view.row(h) : mask->view.row(2 * h - 1);
    copy_view(and_part, icon->mask->view, false);
    copy_view(color ? color->view : xor_part, icon->color->view, color && color->view.bpp == 32);
    // Only a 32-bit color bitmap can supply alpha.
    icon->has_alpha = color && color->view.bpp == 32 && any_alpha(*icon->color);
    return add_icon(icon);
}

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
    auto icon = get_icon(hIcon);
    if (!icon || !piconinfo) return FALSE;
    // Each call makes new bitmaps that the caller must DeleteObject.
    HBITMAP mask = copy_bitmap(*icon->mask);
    HBITMAP color = copy_bitmap(*icon->color);
    if (!mask || !color) {
        DeleteObject(mask), DeleteObject(color);
        return FALSE;
    }
    *piconinfo = {icon->is_icon ? TRUE : FALSE,
                  icon->is_icon ? icon->color->view.width / 2 : icon->hot_x,
                  icon->is_icon ? icon->color->view.height / 2 : icon->hot_y, mask, color};
    return TRUE;
}

BOOL DestroyIcon(HICON hIcon) {
    // Icons live in their own table, so DeleteObject does not reach them.
    return icons().remove(handle_value(hIcon)) ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
    auto icon = get_icon(hIcon);
    // Fails unless at least one of DI_MASK and DI_IMAGE is set.
    if (!icon || !(diFlags & DI_NORMAL)) return FALSE;
    // Sizes are 64-bit so that xLeft + w and the scaling products below cannot overflow.
    int64_t w = cxWidth                      ? cxWidth
                : (diFlags & DI_DEFAULTSIZE) ? kDefaultIconSize
                                             : icon->color->view.width;
    int64_t h = cyWidth                      ? cyWidth
                : (diFlags & DI_DEFAULTSIZE) ? kDefaultIconSize
                                             : icon->color->view.height;
    if (w <= 0 || h <= 0) return FALSE;
    if (hbrFlickerFreeDraw) {
        // The rectangle's far edges are clamped to the LONG range.
        RECT r{xLeft, yTop, static_cast<LONG>(std::min<int64_t>(xLeft + w, INT32_MAX)),
               static_cast<LONG>(std::min<int64_t>(yTop + h, INT32_MAX))};
        FillRect(hdc, &r, hbrFlickerFreeDraw);
    }
    DcLock dc(hdc);
    if (!dc) return FALSE;
    Target t;
    if (!target_of(*dc, &t)) return FALSE;
    Box full = device_box(t, xLeft, yTop, w, h);
    Box d = intersect(full, box_of(t.clip));
    // An icon that lies wholly outside the clip still counts as drawn.
    if (d.empty()) return TRUE;
    auto n = static_cast<int32_t>(d.right - d.left);
    std::vector<uint32_t> row(static_cast<size_t>(n));
    const PixelView& iv = icon->color->view;
    for (int64_t y = d.top; y < d.bottom; ++y) {
        // The destination row is read first because both alpha blending and the XOR rule depend on
        // it.
        read_pixels(t.view, static_cast<int32_t>(d.left), static_cast<int32_t>(y), n, row.data());
        // Source pixels are chosen by nearest neighbour over the clipped part only. For example,
        // drawing a 32-wide icon 64 wide maps device x offset 10 to icon x 5.
        auto sy = static_cast<int32_t>((y - full.top) * iv.height / h);
        for (int32_t i = 0; i < n; ++i)
            row[i] =
                icon_pixel(*icon, static_cast<int32_t>((d.left + i - full.left) * iv.width / w), sy,
                           row[i], diFlags);
        write_pixels(t.view, static_cast<int32_t>(d.left), static_cast<int32_t>(y), n, row.data());
    }
    return TRUE;
}
