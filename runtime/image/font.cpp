// The font table: numbered GDI fonts made from a face name, a size in points and style bits.
#include "runtime/image/font.h"
#include "platform/kernel32/kernel32.h"

namespace {

constexpr int32_t kFontGrowStep = 16;

struct FontRecord {
    HFONT handle;  // 0 = empty
};

// Null before font_init and after font_end; every entry point checks it, directly or through
// find_font, and then answers null or 0.
ObjectTable* font_table = nullptr;

FontRecord* find_font(ObjNumber number) {
    if (!font_table) return nullptr;
    return static_cast<FontRecord*>(obj_lookup_strict(font_table, number));
}

// Both the table's release callback and font_free use this: the GDI font is deleted while rec
// still points at it, then the slot is emptied. An empty or unknown number does nothing.
void release_font(ObjNumber number) {
    FontRecord* rec = find_font(number);
    if (!rec) return;
    DeleteObject(rec->handle);
    obj_release(font_table, number);
}

// The font at `size` points on the screen's resolution: a negative height asks for the
// character height.
HFONT create_font(const char* face, int32_t size, int32_t style) {
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!dc) return nullptr;
    // MulDiv scales points to pixels with rounding: 12 points at 96 dots per inch give MulDiv(12,
    // 96, 72) = 16, so the height is -16.
    int height = -MulDiv(size, GetDeviceCaps(dc, LOGPIXELSY), 72);
    HFONT font = CreateFontA(height, 0, 0, 0, (style & kFontBold) ? FW_BOLD : FW_NORMAL,
                             (style & kFontItalic) ? 1 : 0, (style & kFontUnderline) ? 1 : 0,
                             (style & kFontStrikeOut) ? 1 : 0, DEFAULT_CHARSET, 0, 0,
                             (style & kFontHighQuality) ? PROOF_QUALITY : DEFAULT_QUALITY, 0, face);
    // The display DC only supplied the resolution, so it is deleted before the font is returned.
    DeleteDC(dc);
    return font;
}

}  // namespace

void font_init() {
    font_table = obj_table_new(sizeof(FontRecord), kFontGrowStep, release_font);
}

void font_end() {
    if (font_table) obj_release_all(font_table);
    font_table = nullptr;
}

intptr_t font_load(ObjNumber number, const char* face, int32_t size, int32_t style) {
    // -1 is accepted, and its result is then the record's address; any number below -1 is refused.
    if (!font_table || number < -1) return 0;
    auto* rec = static_cast<FontRecord*>(obj_claim(font_table, number));
    if (!rec) return 0;
    HFONT font = create_font(face ? face : "", size, style);
    if (!font) {
        // A font that cannot be made leaves no entry: the slot just claimed is released again.
        obj_release(font_table, obj_number_of(font_table, number, rec));
        return 0;
    }
    rec->handle = font;
    return number == -1 ? reinterpret_cast<intptr_t>(rec) : reinterpret_cast<intptr_t>(font);
}

// Style 0 means normal weight, no italic, underline or strike-out, and default quality.
intptr_t font_load_plain(ObjNumber number, const char* face, int32_t size) {
    return font_load(number, face, size, 0);
}

HFONT font_handle(ObjNumber number) {
    FontRecord* rec = find_font(number);
    return rec ? rec->handle : nullptr;
}

void font_free(ObjNumber number) {
    release_font(number);
}
