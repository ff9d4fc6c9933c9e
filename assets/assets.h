// The player's artwork, carried inside the program: the five skin pictures (PNG) and the
// Glyphwire display font (TrueType). The bytes are the committed files in assets/skins and
// assets/font, built into the library at compile time.
#pragma once

#include <cstddef>

struct EmbeddedData {
    const unsigned char* begin;
    const unsigned char* end;

    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

// Image 2: 250x73 RGB main skin with the blue display panel and the six button glyphs.
EmbeddedData asset_main_skin();
// Image 3: the same skin with a red display panel, shown while recording.
EmbeddedData asset_recording_skin();
// Image 13: 23x23 RGBA soft red frame, the hover mark of the skin buttons.
EmbeddedData asset_hover_frame();
// Image 27: 3x14 RGBA blue gradient column behind each level bar.
EmbeddedData asset_bar_gradient();
// Image 33: 250x330 RGB playlist window skin.
EmbeddedData asset_playlist_skin();
// "Glyphwire", the display font written to the fonts folder at start-up.
EmbeddedData asset_glyphwire_font();
