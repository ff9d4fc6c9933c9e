// Numbered directory scans.
#include <set>

#include "tests/runtime/system/system_fixture.h"

namespace {

using DirScan = SystemTest;

// Collects names until file_dir_next returns 0. Each name is built at the builder position and the
// position is then restored, so the builder does not grow per entry. A set is used because entry
// order is not checked.
std::set<std::string> scan_all(ObjNumber number) {
    std::set<std::string> names;
    while (file_dir_next(number)) {
        const int32_t at = str_position();
        names.insert(file_dir_entry_name(number, at));
        str_set_position(at);
    }
    return names;
}

TEST_F(DirScan, ListsEveryEntryOfAFolder) {
    write_bytes("a.mp3", "");
    write_bytes("b.wav", "");
    // The folder spelled without a separator, with a trailing backslash, and as dir_ itself gives
    // the same entries, including . and .. .
    for (const std::string& folder : {path(""), path("") + "\\", dir_.string()}) {
        ASSERT_NE(file_dir_examine(0, folder.c_str(), "*.*"), 0) << folder;
        EXPECT_EQ(scan_all(0), (std::set<std::string>{".", "..", "a.mp3", "b.wav"})) << folder;
    }
}

TEST_F(DirScan, PatternSelectsAndNoMatchIsAnEmptyScan) {
    write_bytes("a.mp3", "");
    write_bytes("b.wav", "");
    // The pattern matches regardless of case, so *.MP3 finds a.mp3. When nothing matches, the
    // examine still succeeds, but the first next gives 0 and the entry name is empty.
    ASSERT_NE(file_dir_examine(0, dir_.c_str(), "*.MP3"), 0);
    EXPECT_EQ(scan_all(0), (std::set<std::string>{"a.mp3"}));
    ASSERT_NE(file_dir_examine(0, dir_.c_str(), "*.mid"), 0);
    EXPECT_EQ(file_dir_next(0), 0);
    EXPECT_EQ(result_of([](int32_t at) { return file_dir_entry_name(0, at); }), "");
}

TEST_F(DirScan, EmptyFolderEndsAtOnce) {
    std::filesystem::create_directory(dir_ / "empty");
    ASSERT_NE(file_dir_examine(1, path("empty").c_str(), "*.mp3"), 0);
    EXPECT_EQ(file_dir_next(1), 0);
}

// A failed examine, for a missing folder or a path 300 characters past the folder, leaves no scan
// on the number, so next gives 0.
TEST_F(DirScan, MissingFolderOrOverlongPathFails) {
    EXPECT_EQ(file_dir_examine(0, path("missing").c_str(), "*.*"), 0);
    EXPECT_EQ(file_dir_next(0), 0);
    EXPECT_EQ(file_dir_examine(-1, path("missing").c_str(), "*.*"), 0);
    const std::string overlong = path(std::string(300, 'x'));
    EXPECT_EQ(file_dir_examine(0, overlong.c_str(), "*.*"), 0);
    EXPECT_EQ(file_dir_next(0), 0);
}

// Numbers with no scan, and an arbitrary stack address, give 0 or an empty name.
TEST_F(DirScan, UnknownNumbersGiveNothing) {
    EXPECT_EQ(file_dir_next(77), 0);
    EXPECT_EQ(file_dir_examine(-3, dir_.c_str(), "*.*"), 0) << "no object number";
    EXPECT_EQ(result_of([](int32_t at) { return file_dir_entry_name(77, at); }), "");
    int on_stack = 0;
    EXPECT_EQ(file_dir_next(reinterpret_cast<intptr_t>(&on_stack)), 0);
}

TEST_F(DirScan, AnyNumberScan) {
    write_bytes("only.txt", "");
    // -1 asks for a new number, which the call returns and which then names the scan.
    const intptr_t id = file_dir_examine(-1, dir_.c_str(), "*.txt");
    ASSERT_NE(id, 0);
    EXPECT_EQ(scan_all(id), (std::set<std::string>{"only.txt"}));
}

// A folder whose UTF-8 name Windows-1251 cannot hold is delivered with '?' for each such
// character; that name is no path to it, and scanning it fails cleanly.
TEST_F(DirScan, FolderNameOutsideTheCodePage) {
    std::filesystem::create_directory(dir_ / u8"日本");
    write_bytes(reinterpret_cast<const char*>(u8"日本/inside.mp3"), "");
    ASSERT_NE(file_dir_examine(0, dir_.c_str(), "*.*"), 0);
    const auto names = scan_all(0);
    ASSERT_EQ(names.count("??"), 1u);
    EXPECT_EQ(file_dir_examine(1, path("??").c_str(), "*.*"), 0);
    EXPECT_EQ(file_dir_next(1), 0);
}

}  // namespace
