// The current gadget list: the window or container into which new gadgets go, with a stack of
// the enclosing containers. Each window keeps its own list while another window is current.
#include <cstdio>

#include "platform/kernel32/kernel32.h"
#include "runtime/gadget/gadget_internal.h"

// The single current list, allocated by gad_list_state_init; every entry point below returns early
// while it is still null.
GadgetListState* gad_list = nullptr;

namespace {

// Stacks start with this many entries and grow by this many whenever gad_list_push finds them
// full.
constexpr int32_t kStackStep = 10;

// The saved list of a window, attached as its "KT_GadgetStack_<instance>" property.
struct GadgetStackSave {
    HWND window;
    HWND parent;
    // A stack detached from gad_list while this window is not current; null while the window's
    // list is the current one.
    HWND* stack;
    int32_t depth;
    int32_t capacity;
    WNDPROC old_proc;
};

// The name includes the instance handle's value as a decimal number; callers pass a 48-byte
// buffer, and snprintf truncates anything longer.
void prop_name(char* buffer) {
    snprintf(buffer, 48, "KT_GadgetStack_%lld",
             static_cast<long long>(reinterpret_cast<intptr_t>(instance)));
}

GadgetStackSave* saved_of(HWND window) {
    char name[48];
    prop_name(name);
    return static_cast<GadgetStackSave*>(GetPropA(window, name));
}

HWND* new_stack(int32_t capacity) {
    return static_cast<HWND*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(HWND) * capacity));
}

// Installed on each window that has a saved list: every message except WM_NCDESTROY goes straight
// to the previous procedure, and WM_NCDESTROY first drops the record, then is passed on.
LRESULT list_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    GadgetStackSave* save = saved_of(hwnd);
    if (!save) return DefWindowProcA(hwnd, msg, wparam, lparam);
    WNDPROC old = save->old_proc;
    if (msg != WM_NCDESTROY) return CallWindowProcA(old, hwnd, msg, wparam, lparam);
    // The root is the bottom of the stack, or the parent when nothing is pushed; if the dying
    // window is that root, the current list is emptied so later controls are not created into it.
    HWND root = gad_list->depth > 0 ? gad_list->stack[0] : gad_list->parent;
    if (root == hwnd) {
        gad_list->parent = nullptr;
        gad_list->depth = 0;
    }
    // The stack is freed only when it is detached; a stack the current list still uses stays owned
    // by gad_list.
    if (save->stack && save->stack != gad_list->stack) HeapFree(program_heap, 0, save->stack);
    char name[48];
    prop_name(name);
    RemovePropA(hwnd, name);
    HeapFree(program_heap, 0, save);
    return CallWindowProcA(old, hwnd, msg, wparam, lparam);
}

// Saves the current list into its root window's record and detaches the stack.
void save_current() {
    // E.g. after switching to window A and pushing container C, stack[0] is A, so A's record
    // receives the list.
    HWND root = gad_list->depth > 0 ? gad_list->stack[0] : gad_list->parent;
    GadgetStackSave* save = root ? saved_of(root) : nullptr;
    // With no root or no record the stack stays with gad_list, and gad_list_switch releases it.
    if (!save) return;
    save->parent = gad_list->parent;
    save->stack = gad_list->stack;
    save->depth = gad_list->depth;
    save->capacity = gad_list->stack_capacity;
    // Clearing the pointer hands ownership to the record, so gad_list_switch must not free it.
    gad_list->stack = nullptr;
}

void attach_new_list(HWND window) {
    // A stack that save_current left in place is reused; one it detached is replaced by a fresh
    // one.
    if (!gad_list->stack) {
        gad_list->stack = new_stack(kStackStep);
        gad_list->stack_capacity = kStackStep;
    }
    gad_list->depth = 0;
    gad_list->parent = window;
    auto* save = static_cast<GadgetStackSave*>(
        HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(GadgetStackSave)));
    save->window = window;
    char name[48];
    prop_name(name);
    SetPropA(window, name, save);
    // The record is attached before the subclass, so list_window_proc finds it from the first
    // message it receives.
    save->old_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list_window_proc)));
}

}  // namespace

void gad_list_state_init() {
    gad_list = static_cast<GadgetListState*>(
        HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(GadgetListState)));
    gad_list->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    gad_list->stack = new_stack(kStackStep);
    gad_list->stack_capacity = kStackStep;
}

// The outgoing list is stored first, then the incoming window's list is restored, or a new empty
// one starts with window as parent.
void gad_list_switch(HWND window) {
    if (!gad_list) return;
    save_current();
    GadgetStackSave* save = saved_of(window);
    if (!save) {
        attach_new_list(window);
        return;
    }
    // Reached only when save_current kept the stack (no recorded root), so that stack is released
    // before the saved one takes its place.
    if (gad_list->stack) HeapFree(program_heap, 0, gad_list->stack);
    gad_list->parent = save->parent;
    gad_list->stack = save->stack;
    gad_list->depth = save->depth;
    gad_list->stack_capacity = save->capacity;
    // gad_list owns the restored stack again; the record keeps only its window and old procedure.
    save->stack = nullptr;
}

void gad_list_push(HWND window) {
    if (!gad_list) return;
    // E.g. capacity 10 at depth 10 becomes 20, the new entries zero-filled.
    if (gad_list->depth == gad_list->stack_capacity) {
        gad_list->stack_capacity += kStackStep;
        gad_list->stack =
            static_cast<HWND*>(HeapReAlloc(program_heap, HEAP_ZERO_MEMORY, gad_list->stack,
                                           sizeof(HWND) * gad_list->stack_capacity));
    }
    // The old parent is pushed and window becomes the parent of new gadgets, so stack[0] is always
    // the list's root window.
    gad_list->stack[gad_list->depth++] = gad_list->parent;
    gad_list->parent = window;
}

void gad_close_list() {
    // Closing with nothing pushed leaves the root window as parent.
    if (!gad_list || gad_list->depth == 0) return;
    gad_list->parent = gad_list->stack[--gad_list->depth];
}

// Only kinds with open_list (containers) reopen; other kinds and unknown numbers do nothing.
void gad_open_list(ObjNumber number) {
    GadgetRecord* g = gad_lookup(number);
    if (g && g->kind->open_list) g->kind->open_list(g);
}
