// A loopback HTTP server for one test: every connection gets a 200 response and then either a
// file over and over or a counting byte pattern (byte i of the body is i mod 251), written in
// small pieces until the client goes; or, in the silent mode, nothing at all.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app_test {

class LoopbackServer {
  public:
    enum class Mode { kPattern, kFile, kSilent };

    explicit LoopbackServer(Mode mode, std::string body = {}) : mode_(mode), body_(body) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 16);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { accept_loop(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        for (auto& t : clients_) t.join();
    }
    std::string url(const std::string& path = "/radio.mp3") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int connections() const { return connections_; }

    // Whether `bytes` is a contiguous piece of the pattern.
    static bool is_pattern_slice(const std::string& bytes) {
        if (bytes.empty()) return true;
        int first = static_cast<unsigned char>(bytes[0]);
        for (size_t i = 0; i < bytes.size(); ++i)
            if (static_cast<unsigned char>(bytes[i]) != (first + i) % 251) return false;
        return true;
    }

  private:
    void accept_loop() {
        for (;;) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            ++connections_;
            clients_.emplace_back([this, client] { serve(client); });
        }
    }
    void serve(int client) {
        char request[2048];
        recv(client, request, sizeof request, 0);
        if (mode_ != Mode::kSilent) {
            std::string head = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n";
            send(client, head.data(), head.size(), MSG_NOSIGNAL);
            send_body(client);
        } else {
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(client);
    }
    void send_body(int client) {
        char piece[1024];
        for (size_t sent = 0; !stop_; sent += sizeof piece) {
            for (size_t i = 0; i < sizeof piece; ++i)
                piece[i] = mode_ == Mode::kFile ? body_[(sent + i) % body_.size()]
                                                : static_cast<char>((sent + i) % 251);
            if (send(client, piece, sizeof piece, MSG_NOSIGNAL) <= 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Mode mode_;
    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;
    std::vector<std::thread> clients_;
};

}  // namespace app_test
