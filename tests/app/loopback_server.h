// A loopback HTTP station for one test: every connection gets a 200 response and then either a
// file over and over or a counting byte pattern (byte i of the body is i mod 251), written in
// small pieces until the client goes; or, in the silent mode, nothing at all. Built on the
// network tests' loopback server.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "tests/platform/bass/support/loopback_server.h"

namespace app_test {

class LoopbackServer {
  public:
    enum class Mode { kPattern, kFile, kSilent };

    explicit LoopbackServer(Mode mode, std::string body = {})
        : server_([this, mode, body = std::move(body)](int fd, const std::string&) {
              serve(fd, mode, body);
          }) {}

    std::string url(const std::string& path = "/radio.mp3") const { return server_.url(path); }
    int connections() const { return server_.connections(); }

    // Whether `bytes` is a contiguous piece of the pattern.
    static bool is_pattern_slice(const std::string& bytes) {
        if (bytes.empty()) return true;
        int first = static_cast<unsigned char>(bytes[0]);
        for (size_t i = 0; i < bytes.size(); ++i)
            if (static_cast<unsigned char>(bytes[i]) != (first + i) % 251) return false;
        return true;
    }

  private:
    void serve(int fd, Mode mode, const std::string& body) {
        if (mode == Mode::kSilent) {
            while (!server_.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        }
        if (!testnet::send_all(fd, "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n")) return;
        std::string piece(1024, '\0');
        for (size_t sent = 0; !server_.stopping(); sent += piece.size()) {
            for (size_t i = 0; i < piece.size(); ++i)
                piece[i] = mode == Mode::kFile ? body[(sent + i) % body.size()]
                                               : static_cast<char>((sent + i) % 251);
            if (!testnet::send_all(fd, piece)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    testnet::LoopbackServer server_;
};

}  // namespace app_test
