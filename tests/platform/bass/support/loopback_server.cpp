/*
 * Runs a TCP server on a kernel-chosen loopback port. The constructor binds and listens, then an
 * acceptor thread polls the listener and starts a worker thread per connection, which reads the
 * request headers and passes them to the handler. Every accepted fd is recorded in open_fds_ under
 * mu_, and reset marks an entry -1 after closing it so later shutdowns and closes skip it. The
 * destructor sets stopping_, joins the acceptor, shuts down the remaining connections, joins the
 * workers and closes the fds. Free helpers send data whole or in paced pieces and build ICY
 * metadata streams.
 */
#include "tests/platform/bass/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testnet {
namespace {

// Reading stops at the blank line, at a close or error, or past 64 KiB; bytes after the headers
// may already be included.
std::string read_request(int fd) {
    std::string req;
    char buf[1024];
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
    }
    return req;
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 16);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, so accept_loop sees the listener already listening and port_ set.
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    // The shutdown, together with the 100 ms poll timeout, lets accept_loop notice stopping_ and
    // return before the join.
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
    {
        std::lock_guard lock(mu_);
        // Shutting down open connections unblocks handlers waiting in recv or send, so the joins
        // below can return.
        for (int fd : open_fds_)
            if (fd >= 0) shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : workers_) t.join();
    // All workers have been joined, so no lock is needed here; entries already reset are -1 and
    // are skipped.
    for (int fd : open_fds_)
        if (fd >= 0) close(fd);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::accept_loop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 100 ms timeout lets the loop recheck stopping_ regularly.
        if (poll(&p, 1, 100) <= 0) continue;
        int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        ++connections_;
        std::lock_guard lock(mu_);
        open_fds_.push_back(fd);
        workers_.emplace_back([this, fd] {
            handler_(fd, read_request(fd));
            std::lock_guard lock(mu_);
            // Only a connection that is still listed and not reset is half-closed. SHUT_WR sends
            // the end of data while the fd stays open until the destructor.
            for (int open : open_fds_)
                if (open == fd) shutdown(fd, SHUT_WR);
        });
    }
}

bool send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // After a partial send the loop continues from the new offset; 0 or an error means the
        // peer is gone.
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool send_paced(int fd, const std::string& data, size_t chunk, int pause_ms) {
    // The last piece may be shorter than chunk, and the pause also follows the last piece.
    for (size_t at = 0; at < data.size(); at += chunk) {
        if (!send_all(fd, data.substr(at, chunk))) return false;
        if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    return true;
}

void LoopbackServer::reset(int fd) {
    std::lock_guard lock(mu_);
    for (int& open : open_fds_) {
        if (open != fd) continue;
        // Linger on with a zero timeout makes close send a TCP reset instead of a normal close.
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close(fd);
        open = -1;
    }
}

std::string icy_block(const std::string& text) {
    // The length byte counts 16-byte blocks: 20 characters give 2 blocks and 12 NULs, 33 bytes in
    // all. Empty text gives a single zero byte.
    size_t blocks = (text.size() + 15) / 16;
    std::string out(1, static_cast<char>(blocks));
    out += text;
    out.append(blocks * 16 - text.size(), '\0');
    return out;
}

std::string icy_interleave(const std::string& audio, size_t metaint,
                           const std::function<std::string(int n)>& meta_at) {
    std::string out;
    int n = 0;
    // A block follows only a full metaint chunk. For example, 100 bytes with metaint 40 give 40
    // bytes, block 0, 40 bytes, block 1, then 20 bytes with no block.
    for (size_t at = 0; at < audio.size(); at += metaint) {
        out += audio.substr(at, metaint);
        if (at + metaint <= audio.size()) out += icy_block(meta_at(n++));
    }
    return out;
}

}  // namespace testnet
