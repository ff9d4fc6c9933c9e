// The desktop's file chooser (zenity, else kdialog) as a child process. Its answer is read
// while the caller's windows keep being served, so nothing waits on the chooser forever.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/comdlg32/chooser.h"

extern char** environ;

namespace comdlg {
namespace {

// Looks in each non-empty PATH entry for an executable named tool; empty entries such as in "a::b"
// are skipped, and an unset PATH finds nothing.
bool on_path(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t i = 0;
    while (i <= dirs.size()) {
        size_t end = dirs.find(':', i);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(i, end - i) + "/" + tool;
        if (end > i && access(candidate.c_str(), X_OK) == 0) return true;
        i = end + 1;
    }
    return false;
}

// RADIOTOLK_DISPLAY=headless reports no display even when the X11 or Wayland variable is set.
bool display_available() {
    const char* forced = std::getenv("RADIOTOLK_DISPLAY");
    if (forced && std::strcmp(forced, "headless") == 0) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& p : v) s += (s.empty() ? "" : " ") + p;
    return s;
}

// The chosen filter is passed first, then the others in their order; each one reads "description |
// pat1 pat2".
std::vector<std::string> zenity_args(const Request& r) {
    std::vector<std::string> a{"zenity", "--file-selection", "--title=" + r.title};
    a.push_back("--filename=" + r.initial_dir + "/" + r.initial_name);
    const Filter& chosen = r.filters[r.filter];
    a.push_back("--file-filter=" + chosen.description + " | " + joined(chosen.patterns));
    for (const Filter& f : r.filters)
        if (&f != &chosen)
            a.push_back("--file-filter=" + f.description + " | " + joined(f.patterns));
    return a;
}

// All filters go into one argument, one "patterns|description" line each, in their original order.
std::vector<std::string> kdialog_args(const Request& r) {
    std::string filters;
    for (const Filter& f : r.filters)
        filters += (filters.empty() ? "" : "\n") + joined(f.patterns) + "|" + f.description;
    return {
        "kdialog", "--title", r.title, "--getopenfilename", r.initial_dir + "/" + r.initial_name,
        filters};
}

// Returns the child's pid with the pipe's read end in *out_fd, or -1 with *out_fd untouched. Both
// ends are close-on-exec, so the child keeps only its duplicated stdout. The parent closes the
// write end so reads see end of file once the child exits, and makes the read end non-blocking so
// it can be polled.
pid_t spawn(const std::vector<std::string>& args, int* out_fd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    *out_fd = fds[0];
    return pid;
}

// Dispatches every queued message, then waits up to 50 ms for new input, which paces the polling
// loop. A WM_QUIT is posted again and ends the pass, so the caller's loop still gets it.
void serve_windows() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
}

// Waits for the child while serving the thread's windows; its exit status and output.
int wait_serving(pid_t pid, int fd, std::string* out) {
    int status = 0;
    for (;;) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof(buf))) > 0) out->append(buf, static_cast<size_t>(n));
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        serve_windows();
    }
    // Drains output the child wrote just before exiting, which the last poll may have missed.
    ssize_t n;
    char buf[4096];
    while ((n = read(fd, buf, sizeof(buf))) > 0) out->append(buf, static_cast<size_t>(n));
    close(fd);
    // A child ended by a signal counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<std::string> run_desktop_chooser(const Request& r, bool* ran) {
    *ran = false;
    if (!display_available()) return std::nullopt;
    std::vector<std::string> args;
    // zenity is preferred when both tools are installed.
    if (on_path("zenity"))
        args = zenity_args(r);
    else if (on_path("kdialog"))
        args = kdialog_args(r);
    else
        return std::nullopt;
    int fd = -1;
    pid_t pid = spawn(args, &fd);
    // ran stays false when nothing could be started, so the caller falls back to the built-in
    // chooser.
    if (pid < 0) return std::nullopt;
    *ran = true;
    std::string out;
    // No window is excepted, since the chooser is another process's window and not one of this
    // thread's.
    ModalScope modal(nullptr);
    int status = wait_serving(pid, fd, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // A non-zero exit, as a cancel gives, or no output at all means no path was chosen.
    if (status != 0 || out.empty()) return std::nullopt;
    return out;
}

}  // namespace comdlg
