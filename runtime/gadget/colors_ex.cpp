// The gadget colour extension: gadgets registered with their own colours are answered by a
// colouring procedure subclassed onto every ancestor window up to the program window. The
// player uses one mode of it, the transparent background (back colour kColorTransparent): the
// answer is the null brush, so a link that fills its background with its parent's brush leaves
// the pixels beneath it alone.
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "runtime/gadget/gadget_internal.h"
#include "runtime/string/list.h"

namespace {

// The extension's registries, with the element sizes of its records; the player's mode uses
// the first two (coloured gadgets, subclassed windows).
constexpr int32_t kRegistrySizes[8] = {116, 24, 20, 12, 8, 28, 24, 8};
ListHeader* registries[8] = {};
ListHeader*& coloured = registries[0];
ListHeader*& subclassed = registries[1];
bool theme_active = false;

constexpr int32_t kModeTransparent = 1;

struct ColouredGadget {
    intptr_t number;
    HWND hwnd;
    int32_t front;
    int32_t back;
    HBRUSH brush;
    int32_t mode;
};
struct SubclassedWindow {
    HWND hwnd;
    WNDPROC previous;
};
static_assert(sizeof(ColouredGadget) <= 116 && sizeof(SubclassedWindow) <= 24);

using IsThemeActiveFn = BOOL (*)();
using SetWindowThemeFn = int32_t (*)(HWND, const WCHAR*, const WCHAR*);

template <typename Fn>
Fn entry(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool ask_theme_active() {
    HMODULE uxtheme = LoadLibraryA("UxTheme.dll");
    if (!uxtheme) return false;
    auto is_active = entry<IsThemeActiveFn>(uxtheme, "IsThemeActive");
    bool active = is_active && is_active();
    FreeLibrary(uxtheme);
    return active;
}

// Visual styles would paint a themed background under the control.
void switch_off_visual_styles(HWND control) {
    HMODULE uxtheme = LoadLibraryA("UxTheme.dll");
    if (!uxtheme) return;
    auto set_theme = entry<SetWindowThemeFn>(uxtheme, "SetWindowTheme");
    const WCHAR empty[1] = {0};
    if (set_theme) set_theme(control, empty, empty);
    FreeLibrary(uxtheme);
}

// Only brushes from the cache go back to it; the null brush is a stock object.
void release_brush(ColouredGadget* c) {
    if (!(c->mode & kModeTransparent)) gad_brush_release(c->brush);
    c->brush = nullptr;
}

// The entry of a live control; entries of controls that are gone are dropped when met.
ColouredGadget* find_gadget(HWND control) {
    list_reset(coloured);
    while (auto* c = static_cast<ColouredGadget*>(list_next(coloured))) {
        if (c->hwnd == control && IsWindow(control)) return c;
        if (!IsWindow(c->hwnd)) {
            release_brush(c);
            list_delete(coloured, 0);
        }
    }
    return nullptr;
}

SubclassedWindow* find_window(HWND window) {
    list_reset(subclassed);
    while (auto* w = static_cast<SubclassedWindow*>(list_next(subclassed))) {
        if (w->hwnd == window && IsWindow(window)) return w;
        if (!IsWindow(w->hwnd)) list_delete(subclassed, 0);
    }
    return nullptr;
}

LRESULT colour_answer(const ColouredGadget* c, UINT msg, HDC dc) {
    SetBkMode(dc, msg == WM_CTLCOLOREDIT ? OPAQUE : TRANSPARENT);
    if (c->front != -1) SetTextColor(dc, static_cast<COLORREF>(c->front));
    if (c->back != -1 && c->back != kColorTransparent)
        SetBkColor(dc, static_cast<COLORREF>(c->back));
    return reinterpret_cast<LRESULT>(c->brush);
}

// The previous procedure also rides on the window, so that a window subclassed again after
// us keeps its whole chain when the registries are gone at the end.
constexpr const char* kPreviousProp = "KT_ColorsExProc";

LRESULT colour_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kPreviousProp));
    if (msg == WM_NCDESTROY) RemovePropA(hwnd, kPreviousProp);
    if (msg >= WM_CTLCOLOREDIT && msg <= WM_CTLCOLORSTATIC && coloured) {
        ColouredGadget* c = find_gadget(reinterpret_cast<HWND>(lparam));
        if (c && c->brush) return colour_answer(c, msg, reinterpret_cast<HDC>(wparam));
    }
    if (!previous) return DefWindowProcA(hwnd, msg, wparam, lparam);
    return CallWindowProcA(previous, hwnd, msg, wparam, lparam);
}

bool is_program_window(HWND window) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strncmp(name, "WindowClass", 11) == 0;
}

// Every ancestor up to the program window gets the colouring procedure, once.
void subclass_ancestors(HWND control) {
    for (HWND w = GetParent(control); w; w = GetParent(w)) {
        if (!find_window(w)) {
            auto* entry = static_cast<SubclassedWindow*>(list_add(subclassed));
            if (!entry) return;
            entry->hwnd = w;
            entry->previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(colour_proc)));
            SetPropA(w, kPreviousProp, reinterpret_cast<HANDLE>(entry->previous));
        }
        if (is_program_window(w)) return;
    }
}

ColouredGadget* register_gadget(ObjNumber number, HWND control) {
    ColouredGadget* c = find_gadget(control);
    if (c) return c;
    list_reset(coloured);
    c = static_cast<ColouredGadget*>(list_add(coloured));
    if (!c) return nullptr;
    *c = {number, control, -1, -1, nullptr, 0};
    return c;
}

void set_back(ColouredGadget* c, int32_t back) {
    release_brush(c);
    c->back = back;
    c->mode = back == kColorTransparent ? kModeTransparent : 0;
    if (back == kColorTransparent) {
        c->brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        if (theme_active) switch_off_visual_styles(c->hwnd);
    } else if (back != -1) {
        c->brush = gad_brush_get(back);
    }
}

// A transparent gadget leaves the pixels beneath it alone, so the parent repaints them first.
void repaint_beneath(HWND control) {
    HWND parent = GetParent(control);
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace

void gad_init_colors_ex() {
    for (int i = 0; i < 8; ++i) registries[i] = list_new(kRegistrySizes[i], nullptr, nullptr, 0);
    theme_active = ask_theme_active();
}

void gad_end_colors_ex() {
    if (!coloured) return;
    list_reset(coloured);
    while (auto* c = static_cast<ColouredGadget*>(list_next(coloured))) release_brush(c);
    list_reset(subclassed);
    while (auto* w = static_cast<SubclassedWindow*>(list_next(subclassed))) {
        // A window subclassed again after us keeps its chain through the property.
        bool ours =
            GetWindowLongPtrA(w->hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(colour_proc);
        if (!IsWindow(w->hwnd) || !ours) continue;
        SetWindowLongPtrA(w->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w->previous));
        RemovePropA(w->hwnd, kPreviousProp);
    }
    for (ListHeader*& registry : registries) {
        list_free(registry);
        registry = nullptr;
    }
}

void gad_set_colors_ex(ObjNumber number, int32_t front, int32_t back) {
    GadgetRecord* g = gad_lookup(number);
    if (!g || !coloured) return;
    ColouredGadget* c = register_gadget(number, g->hwnd);
    if (!c) return;
    if (front != kColorUnchanged) c->front = front;
    if (back != kColorUnchanged) set_back(c, back);
    subclass_ancestors(g->hwnd);
    repaint_beneath(g->hwnd);
}
