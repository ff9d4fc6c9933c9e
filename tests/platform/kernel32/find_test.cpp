/*
 * Tests FindFirstFileA, FindNextFileA and FindClose in a folder that the Find fixture fills with
 * four 5-byte files, two empty files with UTF-8 names and a subfolder. It also tests
 * GetWindowsDirectoryA under its two environment variables, and GetSystemTime and GetLocalTime
 * against the C clock. scan() gathers every name one search returns and checks that it ended with
 * ERROR_NO_MORE_FILES and closed cleanly. WindowsDirectory saves both variables in SetUp and
 * restores or unsets them in TearDown, so its tests may change them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "tests/platform/kernel32/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

class Find : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* name : {"alpha.txt", "Beta.TXT", "gamma.ini", "delta"})
            std::ofstream(path(name)) << "12345";
        // Created through UTF-8 paths so the scans show how such names come back in the code page.
        std::ofstream(fs::path(dir()) / fs::path(u8"Ёлка.txt")) << "";
        std::ofstream(fs::path(dir()) / fs::path(u8"日本.txt")) << "";
        fs::create_directory(path("sub"));
    }

    // The names a scan returns, or nothing when FindFirstFileA fails.
    Names scan(const std::string& search) {
        Names names;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(search.c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) return names;
        // A do-while, because FindFirstFileA has already filled in the first entry.
        do names.insert(data.cFileName);
        while (FindNextFileA(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    }
};

// Matching ignores case for ASCII and Cyrillic alike. "*.*" also matches the name with no dot, and
// "delta.*" matches "delta", so a trailing ".*" accepts a missing extension. Folders match as
// well, which is why "." and ".." appear.
TEST_F(Find, PatternsMatchCaseInsensitivelyOnWindows1251Names) {
    const Names all = {".",     "..",       "alpha.txt", "Beta.TXT", "gamma.ini",
                       "delta", "Ёлка.txt", "??.txt",    "sub"};
    struct Row {
        const char* pattern;
        Names expected;
    } rows[] = {
        {"*", all},
        {"*.*", all},
        {"*.txt", {"alpha.txt", "Beta.TXT", "Ёлка.txt", "??.txt"}},
        {"*.TXT", {"alpha.txt", "Beta.TXT", "Ёлка.txt", "??.txt"}},
        {"?eta.txt", {"Beta.TXT"}},
        {"ёЛКА.*", {"Ёлка.txt"}},
        {"delta.*", {"delta"}},
        {"*a*.?n?", {"gamma.ini"}},
        {"GAMMA.INI", {"gamma.ini"}},
        {"??.txt", {"??.txt"}},  // the name the code page cannot hold comes back with '?'
        {"s*b", {"sub"}},
    };
    for (const Row& r : rows) EXPECT_EQ(scan(dir() + "\\" + r.pattern), r.expected) << r.pattern;
}

// A pattern with no match in an existing folder, or a search ending in a separator, gives
// ERROR_FILE_NOT_FOUND. A missing folder, a file used as a folder, or an empty string gives
// ERROR_PATH_NOT_FOUND.
TEST_F(Find, NoMatchAndMissingFolderGiveTheirErrors) {
    WIN32_FIND_DATAA data;
    struct Row {
        std::string search;
        DWORD error;
    } rows[] = {
        {path("nothing*"), ERROR_FILE_NOT_FOUND},
        {path("missing/*"), ERROR_PATH_NOT_FOUND},
        {path("alpha.txt/*"), ERROR_PATH_NOT_FOUND},
        {dir() + "\\", ERROR_FILE_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(FindFirstFileA(r.search.c_str(), &data), INVALID_HANDLE_VALUE) << r.search;
        EXPECT_EQ(GetLastError(), r.error) << r.search;
    }
}

TEST_F(Find, EntriesCarryAttributesAndSizes) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(path("sub").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFileA(path("alpha.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0x01D00000u);  // after 2014
    FindClose(h);
}

// Removing the folder after the first entry must end the scan with ERROR_NO_MORE_FILES rather than
// another error. Closing twice, or scanning after close, reports ERROR_INVALID_HANDLE.
TEST_F(Find, FolderVanishingMidScanEndsTheScan) {
    fs::create_directory(path("doomed"));
    for (int i = 0; i < 5; ++i) std::ofstream(path("doomed/f" + std::to_string(i))) << "";
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(path("doomed/f*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    fs::remove_all(path("doomed"));
    EXPECT_FALSE(FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

class WindowsDirectory : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        save("RADIOTOLK_WINDIR", saved_windir_);
        save("XDG_DATA_HOME", saved_xdg_);
    }
    void TearDown() override {
        restore("RADIOTOLK_WINDIR", saved_windir_);
        restore("XDG_DATA_HOME", saved_xdg_);
        TempDirTest::TearDown();
    }
    // slot stays empty when the variable is unset, and restore turns that back into unsetenv.
    static void save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = getenv(name)) slot = v;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            setenv(name, slot->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> saved_windir_, saved_xdg_;
};

// The trailing '/' of the override is dropped, the folder is created together with its parents,
// and the length without the terminator is returned. A buffer that is too small, even one exactly
// as long as the path with no room for the NUL, gets the needed size including the terminator.
TEST_F(WindowsDirectory, OverrideIsCreatedOnDemandAndSizesAreReported) {
    std::string want = path("a/b/windows");
    setenv("RADIOTOLK_WINDIR", (want + "/").c_str(), 1);
    char buf[MAX_PATH];
    UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
    EXPECT_EQ(std::string(buf), want) << "no trailing separator";
    EXPECT_EQ(n, want.size());
    EXPECT_TRUE(fs::is_directory(want));
    char small[4];
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), want.size() + 1);
    EXPECT_EQ(GetWindowsDirectoryA(buf, static_cast<UINT>(want.size())), want.size() + 1);
}

// With the override unset, the folder is radiotolk/windows under XDG_DATA_HOME, and it is created
// as well.
TEST_F(WindowsDirectory, FallsBackToXdgDataHome) {
    unsetenv("RADIOTOLK_WINDIR");
    setenv("XDG_DATA_HOME", dir().c_str(), 1);
    char buf[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(buf, MAX_PATH), 0u);
    EXPECT_EQ(std::string(buf), path("radiotolk/windows"));
    EXPECT_TRUE(fs::is_directory(buf));
}

// The system time is converted back to time_t with timegm and must lie within 2 seconds of time().
// The day of the week is compared with gmtime_r of the same instant, and local time is checked by
// year and month against localtime_r.
TEST(Time, SystemTimeAgreesWithTheClock) {
    SYSTEMTIME st;
    GetSystemTime(&st);
    time_t now = time(nullptr);
    struct tm tm {};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    EXPECT_LE(std::abs(static_cast<long>(timegm(&tm) - now)), 2L);
    gmtime_r(&now, &tm);
    EXPECT_EQ(st.wDayOfWeek, tm.tm_wday);
    EXPECT_LT(st.wMilliseconds, 1000);

    SYSTEMTIME local;
    GetLocalTime(&local);
    localtime_r(&now, &tm);
    EXPECT_EQ(local.wYear, tm.tm_year + 1900);
    EXPECT_EQ(local.wMonth, tm.tm_mon + 1);
}

}  // namespace
