// The image decoder registry: up to 30 decoders tried in registration order, and the one
// process-wide decoder state reused for every load.
#pragma once

#include <cstdint>
#include <cstdio>

struct DecoderState;

// Flag of decode: the first decoded row goes to the last buffer row (bottom-up DIB).
constexpr int32_t kDecodeBottomUp = 2;
constexpr int32_t kMaxDecoders = 30;

struct ImageDecoder {
    // Nonzero when the decoder accepts the source; it has then filled width, height and depth
    // and keeps its private state open.
    int32_t (*check)(DecoderState* state);
    // Writes every row into pixels (height rows of stride bytes); nonzero on success.
    int32_t (*decode)(DecoderState* state, uint8_t* pixels, int32_t stride, int32_t flags);
    // Releases the decoder's private state (also after a failed check or decode).
    void (*destroy)(DecoderState* state);
};

struct DecoderState {
    const ImageDecoder* decoder;  // the accepting descriptor
    const uint8_t* memory;
    intptr_t memory_size;
    int32_t memory_source;  // 1: memory and memory_size are the source
    FILE* file;             // otherwise this file, closed by decoder_state_destroy
    int32_t width;
    int32_t height;
    int32_t depth;  // 24 or 32
    // private fields of the PNG decoder
    void* png;
    void* png_info;
    intptr_t read_position;
    int32_t colour_type;
    int32_t bit_depth;
};

// Start-up: empties the registry and creates the decoder state.
void img_init_decoders();
// Adds a decoder at the end of the registry; 0 when it is full or not started.
int32_t img_register_decoder(const ImageDecoder* decoder);
int32_t img_decoder_registered(const ImageDecoder* decoder);
// Clears the state, sets the memory source and asks each decoder in turn; the accepting one,
// or null (the state then needs no destroy).
const ImageDecoder* decoder_accept_memory(const uint8_t* data, intptr_t size);
DecoderState* decoder_state();
// The accepting decoder's destroy, then the file source is closed.
void decoder_state_destroy();
