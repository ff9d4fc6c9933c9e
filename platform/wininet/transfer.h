// One download over libcurl on its own thread, for the internet calls and the audio
// library's URL streams. Only the schemes the request allows are opened, redirects only
// among http and https. Aborting (or destroying) ends it promptly, whatever it waits for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net {

struct Request {
    std::string url;
    std::string protocols = "http,https";  // curl's list of allowed schemes
    std::vector<std::string> headers;      // extra request header lines
    long connect_timeout_s = 5;
    long max_redirects = 5;
    // For a long, steady stream: once `gather_after` body bytes have come, the transfer waits
    // this long after each delivery before it reads again, so the bytes come in fewer, larger
    // pieces and the thread wakes less often. Zero: every piece as soon as it arrives.
    std::chrono::milliseconds gather{0};
    size_t gather_after = 0;
};

// Whether the URL's scheme is in a comma-separated list such as "http,https".
bool scheme_allowed(const std::string& url, const std::string& protocols);

class Transfer {
  public:
    using Clock = std::chrono::steady_clock;
    // Body bytes; false when there is no room now: the transfer pauses until resume().
    using Sink = std::function<bool(const char* data, size_t n)>;
    // The end of the body: ok for a complete transfer, false for an error or an abort.
    using OnEnd = std::function<void(bool ok)>;

    Transfer(Request request, Sink sink, OnEnd on_end);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    // Starts the download thread; the callbacks may run from then on.
    void start();
    Transfer& operator=(const Transfer&) = delete;

    // Waits for the final response's headers (or the first body bytes). true when they came
    // with a success status; false on failure or when the deadline passes.
    bool wait_response(Clock::time_point deadline);
    // A header of the final response (name in lower case), or "".
    std::string header(const std::string& lower_name) const;

    void resume();  // any thread: the sink has room again
    void abort();   // any thread

  private:
    struct Curl;
    void run();
    size_t on_header(const char* line, size_t n);
    size_t on_body(const char* data, size_t n);
    size_t on_icy_head(const char* data, size_t n);
    void mark_response(bool ok);
    void gather_pause();
    void finish(bool ok);
    static size_t header_cb(char* data, size_t size, size_t n, void* self);
    static size_t body_cb(char* data, size_t size, size_t n, void* self);

    Request request_;
    Sink sink_;
    OnEnd on_end_;
    Curl* curl_;

    mutable std::mutex mu_;
    std::condition_variable response_changed_;
    std::condition_variable woken_;               // abort or resume: ends a gathering pause
    std::map<std::string, std::string> headers_;  // of the response being received
    long status_ = 0;
    size_t header_bytes_ = 0;
    bool response_known_ = false;
    bool response_ok_ = false;
    bool abort_ = false;
    bool resume_ = false;
    bool paused_ = false;    // transfer thread only
    size_t body_bytes_ = 0;  // transfer thread only
    bool ftp_ = false;       // set before the thread starts
    std::string icy_head_;   // transfer thread only
    std::thread thread_;
};

}  // namespace net
