// Gadgets: the program's child controls as numbered objects inside its windows and containers,
// with one table of kind operations behind every generic operation, colours from a shared brush
// cache, the current gadget list, and events posted to the window library's queue.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/user32.h"
#include "runtime/core/core.h"

struct GadgetKind;

// Kind-specific fields hold handles and addresses, so they are pointer-sized.
struct GadgetRecord {
    HWND hwnd;
    const GadgetKind* kind;
    WNDPROC old_proc;
    intptr_t field_a;
    intptr_t field_b;
    intptr_t field_c;
    intptr_t field_d;
};

// One record per kind, filled on the first creation of a gadget of that kind. An empty slot
// makes the generic operation fall back as each operation describes.
struct GadgetKind {
    int32_t kind_number;  // 3 text, 4 check box, 6 list box, 9 image, 10 link, 11 container
    int32_t record_size;
    LRESULT (*notify)(GadgetRecord* g, HWND parent, UINT msg, WPARAM wparam, LPARAM lparam);
    void (*destroy)(GadgetRecord* g);
    // The state is a handle for image gadgets, so it is pointer-sized.
    intptr_t (*get_state)(GadgetRecord* g);
    void (*set_state)(GadgetRecord* g, intptr_t state);
    char* (*get_text)(GadgetRecord* g, int32_t at);
    void (*set_text)(GadgetRecord* g, const char* text);
    int32_t (*add_item)(GadgetRecord* g, int32_t position, const char* text, HANDLE image);
    int32_t (*add_item_ex)(GadgetRecord* g, int32_t position, const char* text, HANDLE image,
                           int32_t flags);
    void (*remove_item)(GadgetRecord* g, int32_t index);
    void (*clear_items)(GadgetRecord* g);
    void (*resize)(GadgetRecord* g, int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t (*count_items)(GadgetRecord* g);
    int32_t (*get_item_state)(GadgetRecord* g, int32_t index);
    void (*set_item_state)(GadgetRecord* g, int32_t index, int32_t state);
    char* (*get_item_text)(GadgetRecord* g, int32_t index, int32_t unused, int32_t at);
    int32_t (*set_item_text)(GadgetRecord* g, int32_t index, const char* text, int32_t unused);
    void (*open_list)(GadgetRecord* g);
    int32_t (*get_x)(GadgetRecord* g);
    int32_t (*get_y)(GadgetRecord* g);
    int32_t (*get_width)(GadgetRecord* g);
    int32_t (*get_height)(GadgetRecord* g);
    void (*hide)(GadgetRecord* g, int32_t hide);
    void (*set_color)(GadgetRecord* g, int32_t which, int32_t color);
    int32_t (*get_color)(GadgetRecord* g, int32_t which);
    void (*set_item_data)(GadgetRecord* g, int32_t index, intptr_t value);
    intptr_t (*get_item_data)(GadgetRecord* g, int32_t index);
    // A kind whose own window procedure sits right under the common gadget procedure names it
    // here, with the same procedure taking the record the common procedure has already found
    // (so a message does not look the gadget up twice). Both or neither.
    WNDPROC window_proc;
    LRESULT (*record_proc)(GadgetRecord* g, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
};

struct GadgetListState {
    HWND parent;
    HFONT font;
    HWND* stack;
    int32_t depth;
    int32_t stack_capacity;
};

// ---- start-up and end ----
void gad_init();
void gad_end();

// ---- generic operations ----
void gad_set_color(ObjNumber number, int32_t which, int32_t color);
int32_t gad_get_color(ObjNumber number, int32_t which);
void gad_set_font(ObjNumber number, HFONT font);  // font (HFONT)-1: the default GUI font
void gad_hide(ObjNumber number, int32_t hide);
intptr_t gad_get_state(ObjNumber number);
void gad_set_state(ObjNumber number, intptr_t state);
char* gad_get_text(ObjNumber number, int32_t at);
void gad_set_text(ObjNumber number, const char* text);
int32_t gad_add_item(ObjNumber number, int32_t position, const char* text);
void gad_remove_item(ObjNumber number, int32_t index);
void gad_clear_items(ObjNumber number);
int32_t gad_count_items(ObjNumber number);
int32_t gad_get_item_state(ObjNumber number, int32_t index);
void gad_set_item_state(ObjNumber number, int32_t index, int32_t state);
char* gad_get_item_text(ObjNumber number, int32_t index, int32_t at);
int32_t gad_set_item_text(ObjNumber number, int32_t index, const char* text);
void gad_set_item_data(ObjNumber number, int32_t index, intptr_t value);
intptr_t gad_get_item_data(ObjNumber number, int32_t index);
void gad_resize(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t gad_x(ObjNumber number);
int32_t gad_y(ObjNumber number);
HWND gad_handle(ObjNumber number);
void gad_close_list();
void gad_open_list(ObjNumber number);

// ---- kinds (creation returns the HWND, or the new number for -1; 0 on failure) ----
intptr_t gad_image(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                   HANDLE image);
intptr_t gad_image_ex(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                      HANDLE image, uint32_t ex_style);
intptr_t gad_text(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                  const char* text);
intptr_t gad_text_ex(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                     const char* text, uint32_t flags);
intptr_t gad_checkbox(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                      const char* text, uint32_t flags = 0);
intptr_t gad_link(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                  const char* text, COLORREF hover_color, uint32_t flags = 0);
intptr_t gad_container(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t flags = 0);
intptr_t gad_listbox(ObjNumber number, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t flags = 0);

// ---- the colour extension (the transparent background of the player's link) ----
constexpr int32_t kColorUnchanged = -16777215;
constexpr int32_t kColorTransparent = static_cast<int32_t>(0xFF000000u);
void gad_init_colors_ex();
void gad_end_colors_ex();
void gad_set_colors_ex(ObjNumber number, int32_t front, int32_t back);

// ---- for the kinds ----
extern ObjectTable* gad_table;
extern GadgetListState* gad_list;
intptr_t gad_finish_create(ObjNumber number, GadgetRecord* record, HWND hwnd,
                           const GadgetKind* kind);
void gad_post_event(HWND control, int32_t type);
HBRUSH gad_brush_get(int32_t color);
void gad_brush_release(HBRUSH brush);
void gad_list_push(HWND window);
void gad_list_switch(HWND window);
void gad_set_color_common(GadgetRecord* g, int32_t which, int32_t color);
int32_t gad_get_color_common(GadgetRecord* g, int32_t which);
// The record of a live gadget, or 0.
GadgetRecord* gad_lookup(ObjNumber number);
