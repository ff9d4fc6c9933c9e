// Text gadgets (static text) and check boxes.
#include "runtime/gadget/gadget_internal.h"

namespace {

GadgetKind text_kind{};
GadgetKind checkbox_kind{};

// The colour answer of a static text: the text colour, and the background brush of the
// gadget's colour or of the button face.
LRESULT text_notify(GadgetRecord* g, HWND, UINT msg, WPARAM wparam, LPARAM) {
    if (msg != WM_CTLCOLORSTATIC) return kNotHandled;
    int32_t back = static_cast<int32_t>(g->field_a), front = static_cast<int32_t>(g->field_b);
    // Neither colour set: the parent's default colours apply.
    if (back == -1 && front == -1) return kNotHandled;
    HDC dc = reinterpret_cast<HDC>(wparam);
    if (front != -1) SetTextColor(dc, static_cast<COLORREF>(front));
    // Only the text colour set: the background is the button face colour and its brush.
    if (back == -1) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    SetBkColor(dc, static_cast<COLORREF>(back));
    // A set background answers with the brush in field_c, which release_back_brush releases.
    return g->field_c;
}

void release_back_brush(GadgetRecord* g) {
    gad_brush_release(reinterpret_cast<HBRUSH>(g->field_c));
    g->field_c = 0;
}

intptr_t checkbox_get_state(GadgetRecord* g) {
    LRESULT check = SendMessageA(g->hwnd, BM_GETCHECK, 0, 0);
    // Checked gives 1, indeterminate -1, and any other answer 0.
    return check == BST_CHECKED ? 1 : check == BST_INDETERMINATE ? -1 : 0;
}

void checkbox_set_state(GadgetRecord* g, intptr_t state) {
    WPARAM check = BST_UNCHECKED;
    // -1 means indeterminate only for a three-state box (field_a nonzero); for any other box it
    // checks like every nonzero state, so 5 also checks.
    if (state == -1 && g->field_a) {
        check = BST_INDETERMINATE;
    } else if (state != 0) {
        check = BST_CHECKED;
    }
    SendMessageA(g->hwnd, BM_SETCHECK, check, 0);
}

// A three-state box toggles between checked and unchecked only; the click itself is left to
// the window library, which makes it a gadget event.
LRESULT checkbox_notify(GadgetRecord* g, HWND, UINT msg, WPARAM wparam, LPARAM) {
    // A three-state box created with BS_3STATE does not change its own check, so this toggles it:
    // indeterminate or unchecked becomes checked, checked becomes unchecked.
    if (msg == WM_COMMAND && HIWORD(wparam) == BN_CLICKED && g->field_a) {
        bool was_checked = SendMessageA(g->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
        SendMessageA(g->hwnd, BM_SETCHECK, was_checked ? BST_UNCHECKED : BST_CHECKED, 0);
    }
    return kNotHandled;
}

void fill_kinds() {
    if (text_kind.kind_number) return;
    text_kind.kind_number = 3;
    text_kind.record_size = sizeof(GadgetKind);
    text_kind.notify = text_notify;
    text_kind.destroy = release_back_brush;
    text_kind.set_color = gad_set_color_common;
    text_kind.get_color = gad_get_color_common;
    // The check box kind sets neither a destroy nor colour functions.
    checkbox_kind.kind_number = 4;
    checkbox_kind.record_size = sizeof(GadgetKind);
    checkbox_kind.notify = checkbox_notify;
    checkbox_kind.get_state = checkbox_get_state;
    checkbox_kind.set_state = checkbox_set_state;
}

}  // namespace

intptr_t gad_text(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                  const char* text) {
    return gad_text_ex(number, x, y, width, height, text, 0);
}

intptr_t gad_text_ex(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                     const char* text, uint32_t flags) {
    if (!gad_table) return 0;
    fill_kinds();
    // Flag 0x20000 adds a sunken client edge; all flags are also passed on as style bits.
    uint32_t ex_style = (flags & 0x20000) ? WS_EX_CLIENTEDGE : 0;
    HWND hwnd =
        gad_create_control(ex_style, "Static", text, flags | 0x50020000, x, y, width, height);
    if (!hwnd) return 0;
    GadgetRecord* g = gad_claim(number);
    g->field_a = g->field_b = -1;
    return gad_finish_create(number, g, hwnd, &text_kind);
}

intptr_t gad_checkbox(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                      const char* text, uint32_t flags) {
    if (!gad_table) return 0;
    fill_kinds();
    // The low four flag bits are the button type; only BS_3STATE stays manual, every other type
    // gets BS_AUTOCHECKBOX.
    bool three_state = (flags & 0xF) == BS_3STATE;
    uint32_t style = flags | 0x50030000 | (three_state ? 0 : BS_AUTOCHECKBOX);
    HWND hwnd = gad_create_control(0, "Button", text, style, x, y, width, height);
    if (!hwnd) return 0;
    GadgetRecord* g = gad_claim(number);
    // field_a records the three-state choice for checkbox_set_state and checkbox_notify.
    g->field_a = three_state ? 1 : 0;
    return gad_finish_create(number, g, hwnd, &checkbox_kind);
}
