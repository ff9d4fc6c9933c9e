// The windows and gadgets as a person uses them: the program runs on its own X server (Xvfb),
// xdotool clicks a link, double-clicks a list row and drags the window by its body, and the
// test reads the program's printed events, the window's place on the X server and a
// screenshot. Every wait polls for the expected outcome until a deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/support/x_session.h"
#include "tests/e2e/windows/layout.h"

namespace {

using e2e::Clock;
constexpr auto kDeadline = std::chrono::seconds(20);
using e2e::eventually;
using e2e::Rgb;
using e2e::Screenshot;
using e2e::take_screenshot;
using e2e::on_path;
using e2e::run;
using e2e::stop;

// Starts argv with its standard output into `out_fd` and its standard error into a file.
pid_t spawn_with_output(const std::vector<std::string>& argv, int out_fd,
                        const std::string& stderr_path) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    dup2(out_fd, STDOUT_FILENO);
    int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err != -1) dup2(err, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

struct Event {
    int code = 0;
    long window = 0, gadget = 0;
    int type = 0;
};

std::optional<Event> parse_event(const std::string& line) {
    Event e;
    if (std::sscanf(line.c_str(), "event code=%d window=%ld gadget=%ld type=%d", &e.code, &e.window,
                    &e.gadget, &e.type) != 4)
        return std::nullopt;
    return e;
}

// The lines the program prints, collected by a reader thread.
class Output {
  public:
    explicit Output(int fd) : fd_(fd), reader_([this] { read_all(); }) {}
    ~Output() {
        reader_.join();
        close(fd_);
    }
    size_t size() {
        std::lock_guard lock(mu_);
        return lines_.size();
    }
    // The index of the first line at or after `from` that satisfies `match`, waiting for it.
    std::optional<size_t> wait_for(size_t from,
                                   const std::function<bool(const std::string&)>& match) {
        std::unique_lock lock(mu_);
        auto end = Clock::now() + kDeadline;
        for (size_t i = from;;) {
            for (; i < lines_.size(); ++i)
                if (match(lines_[i])) return i;
            if (closed_ || cv_.wait_until(lock, end) == std::cv_status::timeout) {
                for (; i < lines_.size(); ++i)
                    if (match(lines_[i])) return i;
                return std::nullopt;
            }
        }
    }
    // The same without waiting: only the lines read so far.
    std::optional<size_t> find(size_t from, const std::function<bool(const std::string&)>& match) {
        std::lock_guard lock(mu_);
        for (size_t i = from; i < lines_.size(); ++i)
            if (match(lines_[i])) return i;
        return std::nullopt;
    }
    std::optional<size_t> wait_event(size_t from, const std::function<bool(const Event&)>& match) {
        return wait_for(from, [&](const std::string& l) {
            auto e = parse_event(l);
            return e && match(*e);
        });
    }
    std::string line(size_t i) {
        std::lock_guard lock(mu_);
        return lines_.at(i);
    }
    std::string all() {
        std::lock_guard lock(mu_);
        std::string s;
        for (const std::string& l : lines_) s += l + "\n";
        return s;
    }

  private:
    void read_all() {
        std::string pending;
        char buf[4096];
        ssize_t n;
        while ((n = read(fd_, buf, sizeof buf)) > 0) {
            pending.append(buf, static_cast<size_t>(n));
            size_t nl;
            std::lock_guard lock(mu_);
            while ((nl = pending.find('\n')) != std::string::npos) {
                lines_.push_back(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
            cv_.notify_all();
        }
        std::lock_guard lock(mu_);
        closed_ = true;
        cv_.notify_all();
    }

    int fd_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
    bool closed_ = false;
    std::thread reader_;
};

struct Point {
    int x, y;
};

class WindowsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "identify"})
            if (!on_path(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        mkdir(E2E_SCREENSHOT_DIR, 0755);
        start_x_server();
    }
    void TearDown() override {
        stop(&app_);
        output_.reset();
    }

    void start_x_server() {
        std::string error;
        ASSERT_TRUE(x_.start(1024, 768, std::string(E2E_SCREENSHOT_DIR) + "/xvfb.log", &error))
            << error;
        setenv("RADIOTOLK_DISPLAY", "sdl", 1);
        // Under the address sanitizer, the X and D-Bus libraries that SDL loads keep a few
        // allocations past exit, which the leak check would turn into a failed exit. The
        // program's own code is checked for leaks by the tests on the headless display.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = asan && *asan ? std::string(asan) + ":" : std::string();
        setenv("ASAN_OPTIONS", (options + "detect_leaks=0").c_str(), 1);
    }

    void start_app() {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        app_ = spawn_with_output({E2E_APP_PATH}, fds[1],
                                 std::string(E2E_SCREENSHOT_DIR) + "/windows_app.log");
        close(fds[1]);
        output_ = std::make_unique<Output>(fds[0]);
    }

    void xdotool(const std::string& args) {
        ASSERT_TRUE(run("xdotool " + args)) << "xdotool " << args;
    }

    // The position of the program's X window, as the X server has it.
    std::optional<Point> x_window_position() {
        auto id = run("xdotool search --onlyvisible --name RadioTolk");
        if (!id || id->empty()) return std::nullopt;
        auto geometry = run("xdotool getwindowgeometry " + id->substr(0, id->find('\n')));
        Point p{};
        size_t at = geometry ? geometry->find("Position: ") : std::string::npos;
        if (at == std::string::npos ||
            std::sscanf(geometry->c_str() + at, "Position: %d,%d", &p.x, &p.y) != 2)
            return std::nullopt;
        return p;
    }

    e2e::XServer x_;
    pid_t app_ = -1;
    std::unique_ptr<Output> output_;
};

TEST_F(WindowsEndToEnd, ClickDoubleClickDragAndScreenshot) {
    using namespace e2e;
    start_app();
    auto ready =
        output_->wait_for(0, [](const std::string& l) { return l.rfind("ready", 0) == 0; });
    ASSERT_TRUE(ready) << output_->all();
    Point win{};
    int row_height = 0;
    ASSERT_EQ(std::sscanf(output_->line(*ready).c_str(), "ready x=%d y=%d item_height=%d", &win.x,
                          &win.y, &row_height),
              3);
    EXPECT_EQ(win.x, kWinX);
    EXPECT_EQ(win.y, kWinY);
    ASSERT_GT(row_height, 0);
    std::optional<Point> placed;
    ASSERT_TRUE(eventually([&] { return (placed = x_window_position()).has_value(); }))
        << "the window never appeared on " << x_.display();
    EXPECT_EQ(placed->x, kWinX);
    EXPECT_EQ(placed->y, kWinY);

    // A click on the link inside the panel: one gadget event of the link, a click (type 0).
    size_t mark = output_->size();
    int lx = win.x + kPanel.x + kLink.x + 15, ly = win.y + kPanel.y + kLink.y + kLink.h / 2;
    xdotool("mousemove " + std::to_string(lx) + " " + std::to_string(ly));
    xdotool("mousemove " + std::to_string(lx + 2) + " " + std::to_string(ly) + " click 1");
    auto link = output_->wait_event(
        mark, [](const Event& e) { return e.code == 13100 && e.gadget == kGadLink; });
    ASSERT_TRUE(link) << output_->all();
    EXPECT_EQ(parse_event(output_->line(*link))->type, 0);
    EXPECT_EQ(parse_event(output_->line(*link))->window, 0);

    // A double click on the third row: the row is selected, the raw double click (515) arrives
    // with the list box as the event's gadget, and the list box reports the double click.
    mark = output_->size();
    const int row = 2;
    int rx = win.x + kList.x + 30, ry = win.y + kList.y + row * row_height + row_height / 2 + 1;
    xdotool("mousemove " + std::to_string(rx) + " " + std::to_string(ry) +
            " click --repeat 2 --delay 80 1");
    auto raw = output_->wait_event(mark, [](const Event& e) { return e.code == 515; });
    ASSERT_TRUE(raw) << output_->all();
    EXPECT_EQ(parse_event(output_->line(*raw))->gadget, kGadList);
    auto selected = output_->wait_for(
        mark, [](const std::string& l) { return l.rfind("selected row=", 0) == 0; });
    ASSERT_TRUE(selected) << output_->all();
    EXPECT_EQ(output_->line(*selected), "selected row=" + std::to_string(row));
    EXPECT_TRUE(output_->wait_event(mark, [](const Event& e) {
        return e.code == 13100 && e.gadget == kGadList && e.type == 2;  // LBN_DBLCLK
    })) << output_->all();

    // A drag by the body: press, wait until the program is in its move loop, move in steps,
    // release. The program reports where its window ended, and so does the X server.
    mark = output_->size();
    Point from{win.x + kBodyX, win.y + kBodyY};
    const Point by{60, 40};
    xdotool("mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1");
    ASSERT_TRUE(output_->wait_for(mark, [](const std::string& l) { return l == "drag"; }))
        << output_->all();
    // While the button is held the window follows the pointer: after each step the X window is
    // already where the step put it, and at the end the screen shows it there, before the
    // release ends the move loop. (The steps are equal, so a pointer move that keeps its offset
    // from the window it drags must count too.)
    const Rgb face{240, 240, 240};
    const auto ends_drag = [](const std::string& l) { return l.rfind("moved", 0) == 0; };
    Point held{};
    for (int step = 1; step <= 4; ++step) {
        Point at{from.x + by.x * step / 4, from.y + by.y * step / 4};
        xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        held = {win.x + at.x - from.x, win.y + at.y - from.y};
        std::optional<Point> p;
        ASSERT_TRUE(eventually([&] {
            p = x_window_position();
            return p && p->x == held.x && p->y == held.y;
        })) << "step "
            << step << " with the button held: the X window is at "
            << (p ? std::to_string(p->x) + "," + std::to_string(p->y) : std::string("?"))
            << ", not at " << held.x << "," << held.y;
    }
    std::string held_png = std::string(E2E_SCREENSHOT_DIR) + "/windows_held.png";
    std::optional<Screenshot> held_shot;
    EXPECT_TRUE(eventually([&] {
        held_shot = take_screenshot(held_png);
        return held_shot && held_shot->at(held.x + kBodyX, held.y + kBodyY) == face &&
               held_shot->at(held.x + kWinW - 3, held.y + kWinH - 3) == face;
    })) << "with the button held the screen does not show the window at "
        << held.x << "," << held.y << "; see " << held_png;
    EXPECT_FALSE(output_->find(mark, ends_drag)) << "the move ended before the release\n"
                                                 << output_->all();
    xdotool("mouseup 1");
    auto moved = output_->wait_for(mark, ends_drag);
    ASSERT_TRUE(moved) << output_->all();
    Point to{win.x + by.x, win.y + by.y};
    EXPECT_EQ(output_->line(*moved),
              "moved x=" + std::to_string(to.x) + " y=" + std::to_string(to.y));
    EXPECT_TRUE(output_->wait_event(mark, [](const Event& e) { return e.code == 3; }))
        << "no move event\n"
        << output_->all();
    EXPECT_TRUE(eventually([&] {
        auto p = x_window_position();
        return p && p->x == to.x && p->y == to.y;
    })) << "the X window is not at "
        << to.x << "," << to.y;

    // The screen as it shows now: the window's body, the panel's colour, the selected row, and
    // the root window around the window. The screen may lag behind a repaint, so take
    // screenshots until it shows the window at its new place.
    const Rgb panel{kPanelRgb[0], kPanelRgb[1], kPanelRgb[2]}, highlight{0, 120, 215},
        root{0, 0, 0};
    std::string png = std::string(E2E_SCREENSHOT_DIR) + "/windows.png";
    std::optional<Screenshot> shot;
    eventually([&] {
        shot = take_screenshot(png);
        return shot && shot->at(to.x + kBodyX, to.y + kBodyY) == face &&
               shot->at(to.x + kPanel.x + kPanel.w - 5, to.y + kPanel.y + 5) == panel;
    });
    ASSERT_TRUE(shot) << "no screenshot in " << png;
    EXPECT_EQ(shot->at(to.x + kBodyX, to.y + kBodyY), face);
    EXPECT_EQ(shot->at(to.x + 2, to.y + kWinH - 3), face);
    EXPECT_EQ(shot->at(to.x + kPanel.x + kPanel.w - 5, to.y + kPanel.y + 5), panel);
    EXPECT_EQ(shot->at(to.x - 3, to.y + 10), root);
    EXPECT_EQ(shot->at(to.x + kWinW + 3, to.y + 10), root);
    EXPECT_EQ(shot->at(win.x + 5, win.y + 5), root) << "the old place is not cleared";
    auto highlighted = [&](int r) {
        int y = to.y + kList.y + r * row_height + row_height / 2 + 1, n = 0;
        for (int x = to.x + kList.x; x < to.x + kList.x + kList.w; ++x)
            n += shot->at(x, y) == highlight;
        return n;
    };
    EXPECT_GT(highlighted(row), kList.w / 2);
    EXPECT_EQ(highlighted(row - 1), 0);
    EXPECT_EQ(highlighted(row + 1), 0);

    // The exit link ends the program cleanly.
    mark = output_->size();
    int ex = to.x + kExit.x + 10, ey = to.y + kExit.y + kExit.h / 2;
    xdotool("mousemove " + std::to_string(ex) + " " + std::to_string(ey));
    xdotool("mousemove " + std::to_string(ex + 2) + " " + std::to_string(ey) + " click 1");
    ASSERT_TRUE(output_->wait_for(mark, [](const std::string& l) { return l == "exit"; }))
        << output_->all();
    int status = -1;
    ASSERT_TRUE(eventually([&] { return waitpid(app_, &status, WNOHANG) == app_; }));
    app_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
