// The generic operations: each finds the gadget and hands over to its kind, or falls back to
// what every control can do.
#include "platform/kernel32/kernel32.h"
#include "runtime/gadget/gadget_internal.h"
#include "runtime/string/str.h"

namespace {

// A coordinate or size equal to this value means keep the control's current one.
constexpr int32_t kKeep = -65535;
// The kind number whose controls are invalidated after a plain resize.
constexpr int32_t kKindText = 3;

HFONT default_font() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The control's window rectangle in its parent's client coordinates.
RECT rect_in_parent(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // Both corners of the screen rectangle are converted in one call by treating the RECT as two
    // POINTs.
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Returns value unless it is kKeep; then the kind's getter if it has one, else the fallback taken
// from the window rectangle.
int32_t keep_or(int32_t value, GadgetRecord* g, int32_t (*get)(GadgetRecord*), int32_t fallback) {
    if (value != kKeep) return value;
    return get ? get(g) : fallback;
}

}  // namespace

void gad_set_color(ObjNumber number, int32_t which, int32_t color) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->set_color) g->kind->set_color(g, which, color);
}

int32_t gad_get_color(ObjNumber number, int32_t which) {
    GadgetRecord* g = gad_lookup(number);
    // -1 when the gadget or the kind's getter is missing.
    return g && g->kind->get_color ? g->kind->get_color(g, which) : -1;
}

void gad_set_font(ObjNumber number, HFONT font) {
    // A font handle of -1 selects the stock GUI font.
    HFONT chosen = font == reinterpret_cast<HFONT>(-1) ? default_font() : font;
    // Number -1 sets the font for gadgets created afterwards, which gad_finish_create applies;
    // existing gadgets keep theirs.
    if (number == -1) {
        if (gad_list) gad_list->font = chosen;
        return;
    }
    GadgetRecord* g = gad_lookup(number);
    if (g) SendMessageA(g->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
}

void gad_hide(ObjNumber number, int32_t hide) {
    GadgetRecord* g = gad_lookup(number);
    if (!g) return;
    // A kind's own hide replaces the plain ShowWindow.
    if (g->kind->hide) {
        g->kind->hide(g, hide);
    } else {
        ShowWindow(g->hwnd, hide ? SW_HIDE : SW_SHOW);
    }
}

intptr_t gad_get_state(ObjNumber number) {
    GadgetRecord* g = gad_lookup(number);
    return g && g->kind->get_state ? g->kind->get_state(g) : 0;
}

void gad_set_state(ObjNumber number, intptr_t state) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->set_state) g->kind->set_state(g, state);
}

// at is the position in the string buffer where the text goes; the buffer position is moved past
// the text.
char* gad_get_text(ObjNumber number, int32_t at) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->get_text) return g->kind->get_text(g, at);
    // An unknown gadget yields an empty string: length 0 reserves one byte and got is 0.
    int32_t length = g ? GetWindowTextLengthA(g->hwnd) : 0;
    char* text = str_reserve(length + 1, at);
    int32_t got = g ? GetWindowTextA(g->hwnd, text, length + 1) : 0;
    // The count actually copied ends the string, so it stays terminated even when shorter than the
    // length reported.
    text[got] = 0;
    str_set_position(at + got);
    return text;
}

void gad_set_text(ObjNumber number, const char* text) {
    GadgetRecord* g = gad_lookup(number);
    if (!g) return;
    // A null text is passed on as empty.
    if (!text) text = "";
    if (g->kind->set_text) {
        g->kind->set_text(g, text);
    } else {
        SetWindowTextA(g->hwnd, text);
    }
}

int32_t gad_add_item(ObjNumber number, int32_t position, const char* text) {
    GadgetRecord* g = gad_lookup(number);
    if (!g) return 0;
    if (!text) text = "";
    // add_item_ex wins when a kind has both; the extra arguments are given as null and 0.
    if (g->kind->add_item_ex) return g->kind->add_item_ex(g, position, text, nullptr, 0);
    if (g->kind->add_item) return g->kind->add_item(g, position, text, nullptr);
    return 0;
}

void gad_remove_item(ObjNumber number, int32_t index) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->remove_item) g->kind->remove_item(g, index);
}

void gad_clear_items(ObjNumber number) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->clear_items) g->kind->clear_items(g);
}

int32_t gad_count_items(ObjNumber number) {
    GadgetRecord* g = gad_lookup(number);
    return g && g->kind->count_items ? g->kind->count_items(g) : 0;
}

int32_t gad_get_item_state(ObjNumber number, int32_t index) {
    GadgetRecord* g = gad_lookup(number);
    return g && g->kind->get_item_state ? g->kind->get_item_state(g, index) : 0;
}

void gad_set_item_state(ObjNumber number, int32_t index, int32_t state) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->set_item_state) g->kind->set_item_state(g, index, state);
}

char* gad_get_item_text(ObjNumber number, int32_t index, int32_t at) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->get_item_text) return g->kind->get_item_text(g, index, 0, at);
    // Kinds without item text yield an empty string at at, leaving the buffer position there.
    char* text = str_reserve(1, at);
    *text = 0;
    str_set_position(at);
    return text;
}

int32_t gad_set_item_text(ObjNumber number, int32_t index, const char* text) {
    GadgetRecord* g = gad_lookup(number);
    if (!g || !g->kind->set_item_text) return 0;
    // Returns 0 when the gadget or its kind cannot set item text.
    return g->kind->set_item_text(g, index, text ? text : "", 0);
}

void gad_set_item_data(ObjNumber number, int32_t index, intptr_t value) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->set_item_data) g->kind->set_item_data(g, index, value);
}

intptr_t gad_get_item_data(ObjNumber number, int32_t index) {
    GadgetRecord* g = gad_lookup(number);
    return g && g->kind->get_item_data ? g->kind->get_item_data(g, index) : 0;
}

void gad_resize(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height) {
    GadgetRecord* g = gad_lookup(number);
    if (!g) return;
    const GadgetKind& k = *g->kind;
    // A kind with its own resize receives the raw values, kKeep included.
    if (k.resize) {
        k.resize(g, x, y, width, height);
        return;
    }
    RECT r{};
    // The rectangle is read only when some value is kept; e.g. x = kKeep, width = 100 keeps the
    // left edge (or get_x's value) and sets width 100.
    if (x == kKeep || y == kKeep || width == kKeep || height == kKeep) r = rect_in_parent(g->hwnd);
    x = keep_or(x, g, k.get_x, r.left);
    y = keep_or(y, g, k.get_y, r.top);
    width = keep_or(width, g, k.get_width, r.right - r.left);
    height = keep_or(height, g, k.get_height, r.bottom - r.top);
    MoveWindow(g->hwnd, x, y, width, height, TRUE);
    // Controls of kind 3 are invalidated in full, without erasing, after moving.
    if (k.kind_number == kKindText) InvalidateRect(g->hwnd, nullptr, FALSE);
}

int32_t gad_x(ObjNumber number) {
    GadgetRecord* g = gad_lookup(number);
    if (!g) return 0;
    return g->kind->get_x ? g->kind->get_x(g) : rect_in_parent(g->hwnd).left;
}

int32_t gad_y(ObjNumber number) {
    GadgetRecord* g = gad_lookup(number);
    if (!g) return 0;
    return g->kind->get_y ? g->kind->get_y(g) : rect_in_parent(g->hwnd).top;
}

// which 1 stores the colour in field_b; which 2 swaps the background brush in field_c for a cached
// one (none for -1) and keeps the colour in field_a; any other which only redraws.
void gad_set_color_common(GadgetRecord* g, int32_t which, int32_t color) {
    if (which == 1) {
        g->field_b = color;
    } else if (which == 2) {
        // The previous brush goes back to the cache before the new one is taken.
        gad_brush_release(reinterpret_cast<HBRUSH>(g->field_c));
        g->field_c = color == -1 ? 0 : reinterpret_cast<intptr_t>(gad_brush_get(color));
        g->field_a = color;
    }
    RedrawWindow(g->hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
}

int32_t gad_get_color_common(GadgetRecord* g, int32_t which) {
    if (which == 1) return static_cast<int32_t>(g->field_b);
    if (which == 2) return static_cast<int32_t>(g->field_a);
    // Any which other than 1 or 2 gives -1.
    return -1;
}
