// Texts measured and rendered, kept on the thread between drawings: the ticker draws the same
// text every tick and the time read-out two texts, of which one changes once a second. An
// entry holds what GDI gave for a text in a font: its extent and, once drawn, its coverage
// rendered from x = 0 (text is drawn at whole pixels, so a text drawn further left is the same
// pixels further left).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "runtime/image/compose.h"

// A font as the entries know it: its handle and its LOGFONT. A GDI font never changes, and a
// handle that comes back for another font with the same LOGFONT renders the same glyphs.
struct FontId {
    HFONT handle;
    LOGFONTA log;
};

struct TextEntry {
    FontId font{};
    std::string text;
    SIZE extent{};  // GetTextExtentPoint32A
    // The coverage of the rendering (width x height: the extent with the overhang added);
    // empty until the text is drawn.
    bool rendered = false;
    int32_t width = 0, height = 0;
    std::vector<uint16_t> coverage;
    // Colours made from the coverage for text whose colours are fixed (text_colours), for
    // these front and back colours (0xBBGGRR).
    bool coloured = false;
    uint32_t front = 0, back = 0;
    std::vector<uint8_t> colours;
    uint64_t last_use = 0;

    CoverageView coverage_view() const {
        return CoverageView{coverage.data(), width, height, width};
    }
};

// The entry of a text in a font, measured with `dc` (which has the font selected) when it is
// not kept; null when GDI cannot measure it. Valid until the next call on this thread.
TextEntry* text_entry(HDC dc, const FontId& font, const char* text, int32_t length);

// Renders the entry's text white on black from x = 0 with `dc` (the font selected, opaque
// black background, white text, alignment 0) into a buffer of the thread's that is selected
// into the DC meanwhile, and keeps its coverage. False when the text is too large for that
// buffer or GDI fails; the DC keeps its own bitmap either way.
bool text_render(HDC dc, TextEntry* entry, int32_t overhang);
