// The audio library as the player drives it: one stream at a time in `current_stream`, handles
// that make every call a harmless no-op when they are 0 or stale, volume as attribute 2, byte
// positions and lengths, ID3v1 and stream-title tags, and 1024 FFT magnitudes per request.
#pragma once

#include "platform/bass/bass.h"
