// The image table: numbered images, loading from memory and blank images.
#include <cstring>

#include "runtime/image/image.h"
#include "runtime/image/image_internal.h"

namespace {

constexpr int32_t kImageGrowStep = 16;
// Pins the record at 16 bytes: an 8-byte handle, two 16-bit sizes and the depth byte, padded.
static_assert(sizeof(ImageRecord) == 16);

ObjectTable* image_table = nullptr;

// Both the table's release callback and img_free use this; the bitmap or icon is deleted before
// its slot is emptied, and an unknown number does nothing.
void release_image(ObjNumber number) {
    ImageRecord* rec = image_record(number);
    if (!rec) return;
    delete_image_handle(rec->handle);
    obj_release(image_table, number);
}

// Reads size and depth back from the made bitmap (an icon: from its colour bitmap).
bool read_back(HANDLE handle, ImageRecord* rec) {
    BITMAP bm{};
    // Anything that is not a plain bitmap is taken as an icon.
    if (GetObjectType(handle) == OBJ_BITMAP) {
        if (!GetObjectA(handle, sizeof bm, &bm)) return false;
    } else {
        ICONINFO ii{};
        // GetIconInfo hands back new copies of the colour and mask bitmaps, so both are deleted
        // once the size has been read, even when reading it failed.
        if (!GetIconInfo(static_cast<HICON>(handle), &ii)) return false;
        HBITMAP shown = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
        bool ok = GetObjectA(shown, sizeof bm, &bm) != 0;
        // For example, a 32 x 64 mask is recorded as 32 x 32.
        if (!ii.hbmColor) bm.bmHeight /= 2;  // a monochrome icon's mask holds both halves
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        if (!ok) return false;
    }
    // This check makes the int16 casts below lossless: 4096 x 4096 (16,777,216 pixels) passes,
    // while 4097 x 4096 or a 40000-pixel side is refused.
    if (!image_size_ok(bm.bmWidth, bm.bmHeight)) return false;
    rec->width = static_cast<int16_t>(bm.bmWidth);
    rec->height = static_cast<int16_t>(bm.bmHeight);
    rec->depth = static_cast<uint8_t>(bm.bmBitsPixel);
    return true;
}

// Claims the record (an image already under the number is freed first), stores the handle
// made by make() and answers as the creating operations do; a failure leaves no image.
template <typename Make>
intptr_t store_image(ObjNumber number, Make make) {
    if (!image_table || number < -1) return 0;
    auto* rec = static_cast<ImageRecord*>(obj_claim(image_table, number));
    if (!rec) return 0;
    HANDLE handle = make();
    // On any failure both the new handle and the claimed slot are released, so the caller gets 0
    // and no image.
    if (!handle || !read_back(handle, rec)) {
        delete_image_handle(handle);
        obj_release(image_table, obj_number_of(image_table, number, rec));
        return 0;
    }
    rec->handle = handle;
    // For -1 the answer is the record's address, as the object's id; for a real number it is the
    // handle itself.
    return number == -1 ? reinterpret_cast<intptr_t>(rec) : reinterpret_cast<intptr_t>(handle);
}

HBITMAP make_blank(int32_t width, int32_t height, int32_t bits) {
    // Other depths are refused before any GDI object is made.
    if (bits != 24 && bits != 32) return nullptr;
    HBITMAP bitmap = dib_create(width, height, bits, nullptr);
    if (!bitmap) return nullptr;
    // FillRect needs the DIB selected into a memory DC; the old bitmap is selected back before
    // DeleteDC, so the new one is not left selected.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    // GDI fills opaque: 24-bit black, or 0xFF000000 at 32 bits.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

}  // namespace

ImageRecord* image_record(ObjNumber number) {
    if (!image_table) return nullptr;
    return static_cast<ImageRecord*>(obj_lookup_strict(image_table, number));
}

void img_init() {
    image_table = obj_table_new(sizeof(ImageRecord), kImageGrowStep, release_image);
}

void img_end() {
    if (image_table) obj_release_all(image_table);
    image_table = nullptr;
}

intptr_t img_catch(ObjNumber number, const void* data, intptr_t size) {
    // Bad input is refused before a slot is claimed, so an image already under the number survives
    // the call.
    if (!data || size <= 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    return store_image(number, [&]() -> HANDLE {
        // Data starting with 'BM' goes only to catch_bmp; any other data tries the icon reader,
        // then the registered decoders, and the first success wins.
        if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return catch_bmp(bytes, size);
        if (HANDLE icon = catch_icon(bytes, size)) return icon;
        return catch_registered(bytes, size);
    });
}

intptr_t img_create(ObjNumber number, int32_t width, int32_t height) {
    return img_create_depth(number, width, height, 24);
}

intptr_t img_create_depth(ObjNumber number, int32_t width, int32_t height, int32_t bits) {
    return store_image(number, [&]() -> HANDLE { return make_blank(width, height, bits); });
}

void img_free(ObjNumber number) {
    // -1 names no image, so it is not passed on.
    if (number != -1) release_image(number);
}

HANDLE img_handle(ObjNumber number) {
    ImageRecord* rec = image_record(number);
    return rec ? rec->handle : nullptr;
}

int32_t img_width(ObjNumber number) {
    ImageRecord* rec = image_record(number);
    return rec ? rec->width : 0;
}

int32_t img_height(ObjNumber number) {
    ImageRecord* rec = image_record(number);
    return rec ? rec->height : 0;
}

int32_t img_depth(ObjNumber number) {
    ImageRecord* rec = image_record(number);
    return rec ? rec->depth : 0;
}
