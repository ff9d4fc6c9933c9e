// The decoder registry and the process-wide decoder state.
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"
#include "runtime/image/decoder.h"

namespace {

// Holds up to kMaxDecoders descriptors; the first count slots are in use, in registration order,
// which is also the order they are tried.
struct Registry {
    const ImageDecoder* decoders[kMaxDecoders];
    int32_t count;
};

Registry* registry = nullptr;
DecoderState* state = nullptr;

template <typename T>
T* zeroed_record() {
    // Both records come zeroed from program_heap; with no heap they stay null, and every entry
    // point then returns 0 or null instead of touching them.
    void* p = program_heap ? HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(T)) : nullptr;
    return static_cast<T*>(p);
}

}  // namespace

void img_init_decoders() {
    // Fresh records every time: those of an earlier start died with their heap.
    registry = zeroed_record<Registry>();
    state = zeroed_record<DecoderState>();
}

int32_t img_register_decoder(const ImageDecoder* decoder) {
    // When the registry is full, the call returns 0 and the decoder is not added; no existing
    // entry is replaced.
    if (!registry || !decoder || registry->count >= kMaxDecoders) return 0;
    registry->decoders[registry->count++] = decoder;
    return 1;
}

int32_t img_decoder_registered(const ImageDecoder* decoder) {
    if (!registry) return 0;
    for (int32_t i = 0; i < registry->count; ++i)
        if (registry->decoders[i] == decoder) return 1;
    return 0;
}

const ImageDecoder* decoder_accept_memory(const uint8_t* data, intptr_t size) {
    if (!registry || !state || !data || size <= 0) return nullptr;
    // The whole state is zeroed so that no field from the previous load survives, including
    // decoder; the first decoder whose check returns nonzero wins, and the rest are not asked.
    std::memset(state, 0, sizeof *state);
    state->memory = data;
    state->memory_size = size;
    state->memory_source = 1;
    for (int32_t i = 0; i < registry->count; ++i) {
        const ImageDecoder* d = registry->decoders[i];
        if (d->check(state)) {
            state->decoder = d;
            return d;
        }
    }
    return nullptr;
}

DecoderState* decoder_state() {
    return state;
}

void decoder_state_destroy() {
    if (!state) return;
    // Clearing decoder and file afterwards makes a repeated call do nothing.
    if (state->decoder) state->decoder->destroy(state);
    if (state->file) std::fclose(state->file);
    state->decoder = nullptr;
    state->file = nullptr;
}
