// Fonts and text: face resolution, heights at 96 dpi, extents against drawn pixels, the two
// background modes, alignment, fonts added with AddFontResourceA, Cyrillic.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/gdi32/canvas.h"

using gdi_test::Canvas;

namespace {

HFONT make_font(const char* face, int height, int weight = FW_NORMAL,
                DWORD quality = DEFAULT_QUALITY, DWORD underline = 0, DWORD strike = 0) {
    return CreateFontA(height, 0, 0, 0, weight, 0, underline, strike, DEFAULT_CHARSET, 0, 0,
                       quality, 0, face);
}

// A canvas with white text on black, as the drawing layer renders text.
struct TextCanvas : Canvas {
    // Canvas(w, h, 24) gives a 24-bit surface, and the previous font is kept in old_font for the
    // destructor. White text on a black background means a lit pixel's channels carry the glyph
    // coverage directly.
    TextCanvas(int w, int h, HFONT f) : Canvas(w, h, 24) {
        old_font = SelectObject(dc, f);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
    }
    // Puts back the font that was selected before construction, so the HFONT passed in is no
    // longer selected in dc once the canvas is gone and the test can DeleteObject it.
    ~TextCanvas() { SelectObject(dc, old_font); }
    // The length comes from strlen, so s must be NUL-terminated and the terminator is never drawn.
    // The result of TextOutA is ignored here.
    void out(int x, int y, const char* s) {
        TextOutA(dc, x, y, s, static_cast<int>(std::strlen(s)));
    }
    // Width and height of s in logical units with the selected font. sz stays zero if the call
    // fails, and an empty string gives cx 0.
    SIZE extent(const char* s) {
        SIZE sz{};
        GetTextExtentPoint32A(dc, s, static_cast<int>(std::strlen(s)), &sz);
        return sz;
    }
    // Columns [first, last] that hold any lit pixel; first > last when none.
    std::pair<int, int> lit_columns() const {
        // The mask 0xFFFFFF drops the top byte, so only colour counts as lit.
        int first = w, last = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px(x, y) & 0xFFFFFF) first = std::min(first, x), last = std::max(last, x);
        return {first, last};
    }
    // Reads the selected font's face name into a zeroed 64-byte buffer. A failed call leaves the
    // buffer empty and returns an empty string.
    std::string face() {
        char name[64] = {};
        GetTextFaceA(dc, sizeof name, name);
        return name;
    }
    // Whatever SelectObject returned in the constructor; the destructor selects it back.
    HGDIOBJ old_font;
};

// Selects f on a throwaway 1x1 canvas only to read its metrics. The canvas unselects f on return,
// so f still belongs to the caller. If GetTextMetricsA fails, EXPECT_TRUE reports it and zeroed
// metrics come back.
TEXTMETRICA metrics_of(HFONT f) {
    TextCanvas c(1, 1, f);
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(c.dc, &tm));
    return tm;
}

}  // namespace

// Each row asks for a face and expects the family the font system substitutes, and the lowercase
// row shows that matching ignores case. A null family only requires that some face is chosen.
TEST(FontResolution, WindowsFacesMapToTheirInstalledSubstitutes) {
    struct Row {
        const char* asked;
        const char* family;
    } rows[] = {{"Arial", "Liberation Sans"},
                {"Tahoma", "DejaVu Sans"},
                {"arial", "Liberation Sans"},
                {"Courier New", "Liberation Mono"},
                {"No Such Face 123", nullptr}};
    for (const Row& r : rows) {
        HFONT f = make_font(r.asked, -12);
        // The temporary canvas selects f, reads the face and unselects f by the end of this
        // statement, before DeleteObject runs.
        std::string face = TextCanvas(1, 1, f).face();
        if (r.family)
            EXPECT_EQ(face, r.family) << r.asked;
        else
            EXPECT_FALSE(face.empty()) << "an unknown face still gets a font";
        DeleteObject(f);
    }
}

// Negative heights ask for the character height (cell minus internal leading), positive ones
// for the cell, at 96 dpi: 10 pt = -13, 7 pt = -9.
TEST(FontHeights, NegativeIsCharacterHeightPositiveIsCell) {
    struct Row {
        const char* face;
        int height;
    } rows[] = {{"Arial", -13}, {"Arial", -9},  {"Tahoma", -9}, {"Tahoma", -13},
                {"Arial", 16},  {"Tahoma", 20}, {"Arial", 11}};
    for (const Row& r : rows) {
        HFONT f = make_font(r.face, r.height);
        TEXTMETRICA tm = metrics_of(f);
        if (r.height < 0)
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -r.height) << r.face << r.height;
        else
            EXPECT_EQ(tm.tmHeight, r.height) << r.face << r.height;
        // Ascent plus descent must make up the whole cell, with no gap or overlap.
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        DeleteObject(f);
    }
    // Larger requests never give smaller fonts.
    EXPECT_LT(metrics_of(make_font("Arial", -9)).tmHeight,
              metrics_of(make_font("Arial", -13)).tmHeight);
}

// SYSTEM_FONT is checked by cell height and weight, and DEFAULT_GUI_FONT by character height.
// Average widths are only held within a range.
TEST(FontHeights, StockFontsHaveTheUsualSizes) {
    TEXTMETRICA sys = metrics_of(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    EXPECT_EQ(sys.tmHeight, 16);
    EXPECT_EQ(sys.tmWeight, FW_BOLD);
    EXPECT_GE(sys.tmAveCharWidth, 6);
    EXPECT_LE(sys.tmAveCharWidth, 9);
    TEXTMETRICA gui = metrics_of(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    // Cell height minus internal leading is the character height, the same measure a negative
    // request asks for.
    EXPECT_EQ(gui.tmHeight - gui.tmInternalLeading, 11);
    EXPECT_GE(gui.tmAveCharWidth, 5);
    EXPECT_LE(gui.tmAveCharWidth, 7);
}

// The last lit column must fall inside the extent and within 3 pixels of its end, and the first
// may sit up to 2 pixels right of the start. For example, with hello.cx = 75 the last lit column
// must be 82, 83 or 84.
TEST(TextExtent, MatchesTheDrawnWidthAndAddsUp) {
    HFONT f = make_font("Arial", -13);
    TextCanvas c(200, 30, f);
    SIZE hello = c.extent("Hello World"), he = c.extent("Hello "), wo = c.extent("World");
    EXPECT_EQ(hello.cx, he.cx + wo.cx);  // no kerning: extents add
    // The extent's height is the full cell height, not the character height.
    EXPECT_EQ(hello.cy, metrics_of(f).tmHeight);
    EXPECT_EQ(c.extent("").cx, 0);
    // Transparent mode lights only glyph pixels, so lit_columns measures ink rather than the
    // background box.
    SetBkMode(c.dc, TRANSPARENT);
    c.out(10, 5, "Hello World");
    auto [first, last] = c.lit_columns();
    EXPECT_GE(first, 10);
    EXPECT_LE(first, 12);
    EXPECT_LT(last, 10 + hello.cx);
    EXPECT_GE(last, 10 + hello.cx - 3);
    DeleteObject(f);
}

// Runs once per background mode, each time on a fresh green canvas with a blue background colour.
// In OPAQUE mode the whole extent box starting at (5,5) turns blue; in TRANSPARENT mode it stays
// green. The pixels just right of, below and left of the box stay green in both modes.
TEST(TextOut, OpaqueFillsTheTextBoxTransparentLeavesTheBackground) {
    HFONT f = make_font("Arial", -13);
    for (int mode : {OPAQUE, TRANSPARENT}) {
        TextCanvas c(80, 30, f);
        c.fill(0x00FF00);
        SetBkMode(c.dc, mode);
        SetBkColor(c.dc, RGB(0, 0, 255));
        c.out(5, 5, "Ab");
        SIZE sz = c.extent("Ab");
        // Inside the box at its top-left (above every glyph) and outside it.
        EXPECT_EQ(c.px(5, 5), mode == OPAQUE ? 0x0000FFu : 0x00FF00u);
        // Bottom-right pixel of the box. "Ab" has no descender, so this pixel shows background
        // rather than ink.
        EXPECT_EQ(c.px(5 + sz.cx - 1, 5 + sz.cy - 1), mode == OPAQUE ? 0x0000FFu : 0x00FF00u);
        EXPECT_EQ(c.px(5 + sz.cx, 5), 0x00FF00u);
        EXPECT_EQ(c.px(5, 5 + sz.cy), 0x00FF00u);
        EXPECT_EQ(c.px(4, 5), 0x00FF00u);
        // Fewer than all 2400 pixels are pure green, blue or white, so at least one pixel holds a
        // blended colour.
        EXPECT_EQ(c.count(0x00FF00) + c.count(0x0000FF) + c.count(0xFFFFFF) < 80 * 30, true)
            << "anti-aliasing blends edge pixels";
    }
    DeleteObject(f);
}

// Each row bounds the lit columns for text drawn at x = 50: TA_LEFT starts the box there, TA_RIGHT
// ends it there, and TA_CENTER puts its middle there. For example, if "MMM" measured 30, TA_LEFT
// allows last in 76..79, TA_RIGHT in 46..49, and TA_CENTER in 61..66.
TEST(TextOut, AlignmentPlacesTheTextBox) {
    HFONT f = make_font("Arial", -13);
    struct Row {
        UINT align;
        int x_first_max, x_last_min, x_last_max;
    };
    // The extent is measured on a separate canvas because the row bounds are built before any
    // drawing canvas exists.
    TextCanvas probe(1, 1, f);
    SIZE sz = probe.extent("MMM");
    TEXTMETRICA tm = metrics_of(f);
    const Row rows[] = {{TA_LEFT, 52, 50 + sz.cx - 4, 50 + sz.cx - 1},
                        {TA_RIGHT, 52 - sz.cx, 46, 49},
                        {TA_CENTER, 52 - sz.cx / 2, 50 + sz.cx / 2 - 4, 50 + sz.cx / 2 + 1}};
    for (const Row& r : rows) {
        // A fresh canvas for each row, so ink and the alignment from an earlier row do not carry
        // over.
        TextCanvas c(120, 60, f);
        SetTextAlign(c.dc, r.align);
        c.out(50, 20, "MMM");
        auto [first, last] = c.lit_columns();
        EXPECT_LE(first, r.x_first_max) << r.align;
        EXPECT_GE(last, r.x_last_min) << r.align;
        EXPECT_LE(last, r.x_last_max) << r.align;
    }
    // TA_BASELINE: "M" sits on the baseline, so its lowest lit row is just above y.
    TextCanvas c(120, 60, f);
    // With TA_BASELINE, y = 30 names the baseline row, so the ink of "M" ends on row 29.
    SetTextAlign(c.dc, TA_BASELINE);
    SetBkMode(c.dc, TRANSPARENT);
    c.out(10, 30, "M");
    int lowest = -1;
    // Unlike lit_columns, any nonzero pixel counts here. The last row scanned that holds one is
    // the lowest.
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.px(x, y)) lowest = y;
    EXPECT_EQ(lowest, 29);
    EXPECT_GT(tm.tmAscent, 0);
    DeleteObject(f);
}

// With TA_UPDATECP, TextOutA ignores its x and y and draws at the current position (3,0) set by
// MoveToEx, then advances that position by the string's width. The second MoveToEx hands back the
// advanced position in p; for example, an "ab" extent of 13 gives 16.
TEST(TextOut, UpdateCpAdvancesTheCurrentPosition) {
    HFONT f = make_font("Arial", -13);
    TextCanvas c(100, 20, f);
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 3, 0, nullptr);
    c.out(0, 0, "ab");
    POINT p{};
    MoveToEx(c.dc, 0, 0, &p);
    EXPECT_EQ(p.x, 3 + c.extent("ab").cx);
    DeleteObject(f);
}

TEST(TextOut, ClipsAtAnyPosition) {
    HFONT f = make_font("Arial", -13);
    TextCanvas c(30, 10, f);
    // Extreme x values with y near INT_MAX, and INT_MIN for both with right/bottom alignment, must
    // still report success while drawing nothing visible.
    for (int x : {-5, INT_MIN, INT_MAX, -1000000})
        EXPECT_TRUE(TextOutA(c.dc, x, INT_MAX - 1, "Hello", 5));
    EXPECT_TRUE(TextOutA(c.dc, INT_MIN, INT_MIN, "Hello", 5));
    SetTextAlign(c.dc, TA_RIGHT | TA_BOTTOM);
    EXPECT_TRUE(TextOutA(c.dc, INT_MIN, INT_MIN, "Hello", 5));
    // A negative count, or a null string with a positive count, must fail.
    EXPECT_FALSE(TextOutA(c.dc, 0, 0, "Hello", -1));
    EXPECT_FALSE(TextOutA(c.dc, 0, 0, nullptr, 3));
    // Shifted left: the visible part starts at column 0.
    TextCanvas d(30, 20, f);
    // "W" drawn from x = -3 loses its leftmost columns, and the rest of its ink must reach column
    // 0.
    d.out(-3, 0, "W");
    EXPECT_EQ(d.lit_columns().first, 0);
    DeleteObject(f);
}

// Because the text is white on black, every pixel must have equal blue and red channels. The blue
// channel is collected as the coverage level. More than 40 lit pixels show that the text was
// drawn, and more than 8 distinct levels, zero included, show blended edges.
TEST(TextOut, CyrillicIsDrawnWithGreyLevels) {
    HFONT f = make_font("Tahoma", -9);
    TextCanvas c(80, 16, f);
    c.out(0, 0, "Ёё№ Идёт");
    std::set<uint32_t> levels;
    int lit = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            uint32_t p = c.px(x, y);
            EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << "white text stays grey";
            levels.insert(p & 0xFF);
            lit += (p & 0xFF) != 0;
        }
    EXPECT_GT(lit, 40);
    EXPECT_GT(levels.size(), 8u) << "anti-aliased edges have intermediate coverage";
    DeleteObject(f);
}

// With NONANTIALIASED_QUALITY every pixel must be either black background or white ink, never an
// intermediate level.
TEST(TextOut, NonAntialiasedQualityIsBiLevel) {
    HFONT f = make_font("Tahoma", -11, FW_NORMAL, NONANTIALIASED_QUALITY);
    TextCanvas c(80, 16, f);
    c.out(0, 0, "Ёё Hello");
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) EXPECT_TRUE(c.px(x, y) == 0 || c.px(x, y) == 0xFFFFFF);
    DeleteObject(f);
}

// Makes one font with underline only and one with strike-out only. For each, at least one row must
// be white across the whole extent of "i i", which the gaps between the narrow glyphs would
// otherwise break.
TEST(TextOut, UnderlineAndStrikeOutDrawFullLines) {
    for (bool strike : {false, true}) {
        // !strike turns underline on for the first pass, and strike turns strike-out on for the
        // second.
        HFONT f = make_font("Arial", -13, FW_NORMAL, DEFAULT_QUALITY, !strike, strike);
        TextCanvas c(60, 20, f);
        c.out(0, 0, "i i");
        int width = c.extent("i i").cx;
        int full_rows = 0;
        for (int y = 0; y < c.h; ++y) {
            int n = 0;
            for (int x = 0; x < width; ++x) n += c.px(x, y) == 0xFFFFFF;
            full_rows += n == width;
        }
        EXPECT_GE(full_rows, 1) << (strike ? "strike-out" : "underline");
        DeleteObject(f);
    }
}

// A font file added with AddFontResourceA is found by its own family name first. The fixture is
// an installed TTF copied with its family renamed, so fontconfig cannot know the name.
TEST(AddFontResource, AddedFaceIsFoundByItsFamilyName) {
    const char* source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(source, std::ios::binary);
    if (!in) GTEST_SKIP() << "no DejaVu Sans";
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "DejaVu Sans", to = "Glyphtest Q";
    std::string from16, to16;
    // Builds the big-endian UTF-16 form of both names by putting a zero byte before each ASCII
    // character, the form TrueType name records commonly use.
    for (size_t i = 0; i < from.size(); ++i)
        from16 += '\0', from16 += from[i], to16 += '\0', to16 += to[i];
    // Replaces every occurrence of both forms. Both names have 11 characters, so no byte offset in
    // the file moves.
    for (auto [a, b] : {std::pair{from, to}, std::pair{from16, to16}})
        for (size_t p = data.find(a); p != std::string::npos; p = data.find(a, p))
            data.replace(p, a.size(), b);
    // The process id keeps separate test processes from sharing one folder.
    auto dir = std::filesystem::temp_directory_path() / ("gdi_font_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "Glyphtest.TTF").string();
    std::ofstream(path, std::ios::binary) << data;

    HFONT before = make_font("Glyphtest Q", -13);
    {
        TextCanvas c(1, 1, before);
        EXPECT_NE(c.face(), "Glyphtest Q");
    }
    // Registering this file must report 1 font added, and a path that does not exist must report
    // 0.
    EXPECT_EQ(AddFontResourceA(path.c_str()), 1);
    EXPECT_EQ(AddFontResourceA((dir / "missing.ttf").string().c_str()), 0);
    // Asked in lowercase, so the lookup of the added family must ignore case.
    HFONT after = make_font("glyphtest q", -13);
    {
        TextCanvas c(60, 20, after);
        EXPECT_EQ(c.face(), "Glyphtest Q");
        c.out(0, 0, "Ёж");
        EXPECT_GT(c.lit_columns().second, 0);
    }
    // Once removed, the name must resolve to some other face again. All three fonts are deleted
    // only at the end, after every canvas has unselected them.
    EXPECT_TRUE(RemoveFontResourceA(path.c_str()));
    HFONT removed = make_font("Glyphtest Q", -13);
    {
        TextCanvas c(1, 1, removed);
        EXPECT_NE(c.face(), "Glyphtest Q");
    }
    for (HFONT f : {before, after, removed}) DeleteObject(f);
    std::filesystem::remove_all(dir);
}
