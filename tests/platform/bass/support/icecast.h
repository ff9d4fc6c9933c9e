// A real Icecast server on 127.0.0.1 with an ffmpeg source sending a 1 kHz sine as 128 kbit/s
// MP3 to the mount /m.mp3, for tests and benchmarks. Both processes end with the object.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/platform/bass/support/audio_files.h"

namespace testaudio {

class IcecastServer {
  public:
    // burst_size: bytes a new listener gets at once (Icecast's default is 65536).
    explicit IcecastServer(int burst_size = 65536);
    ~IcecastServer();

    // Why the server cannot run here ("" when it can): icecast2 or ffmpeg missing.
    static std::string missing_tools();
    // Starts both processes and waits until the mount is served; false on failure.
    bool start();
    std::string mount_url() const;
    // Sets the stream title through the admin interface; false on failure.
    bool set_title(const std::string& title);
    // The end of the server's error log, for failure messages.
    std::string log_tail() const;

  private:
    bool mount_is_up() const;

    TempDir dir_;
    int port_ = 0;
    int burst_size_;
    pid_t icecast_ = -1;
    pid_t source_ = -1;
};

// One plain HTTP GET over a socket (with optional Basic credentials already encoded);
// the status code, or 0 when nothing answered.
int http_get_status(int port, const std::string& path, const std::string& basic_auth = "");

}  // namespace testaudio
