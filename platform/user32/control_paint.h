// The look of the platform's own controls, in one place: the controls compute their state and
// call these painters. Everything draws through gdi32 onto the DC it is given.
#pragma once

#include <string_view>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/user32.h"

namespace user::look {

void fill(HDC dc, const RECT& r, COLORREF colour);
void frame(HDC dc, const RECT& r, COLORREF colour);

// Text wrapped at word boundaries and aligned by SS_LEFT, SS_CENTER or SS_RIGHT, in the DC's
// current colours, mode and font. "&" underlines the next character unless no_prefix.
void wrapped_text(HDC dc, const RECT& r, std::string_view text, DWORD align, bool no_prefix);
// The height wrapped_text needs for the text at the given width.
int wrapped_text_height(HDC dc, int width, std::string_view text);

// A check box and its label; check is BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void check_box(HDC dc, const RECT& client, std::string_view text, UINT check, bool pushed,
               bool enabled, bool focused);
void push_button(HDC dc, const RECT& client, std::string_view text, bool pushed, bool is_default,
                 bool enabled);

// One list box row: the text on the row's colours (highlighted when selected).
void list_row(HDC dc, const RECT& r, std::string_view text, bool selected, bool caret);

// A vertical scroll bar: arrows at both ends, a track, and a thumb sized by page / total.
struct ScrollBar {
    RECT bar{}, up{}, down{}, track{}, thumb{};
};
ScrollBar scroll_bar_layout(const RECT& bar, int pos, int page, int total);
void scroll_bar(HDC dc, const ScrollBar& parts, bool enabled);

// The message box icon for an MB_ICON* style, kIconSize square at (x, y).
constexpr int kIconSize = 32;
void message_icon(HDC dc, int x, int y, UINT icon_style);

}  // namespace user::look
