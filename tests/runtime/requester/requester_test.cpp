// The requesters on the headless display: the windows disabled behind them and enabled again,
// and the open-file dialog's filter, preselection, default path and cancel, driven by keys
// typed into the built-in chooser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/headless.h"
#include "platform/user32/user32.h"
#include "runtime/core/core.h"
#include "runtime/string/str.h"
#include "runtime/system/requester.h"

namespace {

namespace fs = std::filesystem;
namespace headless = rt::display::headless;

// Shared with the timer callback, which runs inside the requester's own message loop. It holds the
// keys to type, the windows to sample, and each sampled enabled state.
std::vector<uint32_t> g_keys;
std::vector<HWND> g_watched;
std::vector<BOOL> g_enabled_meanwhile;

// Kills its own timer first so it fires only once. It then samples the watched windows while the
// requester is open, and presses and releases each key through the headless display.
void CALLBACK type_keys(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (HWND w : g_watched) g_enabled_meanwhile.push_back(IsWindowEnabled(w));
    for (uint32_t vk : g_keys) {
        headless::inject_key(vk, true);
        headless::inject_key(vk, false);
    }
}

// Clears the earlier samples and arms a 20 ms timer with no window. The keys arrive only once the
// requester's loop dispatches it, after the test has blocked in the requester call.
void type_soon(std::vector<uint32_t> keys) {
    g_keys = std::move(keys);
    g_enabled_meanwhile.clear();
    SetTimer(nullptr, 0, 20, type_keys);
}

class Requester : public ::testing::Test {
  protected:
    // The display and file chooser are chosen through the environment before any test starts the
    // core.
    static void SetUpTestSuite() {
        setenv("RADIOTOLK_DISPLAY", "headless", 1);
        setenv("RADIOTOLK_FILE_CHOOSER", "builtin", 1);
    }
    void SetUp() override {
        // Registers a plain window class using DefWindowProcA for window(). It also makes a temp
        // folder named after the process id, holding two .mp3 files and one .txt file.
        core_init();
        str_init();
        req_init();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "RequesterTestWindow";
        RegisterClassExA(&wc);
        dir_ = fs::temp_directory_path() / ("rt_req_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        for (const char* name : {"b.mp3", "a.mp3", "z.txt"}) std::ofstream(dir_ / name) << "x";
    }
    void TearDown() override {
        // Destroys every window made by window() and clears g_watched, so a later test never
        // samples a destroyed handle.
        for (HWND w : windows_) DestroyWindow(w);
        g_watched.clear();
        fs::remove_all(dir_);
        core_end();
    }
    HWND window(int x) {
        HWND w = CreateWindowExA(0, "RequesterTestWindow", "", WS_POPUP | WS_VISIBLE, x, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
        windows_.push_back(w);
        return w;
    }
    std::string open(const std::string& default_path, const char* pattern, int32_t index) {
        // The returned text is copied into a std::string at once.
        return req_open_file("", default_path.c_str(), pattern, index, str_position());
    }

    fs::path dir_;
    std::vector<HWND> windows_;
};

TEST_F(Requester, MessageBoxDisablesTheOtherWindowsAndEnablesOnlyThoseAgain) {
    HWND first = window(0), second = window(60), disabled_before = window(120);
    // A window that was disabled before the box must stay disabled after it, while the others are
    // enabled again.
    EnableWindow(disabled_before, FALSE);
    SetForegroundWindow(first);
    g_watched = {second};
    type_soon({VK_RETURN});
    // Flags 48 are MB_ICONWARNING, and Return presses the default button, which gives IDOK.
    EXPECT_EQ(req_message("", "\xC8\xE4\xB8\xF2 \xE7\xE0\xE3\xF0\xF3\xE7\xEA\xE0!", 48), IDOK);
    ASSERT_EQ(g_enabled_meanwhile.size(), 1u) << "the box ran its own loop";
    EXPECT_FALSE(g_enabled_meanwhile[0]);
    EXPECT_TRUE(IsWindowEnabled(first));
    EXPECT_TRUE(IsWindowEnabled(second));
    EXPECT_FALSE(IsWindowEnabled(disabled_before));
}

TEST_F(Requester, OpenFileTakesFilterIndexAndDefaultPath) {
    const std::string dir = dir_.string();
    struct Row {
        std::string default_path;
        const char* pattern;
        int32_t index;
        std::vector<uint32_t> keys;
        std::string expected;
    } rows[] = {
        // The preselected file of the default path, split at either separator.
        {dir + "/b.mp3", "*.*|*.*", 0, {VK_RETURN}, dir + "/b.mp3"},
        {dir + "\\a.mp3", "*.*|*.*", 0, {VK_RETURN}, dir + "/a.mp3"},
        // The last row under the first and under the second filter.
        {dir + "/", "Audio|*.mp3|All|*.*", 0, {VK_END, VK_RETURN}, dir + "/b.mp3"},
        {dir + "/", "Audio|*.mp3|All|*.*", 1, {VK_END, VK_RETURN}, dir + "/z.txt"},
        // Cancelled.
        {dir + "/b.mp3", "*.*|*.*", 0, {VK_ESCAPE}, ""},
    };
    for (const Row& row : rows) {
        // The timer is armed again for each row, because type_keys kills it after one run. The
        // expected values show b.mp3 as the last .mp3 and z.txt as the last file under All.
        type_soon(row.keys);
        EXPECT_EQ(open(row.default_path, row.pattern, row.index), row.expected)
            << row.default_path << " " << row.pattern << " " << row.index;
    }
}

TEST_F(Requester, OpenFileDisablesTheOtherWindowsMeanwhile) {
    HWND first = window(0), second = window(60);
    SetForegroundWindow(first);
    g_watched = {second};
    type_soon({VK_ESCAPE});
    // A null pattern with a default path is accepted, and Escape cancels with an empty result.
    EXPECT_EQ(open(dir_.string() + "/b.mp3", nullptr, 0), "");
    ASSERT_EQ(g_enabled_meanwhile.size(), 1u);
    EXPECT_FALSE(g_enabled_meanwhile[0]);
    EXPECT_TRUE(IsWindowEnabled(second));
}

}  // namespace
