// Tuning of URL streams, for tests that must not wait the full time.
#pragma once

#include <chrono>

namespace bass {

// The longest BASS_StreamCreateURL waits for the response and the first decodable audio
// (10 seconds unless changed).
void set_url_create_timeout(std::chrono::milliseconds timeout);

}  // namespace bass
