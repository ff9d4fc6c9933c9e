// The skin pictures: each embedded PNG is the committed file, decodes, has the size and colour
// type the player's layout expects, and holds the pixels its gadgets rely on.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "gtest/gtest.h"

namespace {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

struct Picture {
    uint32_t width = 0, height = 0;
    int colour_type = -1, bit_depth = 0;
    std::vector<uint8_t> rgba;  // decoded, 4 bytes a pixel, top-down

    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

uint32_t big_endian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The header fields come straight from IHDR (bytes 16..25); the pixels from a full decode,
// which also checks every chunk's CRC and the compressed data.
Picture decode(const EmbeddedData& data) {
    Picture pic;
    if (data.size() < 33 || png_sig_cmp(data.begin, 0, 8) != 0) return pic;
    pic.bit_depth = data.begin[24];
    pic.colour_type = data.begin[25];
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.begin, data.size())) return pic;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return pic;
    pic.width = big_endian(data.begin + 16);
    pic.height = big_endian(data.begin + 20);
    EXPECT_EQ(pic.width, image.width);
    EXPECT_EQ(pic.height, image.height);
    pic.rgba = std::move(pixels);
    return pic;
}

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr int kRgb = PNG_COLOR_TYPE_RGB, kRgba = PNG_COLOR_TYPE_RGB_ALPHA;

struct SkinRow {
    const char* file;
    EmbeddedData (*data)();
    uint32_t width, height;
    int colour_type;
};

const SkinRow kSkins[] = {
    {"skins/main_skin.png", asset_main_skin, 250, 73, kRgb},
    {"skins/recording_skin.png", asset_recording_skin, 250, 73, kRgb},
    {"skins/hover_frame.png", asset_hover_frame, 23, 23, kRgba},
    {"skins/bar_gradient.png", asset_bar_gradient, 3, 14, kRgba},
    {"skins/playlist_skin.png", asset_playlist_skin, 250, 330, kRgb},
};

TEST(Skins, EmbeddedBytesAreTheCommittedFilesAndDecodeAtTheLayoutSizes) {
    for (const SkinRow& row : kSkins) {
        SCOPED_TRACE(row.file);
        EmbeddedData data = row.data();
        std::vector<unsigned char> file = read_file(std::string(RT_ASSETS_DIR "/") + row.file);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(std::vector<unsigned char>(data.begin, data.end), file);
        Picture pic = decode(data);
        ASSERT_FALSE(pic.rgba.empty()) << "does not decode";
        EXPECT_EQ(pic.width, row.width);
        EXPECT_EQ(pic.height, row.height);
        EXPECT_EQ(pic.colour_type, row.colour_type);
        EXPECT_EQ(pic.bit_depth, 8);
    }
}

// Every pixel of a rectangle, given as x, y, width, height.
template <typename F>
void for_each_pixel(int x0, int y0, int w, int h, F f) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) f(x, y);
}

int count_unlike(const Picture& pic, int x0, int y0, int w, int h, Rgba colour) {
    int n = 0;
    for_each_pixel(x0, y0, w, h, [&](int x, int y) { n += !(pic.at(x, y) == colour); });
    return n;
}

int brightness(Rgba p) {
    return p.r + p.g + p.b;
}

constexpr Rgba kWell{24, 24, 24, 255};
constexpr std::array<int, 6> kButtonXs{13, 32, 51, 70, 89, 108};

// The gadgets that draw their own background sit on skin of that same colour, so their edges
// do not show: the ticker, the title and clock panel, the position bar and the volume bar.
TEST(Skins, GadgetsSitOnSkinOfTheirOwnBackground) {
    struct {
        EmbeddedData (*data)();
        Rgba panel;
    } rows[] = {{asset_main_skin, {9, 93, 197, 255}}, {asset_recording_skin, {255, 26, 25, 255}}};
    for (const auto& row : rows) {
        Picture pic = decode(row.data());
        ASSERT_EQ(pic.width, 250u);
        EXPECT_EQ(count_unlike(pic, 12, 13, 226, 14, row.panel), 0) << "ticker strip";
        EXPECT_EQ(count_unlike(pic, 13, 29, 111, 15, row.panel), 0) << "title panel";
        EXPECT_EQ(count_unlike(pic, 11, 51, 228, 1, kWell), 0) << "position bar";
        EXPECT_EQ(count_unlike(pic, 135, 57, 90, 8, kWell), 0) << "volume bar";
        EXPECT_EQ(count_unlike(pic, 230, 55, 15, 10, kWell), 0) << "volume value";
        // The level-bar gaps show the skin: a field of its own, set off from the panel.
        Rgba field = pic.at(129, 35);
        EXPECT_FALSE(field == row.panel);
        EXPECT_EQ(count_unlike(pic, 128, 29, 107, 13, field), 0) << "level-bar field";
    }
}

// Each button cell holds a glyph that stands out from the row, and no two glyphs are alike.
TEST(Skins, ButtonCellsHoldSixDistinctGlyphs) {
    Picture pic = decode(asset_main_skin());
    ASSERT_EQ(pic.width, 250u);
    std::set<std::vector<int>> shapes;
    for (int bx : kButtonXs) {
        SCOPED_TRACE(bx);
        Rgba back = pic.at(bx + 2, 56);
        std::vector<int> ink;
        for_each_pixel(bx, 55, 17, 12, [&](int x, int y) {
            Rgba p = pic.at(x, y);
            int contrast =
                std::max({std::abs(p.r - back.r), std::abs(p.g - back.g), std::abs(p.b - back.b)});
            if (contrast > 96) ink.push_back((y - 55) * 17 + (x - bx));
        });
        EXPECT_GE(ink.size(), 20u) << "cell too faint";
        EXPECT_LE(ink.size(), 17u * 12 / 2) << "cell is a plate, not a glyph";
        shapes.insert(ink);
    }
    EXPECT_EQ(shapes.size(), kButtonXs.size());
}

// The recording skin is the main skin with only the display panel recoloured.
TEST(Skins, RecordingSkinDiffersOnlyInTheDisplayPanel) {
    Picture main = decode(asset_main_skin()), rec = decode(asset_recording_skin());
    ASSERT_EQ(main.rgba.size(), rec.rgba.size());
    int panel_changes = 0, other_changes = 0;
    for_each_pixel(0, 0, 250, 73, [&](int x, int y) {
        if (main.at(x, y) == rec.at(x, y)) return;
        bool in_panel = x >= 9 && x <= 240 && y >= 10 && y <= 47;
        bool in_title_accent = x < 10 && y < 10;  // the lamp before the name turns red too
        (in_panel || in_title_accent ? panel_changes : other_changes)++;
    });
    EXPECT_GT(panel_changes, 226 * 14);
    EXPECT_EQ(other_changes, 0);
}

// The hover mark is a red ring: clear in the middle so the glyph shows through, opaque-ish
// on the ring, soft at its edges, and clear in the two top rows that lie over the position bar.
TEST(Skins, HoverFrameIsASoftRedRingWithAClearCentre) {
    Picture pic = decode(asset_hover_frame());
    ASSERT_EQ(pic.width, 23u);
    EXPECT_EQ(pic.at(11, 11).a, 0);
    for_each_pixel(7, 7, 9, 9,
                   [&](int x, int y) { EXPECT_EQ(pic.at(x, y).a, 0) << x << "," << y; });
    for_each_pixel(0, 0, 23, 2, [&](int x, int y) { EXPECT_EQ(pic.at(x, y).a, 0); });
    int max_alpha = 0, soft = 0;
    for_each_pixel(0, 0, 23, 23, [&](int x, int y) {
        Rgba p = pic.at(x, y);
        max_alpha = std::max(max_alpha, p.a);
        soft += p.a > 0 && p.a < 200;
        if (p.a > 0) {
            EXPECT_GT(p.r, 2 * std::max(p.g, p.b)) << "not red at " << x << "," << y;
        }
    });
    EXPECT_GE(max_alpha, 200);
    EXPECT_GE(soft, 23 * 2);
    // Symmetric about the centre, so the ring is centred on the glyph under it.
    for_each_pixel(0, 0, 23, 23,
                   [&](int x, int y) { EXPECT_EQ(pic.at(x, y).a, pic.at(22 - x, y).a); });
}

// The column behind each level bar: blue, brightest at the top, darker with every row down.
TEST(Skins, BarGradientDarkensDownTheColumn) {
    Picture pic = decode(asset_bar_gradient());
    ASSERT_EQ(pic.width, 3u);
    for (int y = 0; y < 14; ++y) {
        Rgba p = pic.at(0, y);
        EXPECT_GT(p.b, p.r);
        EXPECT_GT(p.b, p.g);
        EXPECT_GT(p.a, 0);
        for (int x = 1; x < 3; ++x) EXPECT_EQ(pic.at(x, y), p);
        if (y > 0) {
            EXPECT_LT(brightness(p), brightness(pic.at(0, y - 1))) << "row " << y;
        }
    }
}

// The playlist window: a grey frame round a dark panel whose colour is the list boxes' and
// links' own background, with a dotted rule between the links and the playlist.
TEST(Skins, PlaylistSkinFramesTheListsOnTheirBackground) {
    Picture pic = decode(asset_playlist_skin());
    ASSERT_EQ(pic.height, 330u);
    Rgba frame = pic.at(0, 0);
    EXPECT_GT(frame.r, 60);
    EXPECT_LE(std::abs(frame.r - frame.b), 16);
    EXPECT_EQ(count_unlike(pic, 0, 0, 250, 1, frame), 0);
    EXPECT_EQ(count_unlike(pic, 0, 329, 250, 1, frame), 0);
    EXPECT_EQ(count_unlike(pic, 0, 0, 1, 330, frame), 0);
    EXPECT_EQ(count_unlike(pic, 249, 0, 1, 330, frame), 0);
    EXPECT_EQ(count_unlike(pic, 8, 42, 234, 282, kWell), 0) << "playlist panel";
    EXPECT_EQ(count_unlike(pic, 7, 9, 236, 12, kWell), 0) << "links";
    int dots = count_unlike(pic, 8, 32, 234, 1, kWell);
    EXPECT_GT(dots, 234 / 3);
    EXPECT_LT(dots, 234 * 2 / 3);
}

}  // namespace
