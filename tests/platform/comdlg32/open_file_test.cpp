// GetOpenFileNameA with the built-in chooser, driven by injected keys on the headless display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/comdlg32/comdlg32.h"
#include "platform/display/headless.h"

namespace {

namespace fs = std::filesystem;
namespace headless = rt::display::headless;

// This is a global because the timer callback receives no context pointer.
std::vector<uint32_t> g_keys;

// The timer is killed first so the keys are typed only once; the callback runs from the dialog's
// own message loop.
void CALLBACK press_keys(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (uint32_t vk : g_keys) {
        headless::inject_key(vk, true);
        headless::inject_key(vk, false);
    }
}

class OpenFile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("RADIOTOLK_DISPLAY", "headless", 1);
        setenv("RADIOTOLK_FILE_CHOOSER", "builtin", 1);
    }
    void SetUp() override {
        // The folder name includes the pid, so concurrent test processes do not collide.
        dir_ = fs::temp_directory_path() / ("rt_open_" + std::to_string(getpid()));
        fs::create_directories(dir_ / "sub");
        for (const char* name : {"b.mp3", "a.txt", "sub/c.mp3"}) std::ofstream(dir_ / name) << "x";
        // lpstrInitialDir points into dir_cp_, so the string must outlive the dialog call.
        dir_cp_ = dir_.string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the dialog while the given keys are typed into it.
    BOOL run(std::vector<uint32_t> keys, char* file, DWORD size) {
        g_keys = std::move(keys);
        OPENFILENAMEA ofn{};
        // The older structure size is used because it is accepted as valid.
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
        // The pairs are NUL-separated and the list ends with a double NUL; index 1 selects
        // "Audio".
        ofn.lpstrFilter = "Audio\0*.mp3;*.ogg\0All\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = size;
        ofn.lpstrInitialDir = dir_cp_.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
        // The timer is set before the modal call and fires 20 ms later inside the dialog's loop.
        SetTimer(nullptr, 0, 20, press_keys);
        return GetOpenFileNameA(&ofn);
    }

    fs::path dir_;
    std::string dir_cp_;
};

TEST_F(OpenFile, PicksAFileThroughTheFilteredList) {
    // Rows: "..", "sub/", "b.mp3" (a.txt is filtered out); End selects the file.
    char file[260] = "";
    ASSERT_TRUE(run({VK_END, VK_RETURN}, file, sizeof(file)));
    EXPECT_EQ(std::string(file), dir_cp_ + "/b.mp3");
}

TEST_F(OpenFile, OpensAFolderThenPicksInIt) {
    char file[260] = "";
    // Down moves from ".." to "sub/", Return opens it, and End then selects c.mp3 there.
    ASSERT_TRUE(run({VK_DOWN, VK_RETURN, VK_END, VK_RETURN}, file, sizeof(file)));
    EXPECT_EQ(std::string(file), dir_cp_ + "/sub/c.mp3");
}

TEST_F(OpenFile, CancelLeavesTheBufferAlone) {
    char file[260] = "keep";
    EXPECT_FALSE(run({VK_END, VK_ESCAPE}, file, sizeof(file)));
    EXPECT_STREQ(file, "keep");
    // An extended error of 0 shows that FALSE came from cancelling and not from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(OpenFile, TooSmallABufferFails) {
    char file[8] = "";
    // Eight bytes cannot hold the chosen full path.
    EXPECT_FALSE(run({VK_END, VK_RETURN}, file, sizeof(file)));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

TEST_F(OpenFile, BadStructuresAreRefused) {
    OPENFILENAMEA ofn{};
    // lStructSize is 0, so the structure is refused before any dialog is shown.
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
}

}  // namespace
