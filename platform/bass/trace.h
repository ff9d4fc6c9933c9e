// Start-up marks on stderr, to see where a stream's first sound waits. Enabled by the
// environment variable RADIOTOLK_AUDIO_TRACE=1; each line is "audio-trace <wall-clock
// seconds> <what>", so a script can set it beside other clocks (the moment sound reaches a
// file, for one).
#pragma once

namespace bass {

bool trace_enabled();
// Prints one mark when tracing is on; nothing otherwise.
void trace_mark(const char* what);

}  // namespace bass
