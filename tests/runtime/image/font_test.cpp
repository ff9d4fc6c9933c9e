// Numbered fonts: the CreateFontA arguments that sizes and style bits give, and slot reuse.
#include "tests/runtime/image/image_fixture.h"

namespace {

class FontTest : public ImageTest {};

// Uses EXPECT rather than ASSERT, so a failed GetObjectA still returns the zeroed LOGFONTA and the
// case goes on reporting.
LOGFONTA logfont_of(HFONT font) {
    LOGFONTA lf{};
    EXPECT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    return lf;
}

TEST_F(FontTest, SizesAndStylesGiveTheLogicalFont) {
    struct Case {
        int32_t size, style;
        LONG height, weight;
        BYTE italic, underline, strike, quality;
    };
    // Each height is the point size times 96 / 72, rounded and negated: 8 pt gives 10.67, hence
    // -11. Style 16 selects proof quality, 0x300 gives bold and italic, and 0x004 and 0x008 give
    // underline and strike-out.
    const Case cases[] = {
        {10, 16, -13, FW_NORMAL, 0, 0, 0, PROOF_QUALITY},
        {7, 0, -9, FW_NORMAL, 0, 0, 0, DEFAULT_QUALITY},
        {12, 0x300, -16, FW_BOLD, 1, 0, 0, DEFAULT_QUALITY},
        {8, 0x004 | 0x008, -11, FW_NORMAL, 0, 1, 1, DEFAULT_QUALITY},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.size << " pt, style " << k.style);
        // Every case reloads slot 4, replacing the previous case's font.
        ASSERT_NE(font_load(4, "Tahoma", k.size, k.style), 0);
        LOGFONTA lf = logfont_of(font_handle(4));
        EXPECT_EQ(lf.lfHeight, k.height);
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfWeight, k.weight);
        EXPECT_EQ(lf.lfItalic, k.italic);
        EXPECT_EQ(lf.lfUnderline, k.underline);
        EXPECT_EQ(lf.lfStrikeOut, k.strike);
        EXPECT_EQ(lf.lfQuality, k.quality);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    }
}

TEST_F(FontTest, SlotsAndNumbers) {
    EXPECT_EQ(font_handle(6), nullptr) << "never loaded";
    ASSERT_NE(font_load_plain(5, "Arial", 7), 0);
    HFONT first = font_handle(5);
    ASSERT_NE(font_load_plain(5, "Arial", 9), 0);
    EXPECT_EQ(GetObjectType(first), 0u) << "the old font was deleted";
    font_free(5);
    EXPECT_EQ(font_handle(5), nullptr);

    // -1 lets font_load choose the slot and return its id, which font_handle then accepts.
    intptr_t id = font_load(-1, "Arial", 7, 0);
    ASSERT_NE(id, 0);
    HFONT any = font_handle(id);
    EXPECT_EQ(GetObjectType(any), static_cast<DWORD>(OBJ_FONT));
    font_end();
    EXPECT_EQ(GetObjectType(any), 0u) << "font_end deletes every font";
    // font_end has deleted every font, so font_init sets the table up again before the test ends.
    font_init();
}

}  // namespace
