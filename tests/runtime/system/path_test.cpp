// Path strings and the search string of a directory scan.
#include "runtime/system/file_internal.h"
#include "tests/runtime/system/system_fixture.h"

namespace {

using Paths = SystemTest;

// A path argument and the text the call should leave in the builder.
struct PathRow {
    const char* path;
    const char* expected;
};

// file_part keeps the text after the last backslash or slash, without surrounding quotes. A
// trailing separator, empty text or null gives an empty result.
TEST_F(Paths, FilePartRows) {
    const PathRow rows[] = {
        {"C:\\songs\\a.mp3", "a.mp3"},
        {"\"C:\\x y\\b.wav\"", "b.wav"},
        {"a.mp3", "a.mp3"},
        {"dir/sub/c.mid", "c.mid"},
        {"mixed\\dir/d.mp3", "d.mp3"},
        {"C:\\songs\\", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const PathRow& row : rows)
        EXPECT_EQ(result_of([&](int32_t at) { return file_part(row.path, at); }), row.expected)
            << (row.path ? row.path : "(null)");
}

// file_path_part keeps everything up to and including the last separator. In a |-joined list only
// the first path counts, so a leading | gives an empty result.
TEST_F(Paths, FilePathPartRows) {
    const PathRow rows[] = {
        {"C:\\songs\\a.mp3", "C:\\songs\\"},
        {"a.mp3", ""},
        {"\"C:\\x y\\b.wav\"", "C:\\x y\\"},
        {"dir/sub/c.mid", "dir/sub/"},
        {"C:\\a\\b.mp3|C:\\c\\d.mp3", "C:\\a\\"},
        {"|C:\\c\\d.mp3", ""},
        {nullptr, ""},
    };
    for (const PathRow& row : rows)
        EXPECT_EQ(result_of([&](int32_t at) { return file_path_part(row.path, at); }), row.expected)
            << (row.path ? row.path : "(null)");
}

TEST_F(Paths, PartsOfATextInTheBuilder) {
    const int32_t start = str_position();
    str_push("C:\\songs\\a.mp3");
    // Moving the position one past the pushed text puts the argument below it, so results built at
    // the position land after the argument instead of over it.
    str_set_position(str_position() + 1);
    const char* argument = str_builder().buffer + start;
    EXPECT_EQ(result_of([&](int32_t at) { return file_part(argument, at); }), "a.mp3");
    EXPECT_EQ(result_of([&](int32_t at) { return file_path_part(argument, at); }), "C:\\songs\\");
    str_set_position(start);
}

// A valid name is non-empty and contains no backslash, slash, colon, quote, *, <, >, ? or |, and
// no control character such as tab or 0x1F. Non-ASCII letters are allowed.
TEST(FileNames, ValidityRows) {
    const struct {
        const char* name;
        int32_t valid;
    } rows[] = {
        {"14_05_09.mp3", 1}, {"Запись.mp3", 1}, {"a b.mp3", 1},    {"", 0},
        {nullptr, 0},        {"a:b.mp3", 0},    {"dir\\x.mp3", 0}, {"dir/x.mp3", 0},
        {"a\"b", 0},         {"a*b", 0},        {"a<b", 0},        {"a>b", 0},
        {"a?b", 0},          {"a|b", 0},        {"a\tb", 0},       {"\x1F", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(file_name_is_valid(row.name), row.valid) << (row.name ? row.name : "(null)");
}

// The directory is joined to the pattern with a backslash unless it already ends with one. A null
// or empty pattern becomes *.*, an empty or null directory leaves the pattern alone, and slashes
// inside the directory are kept.
TEST(FileNames, SearchStringRows) {
    const struct {
        const char* directory;
        const char* pattern;
        const char* search;
    } rows[] = {
        {"C:\\songs", "*.*", "C:\\songs\\*.*"},
        {"C:\\songs\\", "*.*", "C:\\songs\\*.*"},
        {"C:\\songs", nullptr, "C:\\songs\\*.*"},
        {"C:\\songs", "", "C:\\songs\\*.*"},
        {"", "*.mp3", "*.mp3"},
        {nullptr, nullptr, "*.*"},
        {"dir/sub", "*.wav", "dir/sub\\*.wav"},
    };
    for (const auto& row : rows) {
        std::string search;
        ASSERT_TRUE(file_dir_search_string(row.directory, row.pattern, &search));
        EXPECT_EQ(search, row.search);
    }
}

// A 260-character directory gives 260 + 1 + 3 = 264 characters. One more character in the
// directory, or a 261-character pattern, makes the call fail.
TEST(FileNames, OverlongSearchPartsFailInsteadOfBeingCut) {
    std::string search;
    const std::string longest(260, 'd');
    EXPECT_TRUE(file_dir_search_string(longest.c_str(), "*.*", &search));
    EXPECT_EQ(search.size(), 264u);
    EXPECT_FALSE(file_dir_search_string((longest + "d").c_str(), "*.*", &search));
    EXPECT_FALSE(file_dir_search_string("C:\\", std::string(261, '*').c_str(), &search));
}

// The environment variable is pointed at a test folder only around the call. The result must end
// without a separator, with windows as its last part.
TEST_F(Paths, WindowsDirectoryHasNoTrailingSeparator) {
    setenv("RADIOTOLK_WINDIR", path("windows").c_str(), 1);
    const std::string windows = result_of([](int32_t at) { return file_windows_directory(at); });
    unsetenv("RADIOTOLK_WINDIR");
    ASSERT_FALSE(windows.empty());
    EXPECT_NE(windows.back(), '\\');
    EXPECT_NE(windows.back(), '/');
    EXPECT_EQ(file_part(windows.c_str(), str_position()), std::string("windows"));
}

}  // namespace
