// A recording window procedure for message-sequence tables, and a message pump that marks the
// messages it dispatches as posted.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/user32/user32.h"

namespace user_test {

// Whether recording_proc got the message through pump's dispatch (kPosted) or any other way
// (kSent).
enum class Kind { kSent, kPosted };

struct Rec {
    HWND hwnd;
    UINT msg;
    Kind kind;
    WPARAM wp;
    LPARAM lp;
};

// kAnyW and kAnyL are sentinels: an Expect holding them skips the wParam or lParam check, so a
// real message that carries exactly these values goes unchecked.
constexpr WPARAM kAnyW = ~WPARAM{0};
constexpr LPARAM kAnyL = static_cast<LPARAM>(0x7EADBEEF12345678);

struct Expect {
    HWND hwnd;
    UINT msg;
    Kind kind = Kind::kSent;
    WPARAM wp = kAnyW;
    LPARAM lp = kAnyL;
};

// The log is shared by every window using recording_proc, for the whole process; SetUp and watch()
// clear it.
inline std::vector<Rec>& log() {
    static std::vector<Rec> records;
    return records;
}
inline std::vector<UINT>& watched() {
    static std::vector<UINT> msgs;
    return msgs;
}
// Set by pump only for the length of one DispatchMessageA call.
inline bool& dispatching() {
    static bool flag = false;
    return flag;
}

// Records the watched messages (all when none are named), then the default handling.
inline LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // An empty watch list records every message.
    bool watch = watched().empty();
    for (UINT m : watched()) watch = watch || m == msg;
    if (watch) {
        log().push_back({hwnd, msg, dispatching() ? Kind::kPosted : Kind::kSent, wp, lp});
        // Only the first recorded message of a dispatch counts as posted, so messages sent while
        // its handler runs are logged as kSent.
        dispatching() = false;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

inline void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        dispatching() = true;
        DispatchMessageA(&m);
        // Cleared again in case the dispatched message was not watched, so later sends made
        // outside pump are not logged as posted.
        dispatching() = false;
    }
}

inline void expect_sequence(const std::vector<Expect>& expected) {
    const auto& got = log();
    // ASSERT rather than EXPECT, so that a wrong count stops the test before got is indexed out of
    // range.
    ASSERT_EQ(got.size(), expected.size()) << "message count";
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(got[i].hwnd, expected[i].hwnd);
        EXPECT_EQ(got[i].msg, expected[i].msg);
        EXPECT_EQ(got[i].kind, expected[i].kind);
        if (expected[i].wp != kAnyW) {
            EXPECT_EQ(got[i].wp, expected[i].wp);
        }
        if (expected[i].lp != kAnyL) {
            EXPECT_EQ(got[i].lp, expected[i].lp);
        }
    }
}

inline ATOM register_class(const char* name, UINT style = 0, WNDPROC proc = recording_proc,
                           HBRUSH background = nullptr) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    // Unregistering first lets each SetUp register the same name again with this style and
    // procedure.
    UnregisterClassA(name, nullptr);
    return RegisterClassExA(&wc);
}

// Every test runs on the headless display.
class UserTest : public ::testing::Test {
  protected:
    // Set once, before any test in the suite creates a window.
    static void SetUpTestSuite() { setenv("RADIOTOLK_DISPLAY", "headless", 1); }
    void SetUp() override {
        register_class("Rec");
        register_class("RecDbl", CS_DBLCLKS);
        log().clear();
        watched().clear();
    }
    void TearDown() override {
        for (HWND h : created_) DestroyWindow(h);
        // Drains what the destruction queued so none of it is dispatched during the next test.
        pump();
    }
    HWND top(int x, int y, int w, int h, DWORD style = WS_POPUP, const char* cls = "Rec") {
        HWND hwnd =
            CreateWindowExA(0, cls, "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        created_.push_back(hwnd);
        return hwnd;
    }
    HWND child(HWND parent, int id, int x, int y, int w, int h, const char* cls = "Rec",
               DWORD style = WS_CHILD | WS_VISIBLE) {
        return CreateWindowExA(0, cls, "", style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                               nullptr);
    }
    // Clearing the log here means only messages that arrive after this call are compared by
    // expect_sequence.
    void watch(std::vector<UINT> msgs) {
        watched() = std::move(msgs);
        log().clear();
    }

  private:
    std::vector<HWND> created_;
};

}  // namespace user_test
