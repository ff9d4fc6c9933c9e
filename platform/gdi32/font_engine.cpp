// FreeType instances: sizing a face the way GDI maps heights, Windows-style text metrics, and
// glyphs rendered once per instance.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/common/cp1251.h"
#include "platform/gdi32/font_internal.h"

namespace rt::gdi {

namespace {

// size_face treats a zero lfHeight as a cell of this many pixels. With ascent + descent of 2560
// units and 2048 units per em, that gives an em of 12.8 pixels.
constexpr double kDefaultCellHeight = 16;

// The LOGFONT-to-instance cache. It is allocated once and never deleted, so it is not destroyed at
// exit. It is used only under engine_mutex().
std::map<std::string, std::shared_ptr<FontInstance>>& instances() {
    static auto* m = new std::map<std::string, std::shared_ptr<FontInstance>>;
    return *m;
}

// The vertical extent GDI calls the cell: the Windows ascent and descent of the OS/2 table,
// else the face's own ascender and descender, in font units.
void cell_units(FT_Face face, double* ascent, double* descent) {
    // The OS/2 table can be absent, in which case the pointer is null. FreeType's descender is
    // negative, so it is negated to give a positive depth.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    *ascent = os2 ? os2->usWinAscent : face->ascender;
    *descent = os2 ? os2->usWinDescent : -face->descender;
    // Falls back to the face's ascender and descender when the Windows values sum to zero or less.
    if (*ascent + *descent <= 0) *ascent = face->ascender, *descent = -face->descender;
    // Last resort is an 80/20 split of the em: 2048 units gives 1638.4 and 409.6. This keeps the
    // divisor ascent + descent positive whenever units_per_EM is nonzero.
    if (*ascent + *descent <= 0)
        *ascent = face->units_per_EM * 0.8, *descent = face->units_per_EM * 0.2;
}

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
LONG round_l(double v) {
    return static_cast<LONG>(std::lround(v));
}

// The key is the resolved file and face index plus every LOGFONT field that changes sizing,
// metrics or rendering. Newlines separate the variable-length parts. The three flags are single
// digits, and the quality comes last, so the concatenation stays unambiguous.
std::string instance_key(const FaceMatch& m, const LOGFONTA& lf) {
    return m.file + '\n' + std::to_string(m.index) + '\n' + std::to_string(lf.lfHeight) + '\n' +
           std::to_string(lf.lfWidth) + '\n' + std::to_string(lf.lfWeight) + '\n' +
           std::to_string(lf.lfItalic != 0) + std::to_string(lf.lfUnderline != 0) +
           std::to_string(lf.lfStrikeOut != 0) + std::to_string(lf.lfQuality);
}

}  // namespace

// Allocated once and never deleted, like the instance cache.
std::mutex& engine_mutex() {
    static auto* m = new std::mutex;
    return *m;
}

// FreeType is initialised on the first call. If that fails, the result stays null for the whole
// process and is never retried.
FT_Library ft_library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// The map only drops its references. Instances still held by font objects live on until those
// objects release them.
void forget_instances() {
    instances().clear();
}

// The face is resolved before the cache lookup, so the key names the file actually chosen. A
// failed FT_New_Face caches nothing, so a later call tries again.
std::shared_ptr<FontInstance> realize_font(const LOGFONTA& lf) {
    FaceMatch m;
    if (!ft_library() || !resolve_face(lf, &m)) return nullptr;
    std::string key = instance_key(m, lf);
    auto& cache = instances();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(ft_library(), m.file.c_str(), m.index, &face) != 0) return nullptr;
    // render passes Unicode code points. The return value is ignored, so a face without a Unicode
    // charmap keeps whatever charmap FreeType selected.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The instance takes ownership of the face; its destructor calls FT_Done_Face.
    auto inst = std::make_shared<FontInstance>(face, m, lf);
    cache[key] = inst;
    return inst;
}

FontInstance::FontInstance(FT_FaceRec_* face, const FaceMatch& match, const LOGFONTA& lf)
    : family(match.family), face_(face) {
    // Synthetic bold and slant are applied only when the request asks for them and the matched
    // face lacks them.
    embolden_ = lf.lfWeight >= FW_SEMIBOLD && !match.bold;
    oblique_ = lf.lfItalic && !match.italic;
    mono_ = lf.lfQuality == NONANTIALIASED_QUALITY;
    // size_face must run first. measure reads em_ and em_x_, and it may render 'x' at the size set
    // here.
    size_face(lf);
    measure(lf);
}

FontInstance::~FontInstance() {
    FT_Done_Face(face_);
}

// Negative heights ask for the em (character height), positive ones for the cell.
void FontInstance::size_face(const LOGFONTA& lf) {
    double ascent, descent;
    cell_units(face_, &ascent, &descent);
    double upem = face_->units_per_EM ? face_->units_per_EM : 2048;
    double cell = lf.lfHeight > 0 ? lf.lfHeight : kDefaultCellHeight;
    // Example with ascent + descent of 2560 units and 2048 units per em: lfHeight 20 gives an em
    // of 16, while lfHeight -12 gives an em of exactly 12.
    em_ = lf.lfHeight < 0 ? -static_cast<double>(lf.lfHeight) : cell * upem / (ascent + descent);
    em_ = std::clamp(em_, 1.0, 2048.0);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    em_x_ = em_;
    // The horizontal em is scaled so the average character width equals lfWidth. With lfWidth 8,
    // 2048 units per em and xAvgCharWidth 1024, em_x_ is 16.
    if (lf.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0)
        em_x_ = std::clamp(lf.lfWidth * upem / os2->xAvgCharWidth, 1.0, 2048.0);
    if (FT_IS_SCALABLE(face_)) {
        // Sizes are in 26.6 fixed point at 72 dpi, so points equal pixels. A face without outlines
        // takes its first fixed size whatever was asked.
        FT_Set_Char_Size(face_, std::lround(em_x_ * 64), std::lround(em_ * 64), 72, 72);
    } else if (face_->num_fixed_sizes > 0) {
        FT_Select_Size(face_, 0);
    }
}

void FontInstance::measure(const LOGFONTA& lf) {
    double ascent, descent;
    cell_units(face_, &ascent, &descent);
    double upem = face_->units_per_EM ? face_->units_per_EM : 2048;
    double scale = em_ / upem, scale_x = em_x_ / upem;
    TEXTMETRICA& tm = metrics;
    // A positive height is kept exactly and the ascent gets its share. With 20 pixels, ascent 2000
    // and descent 500, the ascent is 16 and the descent 4.
    if (lf.lfHeight > 0) {
        tm.tmHeight = lf.lfHeight;
        tm.tmAscent = round_l(lf.lfHeight * ascent / (ascent + descent));
    } else {
        // For negative or zero heights, ascent and descent are rounded separately, and the height
        // is their sum.
        tm.tmAscent = round_l(ascent * scale);
        tm.tmHeight = tm.tmAscent + round_l(descent * scale);
    }
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    // Internal leading is the cell minus the em. A height of 20 with an em of 16 gives 4.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - round_l(em_));
    // face->height is the line spacing; whatever exceeds the cell becomes external leading.
    double gap = face_->height - (ascent + descent);
    tm.tmExternalLeading = std::max<LONG>(0, round_l(gap * scale));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    tm.tmAveCharWidth =
        os2 && os2->xAvgCharWidth > 0 ? round_l(os2->xAvgCharWidth * scale_x) : glyph('x').advance;
    tm.tmMaxCharWidth = round_l((face_->bbox.xMax - face_->bbox.xMin) * scale_x);
    tm.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20, tm.tmLastChar = 0xFF, tm.tmDefaultChar = '?', tm.tmBreakChar = ' ';
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // TMPF_FIXED_PITCH set means variable pitch, as GDI has it.
    tm.tmPitchAndFamily = static_cast<BYTE>((FT_IS_FIXED_WIDTH(face_) ? 0 : TMPF_FIXED_PITCH) |
                                            TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS);
    tm.tmCharSet = RUSSIAN_CHARSET;
    underline_thickness = std::max<int32_t>(1, round_l(face_->underline_thickness * scale));
    // FreeType's underline position is negative below the baseline, so it is negated to give an
    // offset downward.
    underline_offset = std::max<int32_t>(1, round_l(-face_->underline_position * scale));
    // The offset is capped so the line stays inside the descent. With descent 4 and thickness 2,
    // the offset is at most 3.
    underline_offset = std::min<int32_t>(underline_offset,
                                         std::max<LONG>(1, tm.tmDescent - underline_thickness + 1));
    strike_thickness = os2 && os2->yStrikeoutSize > 0
                           ? std::max<int32_t>(1, round_l(os2->yStrikeoutSize * scale))
                           : underline_thickness;
    // Without OS/2 strike-out data, the line sits a third of the ascent above the baseline.
    strike_offset = os2 && os2->yStrikeoutPosition > 0 ? round_l(os2->yStrikeoutPosition * scale)
                                                       : tm.tmAscent / 3;
}

const Glyph& FontInstance::glyph(unsigned char byte) {
    auto& slot = glyphs_[byte];
    // The slot is filled before rendering. A glyph that fails to load or render stays cached as an
    // empty Glyph and is not retried. The returned reference stays valid for the instance's
    // lifetime.
    if (!slot) {
        slot = std::make_unique<Glyph>();
        render(slot.get(), byte);
    }
    return *slot;
}

void FontInstance::render(Glyph* g, unsigned char byte) {
    char32_t cp = cp1251::to_unicode(byte);
    FT_Int32 load = FT_LOAD_DEFAULT | (mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // On a load failure the glyph keeps zero advance and size.
    if (FT_Load_Char(face_, cp, load) != 0) return;
    FT_GlyphSlot slot = face_->glyph;
    // The slant is applied before the emboldening, and both run on the glyph slot before
    // rendering.
    if (oblique_) FT_GlyphSlot_Oblique(slot);
    if (embolden_) FT_GlyphSlot_Embolden(slot);
    // The 26.6 advance is rounded to the nearest pixel: 608 (9.5 pixels) plus 32 is 640, which
    // shifts to 10.
    g->advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    // If rendering fails, the advance is kept but the glyph has no bitmap.
    if (FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->width = static_cast<int32_t>(bm.width);
    g->height = static_cast<int32_t>(bm.rows);
    // Coverage starts at zero, so pixel modes other than mono and grey leave blank coverage.
    g->coverage.assign(static_cast<size_t>(g->width) * g->height, 0);
    for (int32_t y = 0; y < g->height; ++y) {
        // The pitch is signed and may be negative, hence the signed row offset.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        uint8_t* dst = &g->coverage[static_cast<size_t>(y) * g->width];
        for (int32_t x = 0; x < g->width; ++x) {
            // Mono bitmaps pack 8 pixels per byte, most significant bit first. Grey levels are
            // stretched from 0..num_grays-1 to 0..255, and std::max guards against num_grays of 1
            // or less.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                dst[x] = static_cast<uint8_t>(src[x] * 255 / std::max(1, bm.num_grays - 1));
        }
    }
}

}  // namespace rt::gdi
