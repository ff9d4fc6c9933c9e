// The PNG decoder of the registry: libpng reads from the decoder state's source and delivers
// 8-bit B, G, R (and A) rows straight into the caller's pixel memory.
//
// libpng reports errors by longjmp to the setjmp of the step that is running, so the frames
// between a setjmp here and libpng hold nothing with a destructor; what a step needs after a
// jump lives in the decoder state.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "runtime/image/decoder.h"
#include "runtime/image/image.h"

namespace {

constexpr int32_t kSignatureBytes = 8;
// Tighter than libpng's defaults: the largest image we accept and the largest ancillary chunk
// (compressed text, ICC profiles) libpng may inflate, so a small file cannot ask for much.
constexpr png_uint_32 kMaxSide = 8192;
constexpr uint64_t kMaxPixels = 16u * 1024 * 1024;
constexpr png_alloc_size_t kMaxChunkBytes = 1024 * 1024;
constexpr png_uint_32 kMaxAncillaryChunks = 256;

// No log: errors end the step through its setjmp, warnings are dropped.
[[noreturn]] void on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Copies the requested bytes from the memory source; a read past its end is a libpng error.
void read_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* st = static_cast<DecoderState*>(png_get_io_ptr(png));
    if (length > static_cast<png_size_t>(st->memory_size - st->read_position)) {
        png_error(png, "read past the end of the data");
    }
    std::memcpy(out, st->memory + st->read_position, length);
    st->read_position += static_cast<intptr_t>(length);
}

png_structp png_of(DecoderState* st) {
    return static_cast<png_structp>(st->png);
}
png_infop info_of(DecoderState* st) {
    return static_cast<png_infop>(st->png_info);
}

void png_destroy(DecoderState* st) {
    if (!st->png) return;
    png_structp png = png_of(st);
    png_infop info = info_of(st);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    st->png = nullptr;
    st->png_info = nullptr;
}

bool has_signature(DecoderState* st) {
    png_byte sig[kSignatureBytes];
    if (st->memory_source) {
        if (st->memory_size < kSignatureBytes) return false;
        std::memcpy(sig, st->memory, kSignatureBytes);
    } else if (!st->file || std::fread(sig, 1, kSignatureBytes, st->file) != kSignatureBytes) {
        return false;
    }
    return png_sig_cmp(sig, 0, kSignatureBytes) == 0;
}

void set_source(DecoderState* st, png_structp png) {
    if (st->memory_source) {
        st->read_position = 0;  // libpng checks the signature again
        png_set_read_fn(png, st, read_memory);
    } else {
        png_init_io(png, st->file);
        png_set_sig_bytes(png, kSignatureBytes);
    }
}

void request_transformations(DecoderState* st, png_structp png) {
    if (st->colour_type == PNG_COLOR_TYPE_GRAY || st->colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (st->colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);  // tRNS -> alpha
    if (st->bit_depth == 16) png_set_strip_16(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
}

// Reads the header, requests the transformations and reads the header they give. False for an
// image too large or a delivered format other than 8-bit RGB or RGBA.
bool read_header(DecoderState* st, png_structp png, png_infop info) {
    png_uint_32 w = 0, h = 0;
    int bit_depth = 0, colour_type = 0;
    png_read_info(png, info);
    png_get_IHDR(png, info, &w, &h, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
    if (static_cast<uint64_t>(w) * h > kMaxPixels) return false;
    st->colour_type = colour_type;
    st->bit_depth = bit_depth;
    request_transformations(st, png);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &w, &h, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
    int channels = colour_type == PNG_COLOR_TYPE_RGB ? 3 : 4;
    if (bit_depth != 8 || (colour_type != PNG_COLOR_TYPE_RGB && colour_type != PNG_COLOR_TYPE_RGBA))
        return false;
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * channels) return false;
    st->width = static_cast<int32_t>(w);
    st->height = static_cast<int32_t>(h);
    st->depth = channels * 8;
    return true;
}

int32_t png_check(DecoderState* st) {
    if (!has_signature(st)) return 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st, on_error, on_warning);
    if (!png) return 0;
    st->png = png;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy(st);
        return 0;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxAncillaryChunks);
    set_source(st, png);
    st->png_info = png_create_info_struct(png);
    if (!st->png_info || !read_header(st, png, info_of(st))) {
        png_destroy(st);
        return 0;
    }
    return 1;
}

int32_t png_decode(DecoderState* st, uint8_t* pixels, int32_t stride, int32_t flags) {
    png_structp png = png_of(st);
    if (!png || !pixels || stride < st->width * (st->depth / 8)) return 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy(st);
        return 0;
    }
    int passes = png_get_interlace_type(png, info_of(st)) == PNG_INTERLACE_ADAM7 ? 7 : 1;
    bool bottom_up = flags & kDecodeBottomUp;
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < st->height; ++y) {
            int32_t row_index = bottom_up ? st->height - 1 - y : y;
            png_bytep row = pixels + static_cast<intptr_t>(row_index) * stride;
            png_read_rows(png, &row, nullptr, 1);
        }
    }
    return 1;
}

const ImageDecoder kPngDecoder{png_check, png_decode, png_destroy};

}  // namespace

void img_use_png_decoder() {
    if (!img_decoder_registered(&kPngDecoder)) img_register_decoder(&kPngDecoder);
}
