// Helpers for end-to-end tests that run a program on its own X server: starting processes,
// shell commands, polling with a deadline, xdotool window look-ups and screenshots.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

// True when `tool` is found on PATH.
bool on_path(const char* tool);

// Runs a shell command and returns its standard output; nullopt when it fails.
std::optional<std::string> run(const std::string& cmd);

// Starts argv with standard output and error into `log_path` (appended) and `keep_fd`
// (if not -1) as descriptor `as_fd`; `dir` (if not empty) becomes its working directory.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log_path,
            const std::string& dir = "", int keep_fd = -1, int as_fd = -1);

// Ends a child: SIGTERM, then SIGKILL if it lingers. Sets *pid to -1.
void stop(pid_t* pid);

// Polls `ok` every 50 ms until it holds or `limit` passes.
bool eventually(const std::function<bool()>& ok, Clock::duration limit = std::chrono::seconds(20));

// An Xvfb of its own, on the display number it picks (-displayfd). DISPLAY is set for the
// process, so children and the xdotool and ImageMagick commands use it.
class XServer {
  public:
    ~XServer();
    // Starts it with a screen of width x height at `depth` bits per pixel and Xvfb's further
    // `args`; false (with a reason in `error`) on failure.
    bool start(int width, int height, const std::string& log_path, std::string* error,
               int depth = 24, const std::vector<std::string>& args = {});
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
std::ostream& operator<<(std::ostream& os, const Rect& r);

// The X windows of process `pid` that are mapped, as xdotool finds them.
std::vector<std::string> visible_windows_of(pid_t pid);
// The place and size of an X window; nullopt when it is gone.
std::optional<Rect> window_geometry(const std::string& id);
// The window's title (_NET_WM_NAME or WM_NAME), as UTF-8.
std::string window_name(const std::string& id);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);

// A screenshot of the whole screen, kept as a PNG and read back as RGB.
struct Screenshot {
    int width = 0, height = 0;
    std::string rgb;
    Rgb at(int x, int y) const;
    // How many pixels of the rectangle have colour `c`.
    int count(const Rect& r, const Rgb& c) const;
    // How many pixels of the rectangle differ from the same pixels of `other`.
    int differing(const Screenshot& other, const Rect& r) const;
};
std::optional<Screenshot> take_screenshot(const std::string& png);

// Runs `xdotool <args>`; false when it fails.
bool xdotool(const std::string& args);

}  // namespace e2e
