// The gadget table, the common creation and destruction path, and event posting.
#include "platform/kernel32/kernel32.h"
#include "runtime/gadget/gadget_internal.h"

// Null until gad_init; lookups return null until then.
ObjectTable* gad_table = nullptr;

namespace {

struct InitCommonControlsExArgs {
    DWORD dwSize;
    DWORD dwICC;
};
constexpr DWORD kCommonControlClasses = 0x0B48;

// The common controls library registers its classes when it is there to load.
void init_common_controls() {
    HMODULE comctl = LoadLibraryA("COMCTL32.DLL");
    // A missing library or entry point is skipped without error.
    if (!comctl) return;
    using Init = BOOL (*)(const InitCommonControlsExArgs*);
    auto init = reinterpret_cast<Init>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")));
    // dwSize 8 is the size of this two-DWORD structure.
    InitCommonControlsExArgs args{8, kCommonControlClasses};
    if (init) init(&args);
}

// The table's release callback destroys the window; its WM_NCDESTROY then runs the cleanup in
// gad_common_proc.
void release_gadget(ObjNumber number) {
    GadgetRecord* g = gad_lookup(number);
    if (g) DestroyWindow(g->hwnd);
}

// Passes a control's notification to its kind's notify, or returns kNotHandled when the control is
// not a live gadget or the kind has no notify.
LRESULT offer(HWND control, HWND parent, UINT msg, WPARAM wparam, LPARAM lparam) {
    GadgetRecord* g = gad_record_of(control);
    if (!g || !g->kind->notify) return kNotHandled;
    return g->kind->notify(g, parent, msg, wparam, lparam);
}

// Lets the window module route control notifications here and switch the current list when the
// current window changes.
const WndGadgetHooks hooks{offer, gad_list_switch};

}  // namespace

void gad_init() {
    // The table comes first: gad_lookup, and each creator through its gad_table check, return
    // nothing while it is null.
    gad_table = obj_table_new(sizeof(GadgetRecord), 50, release_gadget);
    gad_brush_cache_init();
    gad_list_state_init();
    init_common_controls();
    // Hooks are installed last, once the list state they call exists.
    wnd_set_gadget_hooks(&hooks);
}

void gad_end() {}

GadgetRecord* gad_lookup(ObjNumber number) {
    if (!gad_table) return nullptr;
    return static_cast<GadgetRecord*>(obj_lookup(gad_table, number));
}

GadgetRecord* gad_record_of(HWND control) {
    // A control counts as a gadget only if its ID, its id property and the record's window all
    // agree, so a window that merely reuses an ID is rejected.
    if (!gad_table || !IsWindow(control)) return nullptr;
    intptr_t id = GetWindowLongPtrA(control, GWLP_ID);
    if (reinterpret_cast<intptr_t>(GetPropA(control, kGadgetIdProp)) != id) return nullptr;
    GadgetRecord* g = gad_lookup(id);
    return g && g->hwnd == control ? g : nullptr;
}

HWND gad_handle(ObjNumber number) {
    GadgetRecord* g = gad_lookup(number);
    return g ? g->hwnd : nullptr;
}

HWND gad_create_control(uint32_t ex_style, const char* cls, const char* text, uint32_t style,
                        int32_t x, int32_t y, int32_t width, int32_t height) {
    // Every control is created under the current list's parent with ID -1, so gad_common_proc
    // passes its messages to DefWindowProcA until gad_finish_create sets the real number.
    return CreateWindowExA(ex_style, cls, text ? text : "", style, x, y, width, height,
                           gad_list ? gad_list->parent : nullptr,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(-1)), instance, nullptr);
}

GadgetRecord* gad_claim(ObjNumber number) {
    return static_cast<GadgetRecord*>(obj_claim(gad_table, number));
}

ObjNumber gad_number_of(ObjNumber requested, GadgetRecord* record) {
    return obj_number_of(gad_table, requested, record);
}

intptr_t gad_finish_create(ObjNumber number, GadgetRecord* record, HWND hwnd,
                           const GadgetKind* kind) {
    // The number is fixed before the subclass is installed, since gad_common_proc looks the record
    // up by it.
    ObjNumber id = gad_number_of(number, record);
    record->hwnd = hwnd;
    record->kind = kind;
    // The previous procedure is kept in the record for gad_common_proc to call.
    record->old_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gad_common_proc)));
    SetWindowLongPtrA(hwnd, GWLP_ID, id);
    SetPropA(hwnd, kGadgetIdProp, reinterpret_cast<HANDLE>(id));
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(gad_list->font), TRUE);
    // Requested number -1 returns the allocated number; an explicit number returns the window
    // handle.
    return number == -1 ? id : reinterpret_cast<intptr_t>(hwnd);
}

LRESULT gad_common_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    intptr_t id = GetWindowLongPtrA(hwnd, GWLP_ID);
    GadgetRecord* g = id == -1 ? nullptr : gad_lookup(id);
    if (!g || g->hwnd != hwnd) return DefWindowProcA(hwnd, msg, wparam, lparam);
    // The kind's procedure under this one gets the record as found here.
    const GadgetKind* kind = g->kind;
    // When the kind's own procedure sits directly under this one, record_proc gets the record
    // found here instead of looking it up again.
    LRESULT result = kind->record_proc && g->old_proc == kind->window_proc
                         ? kind->record_proc(g, hwnd, msg, wparam, lparam)
                         : CallWindowProcA(g->old_proc, hwnd, msg, wparam, lparam);
    // After the kind's own handling, destroy runs, then the ID is reset to -1 and the number
    // released, so no later message finds the record.
    if (msg == WM_NCDESTROY) {
        if (g->kind->destroy) g->kind->destroy(g);
        RemovePropA(hwnd, kGadgetIdProp);
        RemovePropA(hwnd, "KT_DropAccept");  // drops are never registered by this system
        SetWindowLongPtrA(hwnd, GWLP_ID, -1);
        obj_release(gad_table, id);
    }
    return result;
}

void gad_post_event(HWND control, int32_t type) {
    // The gadget number goes as wparam and the event type as lparam, to the control's top program
    // window.
    PostMessageA(wnd_top_program_window(control), WM_KT_GADGET_EVENT,
                 static_cast<WPARAM>(GetWindowLongPtrA(control, GWLP_ID)), type);
}

void gad_drag_threshold(int32_t* cx, int32_t* cy) {
    // Read once on the first call and kept for the rest of the process.
    static int32_t x = GetSystemMetrics(SM_CXDRAG), y = GetSystemMetrics(SM_CYDRAG);
    *cx = x;
    *cy = y;
}
