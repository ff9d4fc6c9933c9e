/*
 * Draws the platform's built-in controls with plain gdi32 calls. Every shape is made of solid
 * rectangles painted through fill, which creates and deletes one brush per call. All label text
 * goes through wrapped_text: it first strips the "&" markers, then has wrap break the text into
 * lines measured in the DC's current font, and draws the lines top to bottom. Check boxes,
 * buttons, list rows, scroll bars and message box icons are built from these pieces, and
 * scroll_bar_layout computes the bar's parts separately from drawing them. list_row and draw_glyph
 * restore the DC state they change, but check_box and push_button leave their text colour or mode
 * set.
 */
#include "platform/user32/control_paint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace user::look {
namespace {

constexpr COLORREF kBorder = RGB(122, 122, 122);
constexpr COLORREF kCheckMark = RGB(32, 32, 32);
// kAccent frames the default button and fills the question and information icons.
constexpr COLORREF kAccent = RGB(0, 103, 192);

// size starts zeroed, so a failed measurement reads as 0 pixels.
int text_width(HDC dc, std::string_view s) {
    SIZE size{};
    GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &size);
    return size.cx;
}

int line_height(HDC dc) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Lines are stacked by this height with no extra leading.
    return tm.tmHeight;
}

// The text without its "&" markers, and the position of the underlined character (or npos).
struct Prefixed {
    std::string text;
    // With several single "&" markers, the last one wins.
    size_t underline = std::string::npos;
};

// "&&" gives a literal "&" with no underline, and an "&" as the last character is kept as it is.
// For example, "&Save" gives "Save" with underline 0, and "A&&B" gives "A&B" with npos.
Prefixed strip_prefix(std::string_view s, bool no_prefix) {
    Prefixed out;
    if (no_prefix) {
        out.text = s;
        return out;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&') out.underline = out.text.size();
        }
        out.text += s[i];
    }
    return out;
}

// Breaks at newlines and between words; a word wider than the width keeps its own line and
// is cut off by the clip.
std::vector<std::string> wrap(HDC dc, int width, std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    // The loop runs once more when i equals the size, so text after the last separator is handled.
    // For "ab cd" where only "ab" fits, the result is {"ab", "cd"}. Empty text gives one empty
    // line.
    while (i <= text.size()) {
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(i, end - i);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A word moves to a new line only when the line already holds something. A single word
        // wider than the width therefore stays on its own line.
        if (!line.empty() && text_width(dc, candidate) > width) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = candidate;
        }
        // A newline always ends the line, even an empty one, so "a\n\nb" gives {"a", "", "b"}.
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        i = end + 1;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

void underline(HDC dc, int x, int y, std::string_view line, size_t at) {
    // The underline spans one character: it runs from the width of the text before it to the width
    // including it. It is drawn as a one-pixel row just above y, in the text colour.
    int from = x + text_width(dc, line.substr(0, at));
    int to = x + text_width(dc, line.substr(0, at + 1));
    RECT r{from, y - 1, to, y};
    fill(dc, r, GetTextColor(dc));
}

void fill_rows(HDC dc, int x, int y, int size, COLORREF colour, bool triangle) {
    double c = size / 2.0;
    // Each row is a span centred on size / 2. For size 32, circle row 0 has dy -15.5 and a
    // half-width of about 3.97, so it spans x+12 to x+20. Triangle row 0 has a half-width of 0.5
    // and covers only x+15.
    for (int row = 0; row < size; ++row) {
        double half;
        if (triangle) {
            half = c * (row + 1) / size;
        } else {
            double dy = row + 0.5 - c;
            half = dy * dy < c * c ? std::sqrt(c * c - dy * dy) : 0;
        }
        RECT r{x + static_cast<int>(c - half), y + row, x + static_cast<int>(c + half + 0.5),
               y + row + 1};
        fill(dc, r, colour);
    }
}

void draw_glyph(HDC dc, int x, int y, char glyph, COLORREF colour) {
    // A new 22-pixel-high bold font is made on every call. It is deleted after the DC's font, mode
    // and colour are put back.
    HFONT font = CreateFontA(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old_colour = SetTextColor(dc, colour);
    std::string_view s(&glyph, 1);
    int w = text_width(dc, s);
    // The glyph is centred in the icon square and then lowered by 2 pixels.
    TextOutA(dc, x + (kIconSize - w) / 2, y + (kIconSize - line_height(dc)) / 2 + 2, &glyph, 1);
    SetTextColor(dc, old_colour);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old);
    DeleteObject(font);
}

}  // namespace

void fill(HDC dc, const RECT& r, COLORREF colour) {
    // One brush is created for each fill and deleted straight afterwards.
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void frame(HDC dc, const RECT& r, COLORREF colour) {
    // The four one-pixel strips lie inside r, so the frame covers r's outermost pixels and nothing
    // outside it.
    fill(dc, {r.left, r.top, r.right, r.top + 1}, colour);
    fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
    fill(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
    fill(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

void wrapped_text(HDC dc, const RECT& r, std::string_view text, DWORD align, bool no_prefix) {
    Prefixed p = strip_prefix(text, no_prefix);
    int height = line_height(dc);
    int y = r.top;
    size_t consumed = 0;
    // Wrapping is done on the stripped text, so the "&" markers take no width.
    for (const std::string& line : wrap(dc, r.right - r.left, p.text)) {
        int w = text_width(dc, line);
        int x = r.left;
        // A centred line wider than r starts to the left of r.left.
        if (align == SS_CENTER) x = r.left + (r.right - r.left - w) / 2;
        if (align == SS_RIGHT) x = r.right - w;
        TextOutA(dc, x, y, line.data(), static_cast<int>(line.size()));
        // wrap drops the spaces and newlines between lines, so each line's start is found by
        // searching from the end of the previous line. This keeps a repeated word from matching an
        // earlier copy.
        size_t at = p.text.find(line, consumed);
        if (p.underline != std::string::npos && at != std::string::npos && p.underline >= at &&
            p.underline < at + line.size())
            underline(dc, x, y + height, line, p.underline - at);
        if (at != std::string::npos) consumed = at + line.size();
        y += height;
        // Drawing stops once the next line's top reaches r.bottom, so the last line drawn may
        // extend past the bottom.
        if (y >= r.bottom) break;
    }
}

int wrapped_text_height(HDC dc, int width, std::string_view text) {
    // The height is the number of lines times the line height; for example, three lines in a
    // 16-pixel font need 48 pixels.
    return static_cast<int>(wrap(dc, width, text).size()) * line_height(dc);
}

void check_box(HDC dc, const RECT& client, std::string_view text, UINT check, bool pushed,
               bool enabled, bool focused) {
    int box = 13;
    // The 13-pixel box is centred vertically and sits one pixel in from the left edge.
    int top = client.top + (client.bottom - client.top - box) / 2;
    RECT r{client.left + 1, top, client.left + 1 + box, top + box};
    fill(dc, r, pushed ? RGB(204, 228, 247) : RGB(255, 255, 255));
    frame(dc, r, enabled ? kBorder : RGB(190, 190, 190));
    if (check == BST_CHECKED) {
        // A tick drawn as two thick strokes.
        for (int i = 0; i < 3; ++i)
            fill(dc, {r.left + 3 + i, r.top + 6 + i, r.left + 5 + i, r.top + 8 + i}, kCheckMark);
        for (int i = 0; i < 5; ++i)
            fill(dc, {r.left + 6 + i, r.top + 7 - i, r.left + 8 + i, r.top + 9 - i}, kCheckMark);
    } else if (check == BST_INDETERMINATE) {
        fill(dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, kCheckMark);
    }
    // The grey text colour set for a disabled control stays in the DC after this call.
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT label{r.right + 5, client.top, client.right, client.bottom};
    int h = line_height(dc);
    // The label's top is lowered so that one line is centred; longer text wraps downward from
    // there.
    label.top += std::max(0, (client.bottom - client.top - h) / 2);
    wrapped_text(dc, label, text, SS_LEFT, false);
    if (focused)
        frame(dc, {label.left - 2, label.top, label.right, label.top + h}, RGB(160, 160, 160));
}

void push_button(HDC dc, const RECT& client, std::string_view text, bool pushed, bool is_default,
                 bool enabled) {
    fill(dc, client, pushed ? RGB(204, 228, 247) : RGB(225, 225, 225));
    // The default button is framed in the accent colour. The first line of text is centred
    // vertically, and the DC's mode and text colour are left changed.
    frame(dc, client, is_default ? kAccent : kBorder);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT r = client;
    r.top += std::max(0, (client.bottom - client.top - line_height(dc)) / 2);
    wrapped_text(dc, r, text, SS_CENTER, false);
}

void list_row(HDC dc, const RECT& r, std::string_view text, bool selected, bool caret) {
    COLORREF old_text = GetTextColor(dc), old_back = GetBkColor(dc);
    if (selected) {
        fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    }
    int mode = SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, r.left + 2, r.top, text.data(), static_cast<int>(text.size()));
    SetBkMode(dc, mode);
    // The caret frame is drawn only on rows that are not selected. The DC's colours and mode are
    // restored afterwards.
    if (caret && !selected) frame(dc, r, RGB(160, 160, 160));
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_back);
}

ScrollBar scroll_bar_layout(const RECT& bar, int pos, int page, int total) {
    ScrollBar s;
    s.bar = bar;
    int w = bar.right - bar.left;
    // Each arrow is square, but on a bar shorter than twice its width each arrow takes half the
    // height.
    int arrow = std::min(w, (bar.bottom - bar.top) / 2);
    s.up = {bar.left, bar.top, bar.right, bar.top + arrow};
    s.down = {bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    s.track = {bar.left, s.up.bottom, bar.right, s.down.top};
    int track = s.track.bottom - s.track.top;
    if (total <= 0 || page >= total || track <= 0) {
        s.thumb = {bar.left, s.track.top, bar.right, s.track.top};
        return s;
    }
    // The thumb is proportional to page / total and at least 8 pixels, or the whole track if that
    // is shorter. For track 100, page 10 and total 50: the thumb is 20 pixels, the range is 40,
    // and pos 20 puts the top 80 * 20 / 40 = 40 pixels down. The product is computed in int64_t.
    int thumb = std::max(std::min(track, 8), track * page / total);
    int range = total - page;
    int top = s.track.top + static_cast<int>(static_cast<int64_t>(track - thumb) * pos / range);
    s.thumb = {bar.left + 2, top, bar.right - 2, top + thumb};
    return s;
}

void scroll_bar(HDC dc, const ScrollBar& s, bool enabled) {
    fill(dc, s.bar, RGB(240, 240, 240));
    COLORREF arrow = enabled ? RGB(96, 96, 96) : RGB(190, 190, 190);
    int cx = (s.bar.left + s.bar.right) / 2;
    // Each arrow is four rows widening from 1 to 7 pixels. The up arrow widens downward so its
    // point is on top, and the down arrow has its point at the bottom.
    for (int i = 0; i < 4; ++i) {
        int uy = (s.up.top + s.up.bottom) / 2 - 2 + i;
        int dy = (s.down.top + s.down.bottom) / 2 + 1 - i;
        fill(dc, {cx - i, uy, cx + i + 1, uy + 1}, arrow);
        fill(dc, {cx - i, dy, cx + i + 1, dy + 1}, arrow);
    }
    // An empty thumb, where there is nothing to scroll, is not drawn.
    if (s.thumb.bottom > s.thumb.top) fill(dc, s.thumb, RGB(192, 192, 192));
}

void message_icon(HDC dc, int x, int y, UINT icon_style) {
    // The stop, question and information icons are circles, and the exclamation icon is a triangle
    // with its glyph 3 pixels lower. Any other style draws nothing.
    switch (icon_style & MB_ICONMASK) {
        case MB_ICONHAND:
            fill_rows(dc, x, y, kIconSize, RGB(212, 42, 42), false);
            draw_glyph(dc, x, y, 'X', RGB(255, 255, 255));
            break;
        case MB_ICONQUESTION:
            fill_rows(dc, x, y, kIconSize, kAccent, false);
            draw_glyph(dc, x, y, '?', RGB(255, 255, 255));
            break;
        case MB_ICONEXCLAMATION:
            fill_rows(dc, x, y, kIconSize, RGB(252, 200, 40), true);
            draw_glyph(dc, x, y + 3, '!', RGB(0, 0, 0));
            break;
        case MB_ICONASTERISK:
            fill_rows(dc, x, y, kIconSize, kAccent, false);
            draw_glyph(dc, x, y, 'i', RGB(255, 255, 255));
            break;
        default:
            break;
    }
}

}  // namespace user::look
