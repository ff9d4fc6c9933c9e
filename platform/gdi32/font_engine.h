// Fonts behind GDI: face resolution (fonts added with AddFontResourceA first, then
// fontconfig), FreeType instances with their Windows-style metrics, and a glyph cache per
// instance indexed by Windows-1251 byte. Everything here runs under engine_mutex().
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi32/gdi32.h"

struct FT_FaceRec_;

namespace rt::gdi {

// One rendered character: coverage rows (0..255, width bytes each) placed with its top-left
// at (pen + left, baseline - top).
struct Glyph {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t advance = 0;
    std::vector<uint8_t> coverage;
};

struct FaceMatch {
    std::string file;  // UTF-8 path
    int index = 0;
    std::string family;  // UTF-8
    bool bold = false;
    bool italic = false;
};

class FontInstance {
  public:
    FontInstance(FT_FaceRec_* face, const FaceMatch& match, const LOGFONTA& lf);
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    // The glyph of one Windows-1251 byte, rendered on first use and kept.
    const Glyph& glyph(unsigned char byte);

    TEXTMETRICA metrics{};
    std::string family;
    // Lines below (underline) and above (strike-out) the baseline, in pixels.
    int32_t underline_offset = 1, underline_thickness = 1;
    int32_t strike_offset = 3, strike_thickness = 1;

  private:
    void size_face(const LOGFONTA& lf);
    void measure(const LOGFONTA& lf);
    void render(Glyph* g, unsigned char byte);

    FT_FaceRec_* face_;
    bool embolden_ = false, oblique_ = false, mono_ = false;
    double em_ = 0, em_x_ = 0;  // pixels per em, vertically and horizontally
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

std::mutex& engine_mutex();

// The instance for a LOGFONT, shared by every font object that asks for the same face and
// size; null when no font at all can be loaded.
std::shared_ptr<FontInstance> realize_font(const LOGFONTA& lf);

// Registers a font file's faces for this process (path in UTF-8); returns the number of faces.
int add_font_file(const std::string& path);
bool remove_font_file(const std::string& path);

}  // namespace rt::gdi
