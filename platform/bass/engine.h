// The process-wide audio engine: the output, the mixer and the table of stream handles.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bass/stream.h"

namespace bass {

// Opens the output once (RADIOTOLK_AUDIO = sdl, null or disk; default SDL with the null
// output as fall-back). false when already open.
bool engine_init();
bool engine_ready();
// The backend in use ("sdl", "disk", "null"), or "" before engine_init.
const char* engine_output_name();

// Registers a stream with the mixer and the handle table; 0 when the table is full.
uint32_t engine_add(std::shared_ptr<Stream> stream);
std::shared_ptr<Stream> engine_find(uint64_t handle);
// Unregisters the handle and takes the stream out of the mixer; the caller stops it.
std::shared_ptr<Stream> engine_remove(uint64_t handle);

}  // namespace bass
