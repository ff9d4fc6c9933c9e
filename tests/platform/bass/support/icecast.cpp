/*
 * Runs a real Icecast server and an ffmpeg source as child processes for tests. start picks a
 * loopback port, writes an XML config into the TempDir and spawns icecast2. It then polls with
 * http_get_status until the server answers, spawns ffmpeg to push a sine to /m.mp3, and polls
 * until the mount returns 200, restarting ffmpeg whenever it has exited. set_title and mount_is_up
 * go through the same one-shot HTTP client. The destructor stops the source before the server,
 * sending each one SIGTERM and then SIGKILL if it is still running after about two seconds.
 */
#include "tests/platform/bass/support/icecast.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace testaudio {
namespace {

constexpr const char* kSourcePassword = "srcpw";
constexpr const char* kAdminAuth = "YWRtaW46YWRtaW5wdw==";  // admin:adminpw

// Binding to port 0 lets the kernel pick a free port, which is read back with getsockname; the
// socket is then closed so icecast can bind that port itself.
int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// In the child, stdin, stdout and stderr go to /dev/null so the tools stay quiet. The argv
// pointers refer to the child's copy of args. Status 127 means exec failed.
pid_t spawn(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// A pid of -1 means the process was never started. The loop waits up to 100 × 20 ms = 2 s for a
// clean exit before SIGKILL, and the final waitpid reaps the child.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool on_path(const char* tool) {
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Letters, digits, '-', '_' and '.' are kept and every other byte is sent as %XX, so "a b" becomes
// "a%20b" and each byte of a multibyte UTF-8 character is encoded separately.
std::string url_encode(const std::string& s) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

// Returns 0 when the connection fails or the reply is shorter than 12 bytes. Otherwise it parses
// the number at offset 9, just after "HTTP/1.x ", from the first recv of at most 63 bytes. The 2 s
// receive timeout keeps a silent server from hanging the test.
int http_get_status(int port, const std::string& path, const std::string& basic_auth) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return 0;
    }
    std::string req = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!basic_auth.empty()) req += "Authorization: Basic " + basic_auth + "\r\n";
    req += "\r\n";
    // MSG_NOSIGNAL turns a peer that has already closed into an error return instead of SIGPIPE.
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    char buf[64] = {};
    ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
    close(fd);
    if (n < 12) return 0;
    return std::atoi(buf + 9);
}

// Nothing runs until start; until then port_ is 0 and both pids are -1.
IcecastServer::IcecastServer(int burst_size) : burst_size_(burst_size) {}

IcecastServer::~IcecastServer() {
    stop(source_);
    stop(icecast_);
}

// icecast2 is checked first, so its message is the one returned when both tools are missing.
std::string IcecastServer::missing_tools() {
    if (!on_path("icecast2")) return "icecast2 is not installed";
    if (!on_path("ffmpeg")) return "ffmpeg is not installed";
    return "";
}

std::string IcecastServer::mount_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/m.mp3";
}

bool IcecastServer::mount_is_up() const {
    return http_get_status(port_, "/m.mp3") == 200;
}

bool IcecastServer::start() {
    port_ = free_port();
    std::string dir = dir_.path("").string();
    // Icecast refuses to run as root unless told whom to become; the folder must then be
    // writable by that user.
    std::string security = "<chroot>0</chroot>";
    if (geteuid() == 0) {
        security += "<changeowner><user>nobody</user><group>nogroup</group></changeowner>";
        chmod(dir.c_str(), 0777);
    }
    std::string config =
        "<icecast><location>test</location><hostname>127.0.0.1</hostname>"
        "<limits><clients>32</clients><sources>2</sources><burst-size>" +
        std::to_string(burst_size_) +
        "</burst-size><source-timeout>10</source-timeout></limits>"
        "<authentication><source-password>" +
        std::string(kSourcePassword) +
        "</source-password><admin-user>admin</admin-user><admin-password>adminpw</admin-password>"
        "</authentication>"
        "<listen-socket><port>" +
        std::to_string(port_) +
        "</port><bind-address>127.0.0.1</bind-address></listen-socket>"
        "<paths><basedir>" +
        dir + "</basedir><logdir>" + dir +
        "</logdir>"
        "<webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>"
        "</paths><logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
        "<loglevel>2</loglevel></logging><security>" +
        security + "</security></icecast>";
    // The config must be on disk before icecast2 starts, because the process reads it from the -c
    // path.
    write_file(dir_.path("icecast.xml"), config);
    icecast_ = spawn({"icecast2", "-c", dir_.path("icecast.xml").string()});
    // Generous: on a loaded machine the server and the encoder can each take seconds to start.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Any status, even 404 for "/", shows the server is listening; only 0 means nothing answered
    // yet.
    while (http_get_status(port_, "/") == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // -re makes ffmpeg send the generated sine at real-time pace. The lambda reads port_ through
    // this, so it must run after port_ is set.
    auto start_source = [&] {
        return spawn({"ffmpeg", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                      "sine=frequency=1000:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame",
                      "-b:a", "128k", "-content_type", "audio/mpeg", "-f", "mp3",
                      "icecast://source:" + std::string(kSourcePassword) +
                          "@127.0.0.1:" + std::to_string(port_) + "/m.mp3"});
    };
    source_ = start_source();
    // This wait shares the same 30 s deadline as the server wait above, so the whole start takes
    // at most about 30 s.
    while (!mount_is_up()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // An encoder that gave up (the server refused it while still starting) is started again.
        if (source_ > 0 && waitpid(source_, nullptr, WNOHANG) == source_) source_ = start_source();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The title is percent-encoded into the query string and the request carries the admin
// credentials; only a 200 reply counts as success.
bool IcecastServer::set_title(const std::string& title) {
    return http_get_status(port_,
                           "/admin/metadata?mount=/m.mp3&mode=updinfo&song=" + url_encode(title),
                           kAdminAuth) == 200;
}

std::string IcecastServer::log_tail() const {
    std::string log = read_file(dir_.path("error.log"));
    // Only the last 2000 bytes are kept, so failure messages stay short.
    return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

}  // namespace testaudio
