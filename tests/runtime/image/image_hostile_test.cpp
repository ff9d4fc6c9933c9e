// Truncated, corrupt and hostile images: img_catch gives 0 and leaves no image. Run under
// ASan, these also show that nothing is read or written outside the buffers.
#include <zlib.h>

#include "tests/runtime/image/image_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class HostileImageTest : public ImageTest {
  protected:
    // 0 and an empty slot; a previous image under the number is gone too.
    void expect_refused(const Bytes& data, const char* what) {
        // Slot 9 is checked for emptiness after the refusal; the call under -1 is checked by its
        // return value alone.
        SCOPED_TRACE(what);
        EXPECT_EQ(img_catch(9, data.data(), static_cast<intptr_t>(data.size())), 0);
        EXPECT_EQ(img_handle(9), nullptr);
        EXPECT_EQ(img_catch(-1, data.data(), static_cast<intptr_t>(data.size())), 0);
    }
};

// Big-endian, the order in which PNG stores chunk lengths and CRCs.
void put_be32(Bytes& v, uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Writes length, type, data and CRC. The CRC covers type and data but not the length, which is why
// the type and data are joined into body before crc32.
void append_chunk(Bytes& png, const char* type, const Bytes& data) {
    put_be32(png, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put_be32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Compresses at level 9 into a buffer of compressBound size, then trims it to the real length. The
// output is a zlib stream, as an IDAT or zTXt body needs.
Bytes deflated(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

// An 8-bit RGB PNG whose header claims width x height, with `rows` rows of zero pixels.
Bytes handmade_png(uint32_t width, uint32_t height, uint32_t rows, Bytes extra_chunk = {},
                   const char* extra_type = nullptr) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be32(ihdr, width);
    put_be32(ihdr, height);
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace method 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    append_chunk(png, "IHDR", ihdr);
    if (extra_type) append_chunk(png, extra_type, extra_chunk);
    // Each row is a filter byte plus 3 bytes per pixel. For 16 columns and 3 rows that is 3 * 49 =
    // 147 zero bytes, so fewer rows than the height leave the image data short.
    Bytes raw(static_cast<size_t>(rows) * (1 + 3 * static_cast<size_t>(width)), 0);
    append_chunk(png, "IDAT", deflated(raw));
    append_chunk(png, "IEND", {});
    return png;
}

// A 4x4 RGBA PNG filled with byte 7, the valid base that the corruption tests damage.
Bytes small_png() {
    return encode_png({4, 4, PNG_COLOR_TYPE_RGBA, 8, false, std::vector<Bytes>(4, Bytes(16, 7))});
}

// Returns the index of the first four bytes equal to tag, or v.size() when none match. In a PNG
// this finds a chunk type, so its data starts at +4 and its length field sits at -4.
size_t find(const Bytes& v, const char* tag) {
    for (size_t i = 0; i + 4 <= v.size(); ++i)
        if (std::memcmp(&v[i], tag, 4) == 0) return i;
    return v.size();
}

TEST_F(HostileImageTest, NotAnImage) {
    expect_refused(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, "seven signature bytes");
    expect_refused(Bytes(100, 0x42), "noise");
    expect_refused(Bytes{'B'}, "one byte");
    // Null data with a non-zero length, and real data with length 0, are both refused.
    EXPECT_EQ(img_catch(9, nullptr, 10), 0);
    EXPECT_EQ(img_catch(9, "x", 0), 0);
}

TEST_F(HostileImageTest, PngCorruptOrTruncated) {
    Bytes good = small_png();
    ASSERT_NE(img_catch(9, good.data(), static_cast<intptr_t>(good.size())), 0);

    Bytes bad_crc = good;
    // The type occupies +0 to +3, so +6 is the third IDAT data byte, and the chunk's stored CRC no
    // longer matches.
    bad_crc[find(bad_crc, "IDAT") + 6] ^= 0xFF;
    expect_refused(bad_crc, "bad IDAT CRC");
    Bytes bad_header = good;
    // +5 is the second width byte, so the width becomes 0x00010004 and the stored IHDR CRC no
    // longer matches.
    bad_header[find(bad_header, "IHDR") + 5] ^= 0x01;
    expect_refused(bad_header, "bad IHDR CRC");

    // Every cut inside the header or the image data.
    size_t end_of_idat = find(good, "IEND") - 4;
    // The IEND length field is the first byte after IDAT's CRC. The cuts run from the full 8-byte
    // signature up to that byte, and the ASSERT stops at the first cut that is accepted.
    for (size_t n = 8; n < end_of_idat; ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(img_catch(9, cut.data(), static_cast<intptr_t>(n)), 0) << "cut at " << n;
    }
    // The header claims 16 rows, but the data holds only 3.
    expect_refused(handmade_png(16, 16, 3), "IDAT with too few rows");
}

TEST_F(HostileImageTest, PngHugeDimensionsAreRefusedBeforeAllocating) {
    // 100000 by 100000 is 10^10 pixels, and 8192 by 8192 is 2^26 pixels.
    expect_refused(handmade_png(100000, 100000, 1), "beyond the user limits");
    expect_refused(handmade_png(8192, 8192, 1), "within the side limit, too many pixels");
    expect_refused(handmade_png(1, 0x7FFFFFFF, 1), "one column, 2^31 rows");
    expect_refused(handmade_png(0, 5, 1), "zero width");
}

TEST_F(HostileImageTest, PngCompressedChunkBombIsIgnored) {
    // zTXt that inflates to 16 MiB: libpng's chunk limit drops it, the image still loads.
    Bytes ztxt{'T', 'i', 't', 'l', 'e', 0, 0};
    // 16u << 20 bytes of 'A' deflate to a small chunk.
    Bytes bomb = deflated(Bytes(16u << 20, 'A'));
    ztxt.insert(ztxt.end(), bomb.begin(), bomb.end());
    // Two columns and two full rows, so the image itself is valid and only the zTXt chunk is
    // hostile.
    Bytes png = handmade_png(2, 2, 2, ztxt, "zTXt");
    EXPECT_NE(img_catch(9, png.data(), static_cast<intptr_t>(png.size())), 0);
    EXPECT_EQ(img_width(9), 2);
}

// 3x2 at 24 bits: 9 pixel bytes per row padded to a 12-byte stride, the base that each lie alters.
Bytes good_bmp() {
    return encode_bmp(3, 2, 24, {}, {Bytes(9, 1), Bytes(9, 2)});
}

TEST_F(HostileImageTest, BmpLyingHeaders) {
    // good_bmp() is called twice, giving two equal vectors. data() and size() come from different
    // temporaries, and both live until the end of the full expression.
    ASSERT_NE(img_catch(9, good_bmp().data(), static_cast<intptr_t>(good_bmp().size())), 0);
    struct Lie {
        const char* name;
        size_t at;
        uint32_t value;
        // wide selects put32 for a 4-byte field; otherwise put16 writes the 2-byte planes or
        // bit-count field.
        bool wide;
    };
    // File offsets: 10 is the pixel offset, 14 the info header size, 18 the width, 22 the height,
    // 26 the planes, 28 the bit count and 30 the compression.
    const Lie lies[] = {
        {"pixel offset past the end", 10, 0x7FFFFFF0, true},
        {"pixel offset leaves too few bytes", 10, 60, true},
        {"pixel offset inside the file header", 10, 2, true},
        {"header size past the end", 14, 0xFFFFFFF0, true},
        {"core header", 14, 12, true},
        {"negative width", 18, static_cast<uint32_t>(-3), true},
        {"huge width", 18, 0x7FFFFFFF, true},
        {"huge height", 22, 0x40000000, true},
        {"most negative height", 22, 0x80000000, true},
        {"zero height", 22, 0, true},
        {"bit count 7", 28, 7, false},
        {"bit count 0", 28, 0, false},
        {"RLE compression", 30, 1, true},
        {"planes 2", 26, 2, false},
    };
    for (const Lie& lie : lies) {
        Bytes v = good_bmp();
        if (lie.wide)
            put32(v, lie.at, lie.value);
        else
            put16(v, lie.at, static_cast<uint16_t>(lie.value));
        expect_refused(v, lie.name);
    }
    // An 8-bit BMP with one palette entry whose colour count is then raised to 1000, past the 256
    // that an 8-bit index can reach.
    Bytes palette = encode_bmp(2, 1, 8, {1, 2, 3, 0}, {{0, 0}});
    put32(palette, 46, 1000);
    expect_refused(palette, "more colours than 8 bits hold");
    // 8 bits per pixel with no palette bytes, so the pixel data directly follows the headers.
    Bytes no_table = encode_bmp(2, 1, 8, {}, {{0, 0}});
    expect_refused(no_table, "colour table missing");
    Bytes good = good_bmp();
    // Every prefix, from just the two "BM" bytes up to one byte short of the whole file.
    for (size_t n = 2; n < good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(img_catch(9, cut.data(), static_cast<intptr_t>(n)), 0) << "cut at " << n;
    }
}

TEST_F(HostileImageTest, IconDirectoryPointingOutside) {
    // A 6-byte directory header, one 16-byte entry and 48 zero bytes of image.
    Bytes dir(6 + 16 + 48, 0);
    // Type 1 with one entry.
    put16(dir, 2, 1);
    put16(dir, 4, 1);
    // The entry's size field (+8) is 48 and its offset field (+12) is 22, just after the entry, so
    // the base points exactly at the zero image.
    put32(dir, 6 + 8, 48);
    put32(dir, 6 + 12, 22);
    Bytes past = dir;
    put32(past, 6 + 12, 0xFFFFFFF0);
    expect_refused(past, "offset past the end");
    Bytes too_long = dir;
    put32(too_long, 6 + 8, 0x7FFFFFFF);
    expect_refused(too_long, "size past the end");
    Bytes many = dir;
    put16(many, 4, 0xFFFF);
    expect_refused(many, "more entries than the data holds");
    Bytes none = dir;
    put16(none, 4, 0);
    expect_refused(none, "no entries");
    // The base points inside the data, but what it points at is all zeros.
    expect_refused(dir, "image header of zeros");
}

}  // namespace
