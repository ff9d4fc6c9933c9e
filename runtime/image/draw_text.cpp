// Text: GDI renders it white on black, and the rasteriser composites the coverage into the
// output by the drawing mode.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "runtime/image/compose.h"
#include "runtime/image/draw_state.h"
#include "runtime/image/image_internal.h"
#include "runtime/image/text_cache.h"

namespace {

constexpr int32_t kMinTextBufferHeight = 50;
constexpr int32_t kTextBufferMargin = 20;

int32_t length_of(const char* text) {
    return text ? static_cast<int32_t>(std::strlen(text)) : 0;
}

SIZE extent(HDC dc, const char* text, int32_t length) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, length, &size);
    return size;
}

// The rightmost lit column of a rendered "H" beyond the letter's width, plus 2.
int32_t italic_overhang(HFONT font, const LOGFONTA& lf) {
    if (!lf.lfItalic) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old_font = SelectObject(dc, font);
    SIZE h = extent(dc, "H", 1);
    uint8_t* bits = nullptr;
    int32_t w2 = std::max(2 * h.cx, 1), h2 = std::max(2 * h.cy, 1);
    HBITMAP buffer = dib_create_top_down(w2, h2, 24, &bits);
    int32_t rightmost = -1;
    if (buffer) {
        HGDIOBJ old_bitmap = SelectObject(dc, buffer);
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, 0);
        SetTextColor(dc, 0xFFFFFF);
        TextOutA(dc, 0, 0, "H", 1);
        int32_t stride = dib_stride(w2, 24);
        for (int32_t y = 0; y < h2; ++y)
            for (int32_t x = w2 - 1; x > rightmost; --x) {
                const uint8_t* p = bits + y * stride + x * 3;
                if (p[0] | p[1] | p[2]) rightmost = x;
            }
        SelectObject(dc, old_bitmap);
        DeleteObject(buffer);
    }
    SelectObject(dc, old_font);
    DeleteDC(dc);
    return rightmost < 0 ? 0 : std::max(0, rightmost - h.cx + 2);
}

// A taller buffer when the font needs it; it is as wide as the output.
void ensure_text_buffer(DrawState* s, int32_t needed) {
    if (s->text_height >= needed) return;
    uint8_t* bits = nullptr;
    HBITMAP buffer = dib_create_top_down(s->canvas.width, needed, 24, &bits);
    if (!buffer) return;
    HGDIOBJ old = SelectObject(s->text_dc, buffer);
    if (!s->text_dc_first_bitmap) s->text_dc_first_bitmap = old;
    if (s->text_buffer) DeleteObject(s->text_buffer);
    s->text_buffer = buffer;
    s->text_bits = bits;
    s->text_height = needed;
}

PixelView text_view(const DrawState* s) {
    return PixelView{
        s->text_bits, s->canvas.width, s->text_height, dib_stride(s->canvas.width, 24), 3, true};
}

// Renders text at (x, 0) of the buffer; the width with overhang and the height kept.
SIZE render(DrawState* s, int32_t x, const char* text, int32_t length) {
    SIZE size = extent(s->text_dc, text, length);
    if (s->overhang) {
        std::memset(s->text_bits, 0,
                    static_cast<size_t>(dib_stride(s->canvas.width, 24)) * s->text_height);
        size.cx += s->overhang;
    }
    size.cy = std::min<int32_t>(size.cy, s->text_height);
    TextOutA(s->text_dc, x, 0, text, length);
    return size;
}

void prepare_colours(DrawState* s) {
    canvas_apply_back(&s->canvas, s->canvas.back_requested);
}

// Text DCs with their buffers, kept on the thread between drawings by the buffer's width: the
// ticker and the time read-out draw text on every tick. Only the rendered rectangle of a
// buffer is ever read, so what an earlier drawing left in it does not show.
struct ParkedText {
    HDC dc = nullptr;
    HBITMAP buffer = nullptr;
    HGDIOBJ first_bitmap = nullptr;
    uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;
};

class TextParking {
  public:
    ~TextParking() {
        for (ParkedText& p : slots_) drop(&p);
    }
    // A parked DC for a buffer of this width, taken out of the parking; false when none.
    bool take(int32_t width, ParkedText* out) {
        for (ParkedText& p : slots_) {
            if (!p.dc || p.width != width) continue;
            bool alive = GetObjectType(p.dc) == OBJ_MEMDC && GetObjectType(p.buffer) == OBJ_BITMAP;
            if (!alive) {
                drop(&p);
                continue;
            }
            *out = std::exchange(p, ParkedText{});
            return true;
        }
        return false;
    }
    // Parks a DC (its buffer selected); the oldest one makes room.
    void park(const ParkedText& text) {
        ParkedText* slot = &slots_[next_++ % kSlots];
        for (ParkedText& p : slots_)
            if (!p.dc) slot = &p;
        drop(slot);
        *slot = text;
    }

  private:
    static constexpr size_t kSlots = 4;
    static void drop(ParkedText* p) {
        if (p->dc) {
            if (p->first_bitmap) SelectObject(p->dc, p->first_bitmap);
            DeleteDC(p->dc);
        }
        if (p->buffer) DeleteObject(p->buffer);
        *p = ParkedText{};
    }
    ParkedText slots_[kSlots];
    size_t next_ = 0;
};

thread_local TextParking text_parking;

// The text DC with the default font, made on the first text operation of a drawing: most
// drawings (the level bars, boxes) never need it.
// A font chosen before that is selected straight away (the default one when it is no font).
bool text_ready(DrawState* s, HFONT first = nullptr) {
    if (s->text_dc) return true;
    if (ParkedText parked; text_parking.take(s->canvas.width, &parked)) {
        s->text_dc = parked.dc;
        s->text_buffer = parked.buffer;
        s->text_dc_first_bitmap = parked.first_bitmap;
        s->text_bits = parked.bits;
        s->text_height = parked.height;
    } else if ((s->text_dc = CreateCompatibleDC(s->image_dc))) {
        // How every text is rendered; the DC is never handed out, so this stays as set.
        SetBkMode(s->text_dc, OPAQUE);
        SetTextAlign(s->text_dc, 0);
        SetBkColor(s->text_dc, 0);
        SetTextColor(s->text_dc, 0xFFFFFF);
    }
    if (!s->text_dc) return false;
    if (first) state_select_font(s, first);
    if (!s->font) state_select_font(s, nullptr);
    return true;
}

FontId font_id(const DrawState* s) {
    return FontId{s->font, s->font_log};
}

// The extent of a text in the selected font.
SIZE measure(DrawState* s, const char* str, int32_t length) {
    TextEntry* e = text_entry(s->text_dc, font_id(s), str, length);
    return e ? e->extent : SIZE{0, 0};
}

// The text's colours for fixed-colour text in the current front and back colours.
PixelView colours_of(const Canvas* c, TextEntry* e) {
    uint32_t front = c->front.value & 0xFFFFFF, back = c->back.value & 0xFFFFFF;
    if (!e->coloured || e->front != front || e->back != back) {
        e->colours.resize(static_cast<size_t>(e->width) * e->height * 3);
        text_colours(c, e->coverage_view(), e->colours.data());
        e->coloured = true, e->front = front, e->back = back;
    }
    return PixelView{e->colours.data(), e->width, e->height, e->width * 3, 3, true};
}

// Rendered at (min(x, 0), 0) of the drawing's buffer and composited from there: for texts
// too large to keep.
int32_t text_in_buffer(DrawState* s, int32_t x, int32_t y, const char* str, int32_t length) {
    int32_t left = std::min(x, 0);
    SIZE size = render(s, left, str, length);
    canvas_compose_text(&s->canvas, text_view(s),
                        CopyRect{0, 0, std::max(x, 0), y, size.cx + left, size.cy});
    return x + size.cx;
}

// The rendering of the text is kept (text_cache.h); a text left of the output is the kept
// rendering read from further right.
int32_t text(DrawState* s, int32_t x, int32_t y, const char* str) {
    int32_t length = length_of(str);
    if (length == 0 || !text_ready(s) || !s->text_bits) return x;
    prepare_colours(s);
    TextEntry* e = text_entry(s->text_dc, font_id(s), str, length);
    if (!e || (!e->rendered && !text_render(s->text_dc, e, s->overhang)))
        return text_in_buffer(s, x, y, str, length);
    int32_t left = std::min(x, 0);
    int32_t width = e->width, height = std::min<int32_t>(e->height, s->text_height);
    CopyRect r{-left, 0, std::max(x, 0), y, width + left, height};
    if (text_colours_fixed(&s->canvas))
        canvas_copy_colours(&s->canvas, colours_of(&s->canvas, e), r);
    else
        canvas_compose_coverage(&s->canvas, e->coverage_view(), r);
    return x + width;
}

// Every output pixel of the turned text's bounding box is mapped back into the buffer.
int32_t text_rotated(DrawState* s, int32_t x, int32_t y, const char* str, double degrees) {
    int32_t length = length_of(str);
    if (length == 0 || !text_ready(s) || !s->text_bits) return x;
    prepare_colours(s);
    SIZE size = render(s, 0, str, length);
    size.cx = std::min<int32_t>(size.cx, s->canvas.width);
    double t = degrees * std::numbers::pi / 180.0, co = std::cos(t), si = std::sin(t);
    double xs[] = {0, co * size.cx, si * size.cy, co * size.cx + si * size.cy};
    double ys[] = {0, -si * size.cx, co * size.cy, -si * size.cx + co * size.cy};
    auto lo = [](const double* v) {
        return static_cast<int64_t>(std::floor(*std::min_element(v, v + 4)));
    };
    auto hi = [](const double* v) {
        return static_cast<int64_t>(std::ceil(*std::max_element(v, v + 4)));
    };
    int64_t top = std::max<int64_t>(y + lo(ys), 0),
            bottom = std::min<int64_t>(y + hi(ys), s->canvas.height - 1);
    int64_t left = std::max<int64_t>(x + lo(xs), 0),
            right = std::min<int64_t>(x + hi(xs), s->canvas.width - 1);
    PixelView view = text_view(s);
    for (int64_t dy = top; dy <= bottom; ++dy)
        for (int64_t dx = left; dx <= right; ++dx) {
            double u = (dx - x) * co - (dy - y) * si, v = (dx - x) * si + (dy - y) * co;
            auto su = static_cast<int32_t>(std::floor(u)), sv = static_cast<int32_t>(std::floor(v));
            if (su < 0 || sv < 0 || su >= size.cx || sv >= size.cy) continue;
            canvas_compose_text(
                &s->canvas, view,
                CopyRect{su, sv, static_cast<int32_t>(dx), static_cast<int32_t>(dy), 1, 1});
        }
    return x + size.cx;
}

int32_t text_width(DrawState* s, const char* str) {
    int32_t length = length_of(str);
    return length && text_ready(s) ? measure(s, str, length).cx + s->overhang : 0;
}

int32_t text_height(DrawState* s, const char* str) {
    if (!text_ready(s)) return 0;
    int32_t length = length_of(str);
    return length ? measure(s, str, length).cy : measure(s, "Hg", 2).cy;
}

void font(DrawState* s, HFONT f) {
    if (!s->text_dc)
        text_ready(s, f);
    else
        state_select_font(s, f);
}

}  // namespace

void state_select_font(DrawState* s, HFONT f) {
    if (!f || reinterpret_cast<intptr_t>(f) == -1)
        f = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    HGDIOBJ old = SelectObject(s->text_dc, f);
    if (!old) return;  // not a font: the selection stays
    if (!s->text_dc_first_font) s->text_dc_first_font = old;
    s->font = f;
    s->font_log = LOGFONTA{};
    GetObjectA(f, sizeof s->font_log, &s->font_log);
    s->overhang = italic_overhang(f, s->font_log);
    ensure_text_buffer(s,
                       std::max(kMinTextBufferHeight, measure(s, "Hg", 2).cy + kTextBufferMargin));
}

void state_release_text(DrawState* s) {
    if (!s->text_dc && !s->text_buffer) {  // no text was drawn (the level bars)
        s->text_bits = nullptr;
        s->text_height = 0;
        return;
    }
    if (s->text_dc && s->text_buffer && s->text_dc_first_font &&
        SelectObject(s->text_dc, s->text_dc_first_font)) {
        text_parking.park(ParkedText{s->text_dc, s->text_buffer, s->text_dc_first_bitmap,
                                     s->text_bits, s->canvas.width, s->text_height});
        s->text_dc = nullptr;
        s->text_buffer = nullptr;
    }
    if (s->text_dc) {
        if (s->text_dc_first_bitmap) SelectObject(s->text_dc, s->text_dc_first_bitmap);
        if (s->text_dc_first_font) SelectObject(s->text_dc, s->text_dc_first_font);
        DeleteDC(s->text_dc);
    }
    if (s->text_buffer) DeleteObject(s->text_buffer);
    s->text_dc = nullptr;
    s->text_buffer = nullptr;
    s->text_bits = nullptr;
    s->text_height = 0;
}

void draw_text_ops(DrawOps* ops) {
    ops->font = font;
    ops->text = text;
    ops->text_rotated = text_rotated;
    ops->text_width = text_width;
    ops->text_height = text_height;
}

void draw_font(HFONT f) {
    if (DrawState* s = draw_current()) s->ops.font(s, f);
}

int32_t draw_text(int32_t x, int32_t y, const char* str, uint32_t colour) {
    DrawState* s = draw_current();
    if (!s) return x;
    s->ops.set_front_colour(s, colour);
    return s->ops.text(s, x, y, str);
}

int32_t draw_text_rotated(int32_t x, int32_t y, const char* str, uint32_t colour, double degrees) {
    DrawState* s = draw_current();
    if (!s) return x;
    s->ops.set_front_colour(s, colour);
    return s->ops.text_rotated(s, x, y, str, degrees);
}

int32_t draw_text_width(const char* str) {
    DrawState* s = draw_current();
    return s ? s->ops.text_width(s, str) : 0;
}

int32_t draw_text_height(const char* str) {
    DrawState* s = draw_current();
    return s ? s->ops.text_height(s, str) : 0;
}
