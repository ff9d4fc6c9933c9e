// AlphaBlend from "msimg32.dll", and showing images that carry per-pixel alpha with it.
#include <vector>

#include "platform/kernel32/kernel32.h"
#include "runtime/image/draw.h"
#include "runtime/image/image.h"
#include "runtime/image/image_internal.h"

namespace {

// msimg32 stays loaded from draw_init_alpha_blend until draw_end_alpha_blend; a null alpha_blend
// means AlphaBlend is unavailable, and each alpha function here then does nothing or answers 0.
HMODULE msimg32 = nullptr;
AlphaBlendFn alpha_blend = nullptr;
int32_t themed_alpha = 0;

// A module entry as the procedure type it has (FARPROC is only its storage type).
template <typename Fn>
Fn entry(HMODULE module, const char* name) {
    // A module that failed to load gives a null entry instead of a lookup.
    FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

// The structure DllGetVersion fills; cbSize must be set before the call.
struct DllVersionInfo {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
using DllGetVersionFn = int32_t (*)(DllVersionInfo*);
using IsAppThemedFn = BOOL (*)();

// Common controls 6.0 or later and an active visual theme. (Every platform this runs on is
// NT 5.1 or later.)
int32_t decide_themed_alpha() {
    int32_t themed = 0;
    HMODULE comctl = LoadLibraryA("COMCTL32.DLL");
    HMODULE uxtheme = LoadLibraryA("uxtheme.dll");
    auto get_version = entry<DllGetVersionFn>(comctl, "DllGetVersion");
    auto is_themed = entry<IsAppThemedFn>(uxtheme, "IsAppThemed");
    DllVersionInfo v{sizeof(DllVersionInfo), 0, 0, 0, 0};
    // DllGetVersion returns 0 on success; IsAppThemed is asked only with major version 6 or later,
    // and the answer is kept while both libraries are released.
    if (get_version && get_version(&v) == 0 && v.dwMajorVersion >= 6 && is_themed)
        themed = is_themed() ? 1 : 0;
    if (uxtheme) FreeLibrary(uxtheme);
    if (comctl) FreeLibrary(comctl);
    return themed;
}

bool any_alpha(const std::vector<uint8_t>& pixels) {
    // Pixels are four bytes with alpha at offset 3; a bitmap whose alpha bytes are all zero counts
    // as having no alpha.
    for (size_t i = 3; i < pixels.size(); i += 4)
        if (pixels[i]) return true;
    return false;
}

// The bitmap's pixels as 32-bit rows (top-down when height < 0) through GetDIBits.
bool read_pixels_32(HBITMAP bitmap, HDC dc, int32_t width, int32_t height,
                    std::vector<uint8_t>* out) {
    BITMAPINFO info = dib_info(width, height, 32);
    // A negative height asks GetDIBits for top-down rows; the row count is its absolute value.
    int32_t rows = height < 0 ? -height : height;
    // 32-bit rows need no padding, so width × rows × 4 bytes fits exactly.
    out->assign(static_cast<size_t>(width) * rows * 4, 0);
    // A temporary memory DC is used when the caller gives none, and deleted afterwards.
    HDC use = dc ? dc : CreateCompatibleDC(nullptr);
    int got =
        GetDIBits(use, bitmap, 0, static_cast<UINT>(rows), out->data(), &info, DIB_RGB_COLORS);
    if (!dc) DeleteDC(use);
    return got > 0;
}

}  // namespace

AlphaBlendFn alpha_blend_entry() {
    return alpha_blend;
}

void draw_init_alpha_blend() {
    msimg32 = LoadLibraryA("msimg32.dll");
    alpha_blend = entry<AlphaBlendFn>(msimg32, "AlphaBlend");
    themed_alpha = decide_themed_alpha();
}

void draw_end_alpha_blend() {
    if (msimg32) FreeLibrary(msimg32);
    msimg32 = nullptr;
    alpha_blend = nullptr;
}

int32_t draw_alpha_blend_available() {
    return alpha_blend != nullptr;
}

int32_t draw_themed_alpha() {
    return themed_alpha;
}

int32_t img_dib_has_alpha(const DIBSECTION& ds) {
    return alpha_blend && ds.dsBm.bmBitsPixel == 32;
}

int32_t img_has_alpha(HBITMAP bitmap) {
    if (!alpha_blend) return 0;
    // One query tells a DIB section (a DIBSECTION's size) from other bitmaps (a BITMAP's).
    DIBSECTION ds{};
    int size = GetObjectA(bitmap, sizeof ds, &ds);
    // A DIB section with bits is judged by its bit depth alone, without scanning pixels.
    if (size == static_cast<int>(sizeof ds) && ds.dsBm.bmBits) return img_dib_has_alpha(ds);
    bool bitmap_size =
        size == static_cast<int>(sizeof ds) || size == static_cast<int>(sizeof(BITMAP));
    // Any other object must answer with a bitmap's size and be a bitmap; a device-dependent 32-bit
    // bitmap is then read and scanned for nonzero alpha.
    if (!bitmap_size || GetObjectType(bitmap) != OBJ_BITMAP) return 0;
    // GetObjectA fills the BITMAP at the start of the DIBSECTION, so dsBm holds the bitmap either
    // way.
    const BITMAP& bm = ds.dsBm;
    if (bm.bmBitsPixel != 32) return 0;
    std::vector<uint8_t> pixels;
    return read_pixels_32(bitmap, nullptr, bm.bmWidth, -bm.bmHeight, &pixels) && any_alpha(pixels);
}

HBITMAP img_premultiplied_copy(HBITMAP bitmap, HDC dc) {
    BITMAP bm{};
    if (!alpha_blend || GetObjectType(bitmap) != OBJ_BITMAP || !GetObjectA(bitmap, sizeof bm, &bm))
        return nullptr;
    uint8_t* bits = nullptr;
    // The copy is a new 32-bit DIB owned by the caller and released with img_free_alpha_copy.
    HBITMAP copy = dib_create(bm.bmWidth, bm.bmHeight, 32, &bits);
    if (!copy) return nullptr;
    BITMAPINFO info = dib_info(bm.bmWidth, bm.bmHeight, 32);
    HDC use = dc ? dc : CreateCompatibleDC(nullptr);
    int got =
        GetDIBits(use, bitmap, 0, static_cast<UINT>(bm.bmHeight), bits, &info, DIB_RGB_COLORS);
    if (!dc) DeleteDC(use);
    if (got <= 0) {
        DeleteObject(copy);
        return nullptr;
    }
    size_t count = static_cast<size_t>(bm.bmWidth) * bm.bmHeight;
    // Colour channels are scaled by alpha, as AlphaBlend with AC_SRC_ALPHA expects: 200 at alpha
    // 128 becomes (200 × 128) >> 8 = 100; opaque pixels are skipped so they keep their values.
    for (uint8_t* p = bits; p < bits + count * 4; p += 4) {
        if (p[3] == 255) continue;
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * p[3]) >> 8);
    }
    return copy;
}

void img_draw_alpha(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HBITMAP bitmap,
                    HDC memory_dc, int32_t alpha) {
    BITMAP bm{};
    if (!alpha_blend || !GetObjectA(bitmap, sizeof bm, &bm)) return;
    // A width or height of 0 takes the bitmap's own size; source and target sizes are equal, so
    // nothing is stretched.
    if (width == 0) width = bm.bmWidth;
    if (height == 0) height = bm.bmHeight;
    HDC dc = memory_dc ? memory_dc : CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // alpha is a constant 0 to 255 applied together with the per-pixel alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
    // When the bitmap cannot be selected, nothing is drawn.
    if (old) alpha_blend(target, x, y, width, height, dc, 0, 0, width, height, blend);
    if (old) SelectObject(dc, old);
    if (!memory_dc) DeleteDC(dc);
}

void img_free_alpha_copy(HBITMAP bitmap) {
    // Only deletes while AlphaBlend is available, the only case where img_premultiplied_copy makes
    // copies.
    if (alpha_blend) DeleteObject(bitmap);
}
