// State shared by the window library's sources.
#pragma once

#include "runtime/window/window.h"

extern ObjectTable* wnd_table;
extern EventState* wnd_events;
extern const WndGadgetHooks* wnd_hooks;
extern HICON wnd_class_icon;
extern HCURSOR wnd_class_cursor;

// The property every program window carries: its number + 1.
constexpr const char* kWindowIdProp = "KT_WindowID";

// The record under a number, or 0 (also before `wnd_init`).
WindowRecord* wnd_lookup(ObjNumber number);
// Writes "WindowClass_<number>" into buffer (at least 32 bytes).
void wnd_class_name(ObjNumber number, char* buffer);
// Moves the focus to the next (forward) or previous tab stop of the active window.
void wnd_move_focus(bool forward);
