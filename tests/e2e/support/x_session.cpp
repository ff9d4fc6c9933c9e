/*
 * Helpers for the end-to-end tests: spawn() and stop() start and end child processes, run()
 * captures a shell command's output, and eventually() polls a condition. XServer builds on these
 * to start Xvfb, learn its display number over a pipe and export DISPLAY, which the xdotool and
 * ImageMagick commands below rely on. Screenshots are written as a PNG, then decoded by convert
 * into packed 8-bit RGB and read pixel by pixel.
 */
#include "tests/e2e/support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace e2e {

bool on_path(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    // std::system returns the shell's status, which is 0 only when command -v found the tool.
    return std::system(cmd.c_str()) == 0;
}

std::optional<std::string> run(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The output is read to end of file before pclose, and a non-zero exit gives nullopt even when
    // the command printed something.
    int status = pclose(p);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

pid_t spawn(const std::vector<std::string>& argv, const std::string& log_path,
            const std::string& dir, int keep_fd, int as_fd) {
    pid_t pid = fork();
    // The parent gets the child's pid back, or -1 when fork fails; everything below runs only in
    // the child.
    if (pid != 0) return pid;
    if (keep_fd != -1) {
        // When the descriptor already has the wanted number, clearing FD_CLOEXEC keeps it across
        // exec; otherwise dup2 makes a copy that does not carry the flag.
        if (keep_fd == as_fd)
            fcntl(as_fd, F_SETFD, 0);
        else
            dup2(keep_fd, as_fd);
    }
    int null = open("/dev/null", O_RDONLY);
    if (null != -1) dup2(null, STDIN_FILENO);
    int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log != -1) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
    }
    // A failed chdir exits with 126 and a failed exec with 127, so waitpid can tell the two apart.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void stop(pid_t* pid) {
    if (*pid <= 0) return;
    kill(*pid, SIGTERM);
    // 100 polls 20 ms apart give the child about two seconds after SIGTERM before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(*pid, nullptr, WNOHANG) == *pid) {
            *pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(*pid, SIGKILL);
    // The blocking wait reaps the killed child, so it does not stay a zombie.
    waitpid(*pid, nullptr, 0);
    *pid = -1;
}

bool eventually(const std::function<bool()>& ok, Clock::duration limit) {
    auto end = Clock::now() + limit;
    for (;;) {
        if (ok()) return true;
        // ok runs at least once, even with a zero limit.
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

XServer::~XServer() {
    stop(&pid_);
}

bool XServer::start(int width, int height, const std::string& log_path, std::string* error,
                    int depth, const std::vector<std::string>& args) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends from surviving exec; only the copy that spawn makes as
    // descriptor 3 passes to Xvfb.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = "no pipe";
        return false;
    }
    std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-br"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = spawn(argv, log_path, "", fds[1], 3);
    // With the parent's write end closed, Xvfb holds the only writer, so read() sees end of file
    // if Xvfb exits without writing.
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto end = Clock::now() + std::chrono::seconds(20);
    // Waits up to 20 s, in 100 ms polls, for a newline-terminated number; "99\n" becomes display
    // ":99".
    while (number.find('\n') == std::string::npos && Clock::now() < end) {
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        *error = "Xvfb did not report a display (see " + log_path + ")";
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    // Overwrites DISPLAY for this process, so children spawned afterwards inherit it.
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

std::vector<std::string> visible_windows_of(pid_t pid) {
    std::vector<std::string> ids;
    auto out = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    if (!out) return ids;
    std::istringstream lines(*out);
    for (std::string id; std::getline(lines, id);)
        if (!id.empty()) ids.push_back(id);
    return ids;
}

std::optional<Rect> window_geometry(const std::string& id) {
    auto out = run("xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
    if (!out) return std::nullopt;
    Rect r;
    int found = 0;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
        // The geometry is kept only when the sscanf results over all lines sum to exactly 4, as
        // when each of the four keys is matched once.
        found += std::sscanf(line.c_str(), "X=%d", &r.x) + std::sscanf(line.c_str(), "Y=%d", &r.y) +
                 std::sscanf(line.c_str(), "WIDTH=%d", &r.w) +
                 std::sscanf(line.c_str(), "HEIGHT=%d", &r.h);
    }
    if (found != 4) return std::nullopt;
    return r;
}

std::string window_name(const std::string& id) {
    auto out = run("xdotool getwindowname " + id + " 2>/dev/null");
    if (!out) return "";
    while (!out->empty() && out->back() == '\n') out->pop_back();
    return *out;
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb Screenshot::at(int x, int y) const {
    // Outside the image every channel is -1, which never equals a real pixel. count therefore
    // never counts it, and differing sees two such pixels as equal when both shots share a size.
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    // Pixels are stored row by row, three bytes each: (x=2, y=1) on a 1024-wide screen starts at
    // byte (1*1024+2)*3 = 3078.
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    // Casting through uint8_t gives 0–255 even where char is signed.
    return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]),
            static_cast<uint8_t>(rgb[i + 2])};
}

int Screenshot::count(const Rect& r, const Rgb& c) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += at(x, y) == c;
    return n;
}

int Screenshot::differing(const Screenshot& other, const Rect& r) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += !(at(x, y) == other.at(x, y));
    return n;
}

std::optional<Screenshot> take_screenshot(const std::string& png) {
    if (!run("import -window root '" + png + "' 2>/dev/null")) return std::nullopt;
    Screenshot s;
    auto size = run("identify -format '%w %h' '" + png + "'");
    // The size is asked for separately so that the raw RGB length can be checked against
    // width*height*3.
    if (!size || std::sscanf(size->c_str(), "%d %d", &s.width, &s.height) != 2) return std::nullopt;
    auto rgb = run("convert '" + png + "' -depth 8 rgb:-");
    if (!rgb || rgb->size() != static_cast<size_t>(s.width) * s.height * 3) return std::nullopt;
    s.rgb = std::move(*rgb);
    return s;
}

bool xdotool(const std::string& args) {
    // Output and errors are captured only to be dropped, so success means exit status 0.
    return run("xdotool " + args + " 2>&1").has_value();
}

}  // namespace e2e
