// Fonts as GDI objects, and text: TextOutA, extents, metrics and face names.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/common/cp1251.h"
#include "platform/common/native_path.h"
#include "platform/gdi32/font_engine.h"
#include "platform/gdi32/raster.h"

using namespace rt::gdi;

namespace {

// The instance of the DC's font and the glyphs of a text, fetched under the engine lock. The
// glyphs never change once made, so they are read afterwards without it.
struct Run {
    // Shared ownership keeps the realized instance alive for as long as the run uses it.
    std::shared_ptr<FontInstance> font;
    std::vector<const Glyph*> glyphs;
    // The sum of glyph advances in device pixels. It is 64-bit so long strings cannot overflow.
    int64_t width = 0;
};

// Realizes the font on first use and caches it in f.instance. Callers hold the engine mutex, and a
// null result makes layout fail.
std::shared_ptr<FontInstance> instance_of(Font& f) {
    if (!f.instance) f.instance = realize_font(f.log);
    return f.instance;
}

// Caller holds dc.mu.
bool layout(DeviceContext& dc, LPCSTR text, int count, Run* run) {
    std::lock_guard lock(engine_mutex());
    // A DC without a selected font uses the stock SYSTEM_FONT.
    Font* font = dc.font ? dc.font : static_cast<Font*>(stock_object(SYSTEM_FONT).get());
    run->font = instance_of(*font);
    if (!run->font) return false;
    run->glyphs.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The byte is cast to unsigned char so that codes 128..255 index glyphs rather than
        // becoming negative.
        const Glyph& g = run->font->glyph(static_cast<unsigned char>(text[i]));
        run->glyphs.push_back(&g);
        run->width += g.advance;
    }
    return true;
}

// Blends blue, green and red by coverage a in 0..255 and forces alpha to 0xFF. For example, a
// channel of 0 under colour 255 at a = 128 gives div255(32640) = 128.
uint32_t mix(uint32_t dst, uint32_t color, uint32_t a) {
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 24; c += 8) {
        uint32_t d = (dst >> c) & 0xFF, s = (color >> c) & 0xFF;
        out |= div255(s * a + d * (255 - a)) << c;
    }
    return out;
}

// Blends a glyph's coverage in `color` with its top-left at device (x, y), clipped.
void draw_glyph(const Target& t, const Glyph& g, int64_t x, int64_t y, uint32_t color) {
    Box b = intersect({x, y, x + g.width, y + g.height}, box_of(t.clip));
    if (b.empty()) return;
    auto n = static_cast<int32_t>(b.right - b.left);
    thread_local std::vector<uint32_t> row;
    row.resize(static_cast<size_t>(n));
    for (int64_t py = b.top; py < b.bottom; ++py) {
        // Points at the first visible coverage byte of glyph row py - y. Coverage rows are g.width
        // bytes apart.
        const uint8_t* cov = &g.coverage[static_cast<size_t>((py - y) * g.width + (b.left - x))];
        read_pixels(t.view, static_cast<int32_t>(b.left), static_cast<int32_t>(py), n, row.data());
        for (int32_t i = 0; i < n; ++i)
            if (cov[i]) row[i] = mix(row[i], color, cov[i]);
        write_pixels(t.view, static_cast<int32_t>(b.left), static_cast<int32_t>(py), n, row.data());
    }
}

// The top-left corner of the text box for the DC's alignment; moves the current position when
// TA_UPDATECP asks for it.
POINT text_origin(DeviceContext& dc, int x, int y, const Run& run) {
    UINT align = dc.text_align;
    int64_t left = x, top = y, width = run.width;
    if (align & TA_UPDATECP) left = dc.position.x, top = dc.position.y;
    // TA_CENTER contains the TA_RIGHT bit and TA_BASELINE contains the TA_BOTTOM bit. So each
    // composite value is tested as a whole mask first, or centred text would be taken as
    // right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= run.font->metrics.tmAscent;
    else if (align & TA_BOTTOM)
        top -= run.font->metrics.tmHeight;
    // The current position moves past the text: to its right edge for left alignment and to its
    // left edge for right alignment. For example, at x 100 with width 40 and TA_RIGHT it becomes
    // 60. Centred text leaves it unchanged.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) != TA_CENTER)
            dc.position.x = static_cast<LONG>(std::clamp<int64_t>(
                (align & TA_RIGHT) ? left : left + width, INT32_MIN, INT32_MAX));
    }
    return {static_cast<LONG>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
            static_cast<LONG>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX))};
}

void draw_run(const Target& t, const DeviceContext& dc, const Run& run, POINT at) {
    const TEXTMETRICA& tm = run.font->metrics;
    // Adds the target's origin to turn logical coordinates into device coordinates.
    int64_t left = int64_t{at.x} + t.origin.x, top = int64_t{at.y} + t.origin.y;
    // An opaque background covers the whole text box, run width by tmHeight, before any glyph is
    // blended over it.
    if (dc.bk_mode == OPAQUE)
        fill_box(t, {left, top, left + run.width, top + tm.tmHeight}, argb_of(dc.bk_color));
    uint32_t color = argb_of(dc.text_color);
    int64_t baseline = top + tm.tmAscent, pen = left;
    for (const Glyph* g : run.glyphs) {
        // A glyph's left is its bearing from the pen, and its top is its height above the
        // baseline.
        draw_glyph(t, *g, pen + g->left, baseline - g->top, color);
        pen += g->advance;
    }
    const FontInstance& f = *run.font;
    if (tm.tmUnderlined) {
        int64_t y = baseline + f.underline_offset;
        fill_box(t, {left, y, left + run.width, y + f.underline_thickness}, color);
    }
    if (tm.tmStruckOut) {
        int64_t y = baseline - f.strike_offset;
        fill_box(t, {left, y, left + run.width, y + f.strike_thickness}, color);
    }
}

template <class Fn>
BOOL with_run(HDC hdc, LPCSTR text, int count, Fn fn) {
    // A negative count fails, and a null text is accepted only with a count of zero. fn runs while
    // the DC lock is still held.
    if (count < 0 || (count > 0 && !text)) return FALSE;
    DcLock dc(hdc);
    if (!dc) return FALSE;
    Run run;
    if (!layout(*dc, text, count, &run)) return FALSE;
    return fn(*dc, run);
}

}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) return nullptr;
    auto f = std::make_shared<Font>();
    f->log = *lplf;
    // Ensures the face name is terminated even if the caller's was not.
    f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(add_object(f));
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                  LPCSTR pszFaceName) {
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = bItalic ? 1 : 0;
    lf.lfUnderline = bUnderline ? 1 : 0;
    lf.lfStrikeOut = bStrikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    // lf was zero-initialized and strncpy copies at most LF_FACESIZE - 1 bytes, so the last byte
    // stays a terminator.
    if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

int AddFontResourceA(LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName) return 0;
    return add_font_file(rt::native_path(lpFileName));
}

BOOL RemoveFontResourceA(LPCSTR lpFileName) {
    return lpFileName && remove_font_file(rt::native_path(lpFileName)) ? TRUE : FALSE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    return with_run(hdc, lpString, c, [&](DeviceContext& dc, const Run& run) {
        Target t;
        if (!target_of(dc, &t)) return FALSE;
        POINT at = text_origin(dc, x, y, run);
        draw_run(t, dc, run, at);
        return TRUE;
    });
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    if (!psizl) return FALSE;
    return with_run(hdc, lpString, c, [&](DeviceContext&, const Run& run) {
        // Widths beyond int range are clamped to INT32_MAX.
        psizl->cx = static_cast<LONG>(std::min<int64_t>(run.width, INT32_MAX));
        psizl->cy = run.font->metrics.tmHeight;
        return TRUE;
    });
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
    if (!lptm) return FALSE;
    // An empty text only realizes the font, which is all the metrics need.
    return with_run(hdc, "", 0, [&](DeviceContext&, const Run& run) {
        *lptm = run.font->metrics;
        return TRUE;
    });
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
    int result = 0;
    with_run(hdc, "", 0, [&](DeviceContext&, const Run& run) {
        std::string name = cp1251::from_utf8(run.font->family);
        // A null buffer asks for the size: the name's length plus its terminator.
        if (!lpName) return result = static_cast<int>(name.size()) + 1, TRUE;
        if (c <= 0) return FALSE;
        // Truncates to c - 1 bytes and returns the count without the terminator. A 10-byte name
        // with c 4 copies 3 bytes and returns 3.
        size_t n = std::min(name.size(), static_cast<size_t>(c - 1));
        std::memcpy(lpName, name.data(), n);
        lpName[n] = '\0';
        result = static_cast<int>(n);
        return TRUE;
    });
    // Stays 0 on any failure, including a stale DC.
    return result;
}
