// The Glyphwire font as the platform's text layer will see it: FreeType opens the embedded
// bytes, finds the family by name, maps every character the player can show, and draws them
// crisp at 13 pixels (10 pt at 96 dpi).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "gtest/gtest.h"
#include "platform/common/cp1251.h"

namespace {

class Glyphwire : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        EmbeddedData font = asset_glyphwire_font();
        ASSERT_EQ(
            FT_New_Memory_Face(library_, font.begin, static_cast<FT_Long>(font.size()), 0, &face_),
            0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face_, 0, 13), 0);
    }
    void TearDown() override {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    // Renders one character in grey levels; returns the number of inked pixels, and sets
    // `grey` when any pixel is neither empty nor full.
    int render(char32_t c, bool* grey = nullptr) {
        FT_UInt index = FT_Get_Char_Index(face_, c);
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) return -1;
        const FT_Bitmap& bm = face_->glyph->bitmap;
        int ink = 0;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                unsigned char v = bm.buffer[y * bm.pitch + x];
                ink += v != 0;
                if (grey && v != 0 && v != 255) *grey = true;
            }
        return ink;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Every character the player can show: the printable part of its code page, Windows-1251
// (ASCII, А..я, Ё, ё, №, quotes, dashes and the other Cyrillic letters). Blanks are left out.
std::vector<char32_t> shown_characters() {
    std::vector<char32_t> chars;
    for (int byte = 0x21; byte <= 0xFF; ++byte) {
        char32_t c = cp1251::to_unicode(static_cast<unsigned char>(byte));
        if (byte != 0x7F && c != 0xFFFD && c != 0xA0) chars.push_back(c);
    }
    return chars;
}

TEST_F(Glyphwire, NamesItsFamilyAndStyle) {
    EXPECT_EQ(std::string(face_->family_name), "Glyphwire");
    EXPECT_EQ(std::string(face_->style_name), "Regular");
    EXPECT_TRUE(FT_IS_SFNT(face_));
    EXPECT_TRUE(FT_IS_SCALABLE(face_));
}

// Every character is mapped and drawn with ink, in pure on/off pixels: the outlines lie on
// the 13-pixel grid, so nothing is smeared across two pixels.
TEST_F(Glyphwire, DrawsEveryCharacterCrispAtThirteenPixels) {
    for (char32_t c : shown_characters()) {
        bool grey = false;
        int ink = render(c, &grey);
        EXPECT_GT(ink, 0) << "U+" << std::hex << unsigned(c);
        EXPECT_FALSE(grey) << "U+" << std::hex << unsigned(c);
    }
    EXPECT_EQ(shown_characters().size(), 0xFF - 0x20 - 3u);
    for (char32_t blank : {U' ', U'\u00A0'}) {
        EXPECT_EQ(render(blank), 0);
        EXPECT_GT(face_->glyph->advance.x, 0);
    }
}

// Letters that share a shape with a Latin one may share its glyph; the others must not
// collapse onto each other (a mapping fault would give every letter one glyph).
TEST_F(Glyphwire, CyrillicLettersHaveTheirOwnGlyphs) {
    std::vector<FT_UInt> seen;
    for (char32_t c = 0x0410; c <= 0x044F; ++c) seen.push_back(FT_Get_Char_Index(face_, c));
    seen.push_back(FT_Get_Char_Index(face_, 0x0401));
    seen.push_back(FT_Get_Char_Index(face_, 0x0451));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 66);
    EXPECT_NE(FT_Get_Char_Index(face_, U'Б'), FT_Get_Char_Index(face_, U'B'));
    EXPECT_NE(FT_Get_Char_Index(face_, U'Ё'), FT_Get_Char_Index(face_, U'Е'));
}

// A line of text is 13 pixels: 11 above the baseline, 2 below, so it fits the 14-pixel
// ticker and the 15-pixel title panel; accents of Ё stay inside the ascent.
TEST_F(Glyphwire, LineFitsTheTickerStrip) {
    EXPECT_EQ(face_->size->metrics.ascender, 11 * 64);
    EXPECT_EQ(face_->size->metrics.descender, -2 * 64);
    EXPECT_EQ(face_->size->metrics.height, 13 * 64);
    for (char32_t c : {U'Ё', U'Й', U'g', U'щ', U'(', U'№'}) {
        ASSERT_GT(render(c), 0);
        EXPECT_LE(face_->glyph->bitmap_top, 11) << "U+" << std::hex << unsigned(c);
        EXPECT_GE(face_->glyph->bitmap_top - int(face_->glyph->bitmap.rows), -2);
    }
}

}  // namespace
