// Images from the registered decoders, decoded straight into a new DIB section.
#include "runtime/image/decoder.h"
#include "runtime/image/draw_pixel.h"
#include "runtime/image/image_internal.h"

// Returns a bottom-up DIB section filled by the first registered decoder that accepts the data, or
// null when none accepts, the reported depth is neither 24 nor 32, or decode fails.
HANDLE catch_registered(const uint8_t* data, intptr_t size) {
    const ImageDecoder* decoder = decoder_accept_memory(data, size);
    if (!decoder) return nullptr;
    DecoderState* st = decoder_state();
    uint8_t* bits = nullptr;
    HBITMAP bitmap = nullptr;
    if (st->depth == 24 || st->depth == 32)
        bitmap = dib_create(st->width, st->height, st->depth, &bits);
    if (bitmap && !decoder->decode(st, bits, dib_stride(st->width, st->depth), kDecodeBottomUp)) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    // Once a decoder has accepted, its state is released on every path, including when no bitmap
    // could be made.
    decoder_state_destroy();
    return bitmap;
}
