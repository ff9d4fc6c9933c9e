// A listener of its own on an HTTP stream: a thread reads the body with libcurl, with no
// extra request headers (so an Icecast server sends the bare stream, no metadata blocks),
// and keeps every byte until it is stopped.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace e2e {

class StreamTap {
  public:
    StreamTap() = default;
    StreamTap(const StreamTap&) = delete;
    StreamTap& operator=(const StreamTap&) = delete;
    ~StreamTap() { stop(); }

    // Starts reading `url` on a thread of its own.
    void start(const std::string& url);
    // Ends the transfer and joins the thread; safe to call more than once.
    void stop();

    // The body bytes received so far.
    std::string bytes() const;
    size_t size() const;
    // What curl reported when the transfer ended ("" while it runs or after a clean stop).
    std::string error() const;

  private:
    static size_t on_data(char* data, size_t size, size_t count, void* self);
    void run(std::string url);

    mutable std::mutex mu_;
    std::string bytes_;
    std::string error_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace e2e
