// Preparing an image for drawing, starting and stopping: the life of the drawing state.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gdi32/image_dc.h"
#include "platform/kernel32/kernel32.h"
#include "runtime/image/draw_state.h"
#include "runtime/image/image_internal.h"

DrawState* draw_prepared_state = nullptr;

namespace {

DWORD state_slot = TLS_OUT_OF_INDEXES;

void make_current(DrawState* s) {
    draw_prepared_state = s;
    if (state_slot != TLS_OUT_OF_INDEXES) TlsSetValue(state_slot, s);
}

// A 24-bit DIB-section copy of an image below 24 bits per pixel, drawn into instead of it.
HBITMAP make_working_copy(HBITMAP bitmap, const BITMAP& bm) {
    HBITMAP copy = dib_create(bm.bmWidth, bm.bmHeight, 24, nullptr);
    if (!copy) return nullptr;
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ old_from = SelectObject(from, bitmap), old_to = SelectObject(to, copy);
    bool ok = old_from && old_to && BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
    SelectObject(from, old_from);
    SelectObject(to, old_to);
    DeleteDC(from);
    DeleteDC(to);
    if (!ok) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

void finish(DrawState* s, bool write_back) {
    if (s->image_dc) DeleteDC(s->image_dc);  // deselects the bitmap with everything else
    if (s->working_copy) {
        if (write_back) {
            HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
            HGDIOBJ old_from = SelectObject(from, s->working_copy);
            HGDIOBJ old_to = SelectObject(to, s->own_bitmap);
            BitBlt(to, 0, 0, s->canvas.width, s->canvas.height, from, 0, 0, SRCCOPY);
            SelectObject(from, old_from);
            SelectObject(to, old_to);
            DeleteDC(from);
            DeleteDC(to);
        }
        DeleteObject(s->working_copy);
    }
    GdiSetBatchLimit(s->saved_batch_limit);
}

HDC start(DrawState* s) {
    if (!s->canvas.bits) return nullptr;
    s->started = true;  // the text DC is made by the first text operation
    return s->image_dc;
}

void stop(DrawState* s) {
    state_release_text(s);
    delete[] s->canvas.stops;
    s->canvas.stops = nullptr;
    s->ops.finish(s, true);
}

// A released state's memory is kept for the thread's next drawing: the player prepares 57
// images a tick. Its operations are the defaults (nothing replaces a state's operations), so a
// kept state's are left as they are; everything after them is set again when it is taken.
struct SpareState {
    DrawState* state = nullptr;
    ~SpareState() { std::free(state); }
};
thread_local SpareState spare;

const DrawOps& default_ops() {
    static const DrawOps ops = [] {
        DrawOps o;
        draw_ops_defaults(&o);
        o.start = start;
        o.stop = stop;
        o.finish = finish;
        return o;
    }();
    return ops;
}

// A state with the default operations and every other field zero but the canvas, which
// canvas_over sets in full.
DrawState* alloc_state() {
    static_assert(offsetof(DrawState, canvas) == sizeof(DrawOps) &&
                  offsetof(DrawState, pixel_format) == sizeof(DrawOps) + sizeof(Canvas));
    DrawState* s = std::exchange(spare.state, nullptr);
    if (!s) {
        s = static_cast<DrawState*>(std::calloc(1, sizeof(DrawState)));
        if (!s) return nullptr;
        s->ops = default_ops();
        return s;
    }
    std::memset(reinterpret_cast<char*>(s) + offsetof(DrawState, pixel_format), 0,
                sizeof(DrawState) - offsetof(DrawState, pixel_format));
    return s;
}

void free_state(DrawState* s) {
    if (draw_prepared_state == s) make_current(nullptr);
    if (spare.state)
        std::free(s);
    else
        spare.state = s;
}

// The canvas over a DIB section of 24 or 32 bits; top-down rows are read through a negative
// stride.
void canvas_over(Canvas* c, const rt::gdi::DibFacts& f) {
    uint8_t* bits = f.bits;
    int32_t stride = f.stride;
    if (f.top_down) {
        bits += static_cast<intptr_t>(f.height - 1) * stride;
        stride = -stride;
    }
    canvas_init(c, bits, f.width, f.height, stride, f.bits_per_pixel / 8);
}

DrawState* new_state(HBITMAP own, HBITMAP copy, const rt::gdi::DibFacts& facts, HDC image_dc,
                     HGDIOBJ first_bitmap) {
    DrawState* s = alloc_state();
    if (!s) return nullptr;
    canvas_over(&s->canvas, facts);
    s->pixel_format = facts.bits_per_pixel == 32 ? kPixelFormat32 : kPixelFormat24;
    s->own_bitmap = own;
    s->working_copy = copy;
    s->image_dc = image_dc;
    s->image_dc_first_bitmap = first_bitmap;
    s->saved_batch_limit = GdiSetBatchLimit(1);
    return s;
}

// The general way, for what create_dib_dc does not take: bitmaps below 24 bits (drawn through
// a working copy), bitmaps that are no DIB section or are selected into a DC, icons, stale
// handles.
DrawState* output_in_general(ImageRecord* rec) {
    DIBSECTION ds{};  // only its BITMAP part is filled for a bitmap that is no DIB section
    // Only a bitmap answers with a DIBSECTION's or a BITMAP's size (an icon answers nothing).
    int size = rec ? GetObjectA(rec->handle, sizeof ds, &ds) : 0;
    if (size != static_cast<int>(sizeof ds) && size != static_cast<int>(sizeof(BITMAP)))
        size = 0;
    else if (size == static_cast<int>(sizeof(BITMAP)) && GetObjectType(rec->handle) != OBJ_BITMAP)
        size = 0;
    if (!program_heap || !size) return nullptr;
    const BITMAP& bm = ds.dsBm;
    auto* own = static_cast<HBITMAP>(rec->handle);
    HBITMAP copy = bm.bmBitsPixel < 24 ? make_working_copy(own, bm) : nullptr;
    bool own_dib = !copy && size == static_cast<int>(sizeof ds) && bm.bmBits;
    HDC image_dc = nullptr;
    DrawState* s = nullptr;
    bool drawable = (bm.bmBitsPixel >= 24 || copy) &&
                    (own_dib || dib_query(copy ? copy : own, &ds)) &&
                    (ds.dsBm.bmBitsPixel == 24 || ds.dsBm.bmBitsPixel == 32);
    if (drawable) image_dc = CreateCompatibleDC(nullptr);
    if (image_dc)
        s = new_state(own, copy, rt::gdi::dib_facts_of(ds), image_dc,
                      SelectObject(image_dc, copy ? copy : own));
    if (!s) {
        if (image_dc) DeleteDC(image_dc);
        if (copy) DeleteObject(copy);
        return nullptr;
    }
    return s;
}

}  // namespace

void draw_init() {
    if (state_slot == TLS_OUT_OF_INDEXES) state_slot = TlsAlloc();
}

// A 24- or 32-bit DIB section that no DC holds (every image the runtime makes) is given its
// DC with one call to GDI; anything else goes the general way, with the same outcome.
DrawState* img_output(ObjNumber number) {
    if (draw_prepared_state) draw_stop();  // one state at a time: an unfinished one is ended
    ImageRecord* rec = image_record(number);
    DrawState* s = nullptr;
    rt::gdi::DibFacts facts;
    HGDIOBJ first_bitmap;
    HDC image_dc = rec && program_heap ? rt::gdi::create_dib_dc(static_cast<HBITMAP>(rec->handle),
                                                                &facts, &first_bitmap)
                                       : nullptr;
    if (image_dc) {
        s = new_state(static_cast<HBITMAP>(rec->handle), nullptr, facts, image_dc, first_bitmap);
        if (!s) {
            DeleteDC(image_dc);
            return nullptr;
        }
    } else {
        s = output_in_general(rec);
        if (!s) return nullptr;
    }
    make_current(s);
    return s;
}

HDC draw_start(DrawState* state) {
    if (!state || state != draw_prepared_state || state->started) return nullptr;
    HDC dc = state->ops.start(state);
    if (dc) return dc;
    state_release_text(state);
    state->ops.finish(state, false);
    free_state(state);
    return nullptr;
}

void draw_stop() {
    DrawState* s = draw_prepared_state;
    if (!s) return;
    s->ops.stop(s);
    free_state(s);
}
