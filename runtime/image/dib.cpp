// DIB sections as the runtime makes them: on the "DISPLAY" DC, BI_RGB, 24 or 32 bits.
#include "runtime/image/image_internal.h"

// Builds a header with no colour table: a positive height gives bottom-up rows and a negative one
// gives top-down rows. The remaining fields stay zero, so biSizeImage is 0, which BI_RGB allows.
BITMAPINFO dib_info(int32_t width, int32_t height, int32_t bits_per_pixel) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits_per_pixel);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

namespace {

// The row count in height is what image_size_ok checks, while signed_height goes into the header
// and only picks the row order. Callers get either a bitmap with its pixel memory or null.
HBITMAP create(int32_t width, int32_t height, int32_t signed_height, int32_t bits_per_pixel,
               uint8_t** bits) {
    if (!image_size_ok(width, height)) return nullptr;
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return nullptr;
    BITMAPINFO info = dib_info(width, signed_height, bits_per_pixel);
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(display, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    // The display DC is needed only for the CreateDIBSection call and is deleted right away.
    DeleteDC(display);
    if (bitmap && !memory) {
        DeleteObject(bitmap);
        return nullptr;
    }
    // bits may be null when the caller only needs the handle.
    if (bits) *bits = static_cast<uint8_t*>(memory);
    return bitmap;
}

}  // namespace

HBITMAP dib_create(int32_t width, int32_t height, int32_t bits_per_pixel, uint8_t** bits) {
    return create(width, height, height, bits_per_pixel, bits);
}

HBITMAP dib_create_top_down(int32_t width, int32_t height, int32_t bits_per_pixel, uint8_t** bits) {
    return create(width, height, -height, bits_per_pixel, bits);
}

// True only for a bitmap object for which GetObjectA fills a whole DIBSECTION with a pixel
// pointer, which is the case for a DIB section and not for a device-dependent bitmap.
bool dib_query(HANDLE bitmap, DIBSECTION* out) {
    if (!bitmap || GetObjectType(bitmap) != OBJ_BITMAP) return false;
    return GetObjectA(bitmap, sizeof(DIBSECTION), out) == static_cast<int>(sizeof(DIBSECTION)) &&
           out->dsBm.bmBits != nullptr;
}

// Any handle that is not a bitmap is destroyed as an icon, matching the HBITMAP and HICON handles
// that the catch_ loaders return.
void delete_image_handle(HANDLE handle) {
    if (!handle) return;
    if (GetObjectType(handle) == OBJ_BITMAP)
        DeleteObject(handle);
    else
        DestroyIcon(static_cast<HICON>(handle));
}
