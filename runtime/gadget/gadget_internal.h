// Shared by the gadget library's sources.
#pragma once

#include "runtime/gadget/gadget.h"
#include "runtime/window/window.h"

constexpr const char* kGadgetIdProp = "KT_ID";

// The gadget record that owns a control window, or 0 when the control is not a live gadget of
// the program (its "KT_ID" must equal its GWL_ID).
GadgetRecord* gad_record_of(HWND control);
// The common gadget procedure installed over every gadget's control.
LRESULT gad_common_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// CreateWindowExA into the current gadget list with id -1.
HWND gad_create_control(uint32_t ex_style, const char* cls, const char* text, uint32_t style,
                        int32_t x, int32_t y, int32_t width, int32_t height);
// Claims the record under number (destroying a previous gadget there).
GadgetRecord* gad_claim(ObjNumber number);
// The number of a claimed record (the record's address for -1).
ObjNumber gad_number_of(ObjNumber requested, GadgetRecord* record);
// Reads SM_CXDRAG/SM_CYDRAG once.
void gad_drag_threshold(int32_t* cx, int32_t* cy);
// Start-up of the brush cache (its lock) and of the gadget-list state.
void gad_brush_cache_init();
void gad_list_state_init();
