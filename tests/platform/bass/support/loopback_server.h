// A small TCP server on 127.0.0.1 (a free port) for tests of network clients: each
// connection runs the test's handler on its own thread with the request already read.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

class LoopbackServer {
  public:
    // fd: the connection; request: the request line and headers, up to the blank line.
    using Handler = std::function<void(int fd, const std::string& request)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();  // closes every connection and joins the handlers

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    int connections() const { return connections_.load(); }
    bool stopping() const { return stopping_.load(); }
    // Ends a connection with a TCP reset instead of an orderly close. When a handler returns
    // otherwise, its connection is closed in order (the client sees the end of the data).
    void reset(int fd);

  private:
    void accept_loop();

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mu_;
    std::vector<int> open_fds_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// Sends everything; false once the peer is gone.
bool send_all(int fd, const std::string& data);
// Sends in pieces of `chunk` bytes with `pause_ms` between them; false once the peer is gone.
bool send_paced(int fd, const std::string& data, size_t chunk, int pause_ms);

// Interleaves ICY metadata into audio: after every `metaint` audio bytes a block; `meta_at`
// gives the text for block number n ("" for an empty block).
std::string icy_interleave(const std::string& audio, size_t metaint,
                           const std::function<std::string(int n)>& meta_at);
// The metadata block for a text: length byte and NUL padding to a multiple of 16.
std::string icy_block(const std::string& text);

}  // namespace testnet
