// Preference files that are no text at all, or text at the limits: they parse without
// fault, and what they say is still found.
#include <random>

#include "tests/runtime/system/system_fixture.h"

namespace {

using PrefHostile = SystemTest;

std::string read(const char* key) {
    const int32_t at = str_position();
    std::string text = pref_read_string(key, "<none>", at);
    str_set_position(at);
    return text;
}

TEST_F(PrefHostile, BinaryGarbageParsesAndCanBeRewritten) {
    // A fixed seed makes the same 1 MiB (1 << 20 bytes) of garbage on every run, so a failure can
    // be repeated.
    std::mt19937 random(2026);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    // The newline after the garbage ends whatever line the random bytes left open, so the group
    // header starts a line of its own.
    write_bytes("g.ini", garbage + "\n[after the garbage]\nlast=found");
    ASSERT_EQ(pref_open(path("g.ini").c_str()), 1);
    ASSERT_EQ(pref_group("after the garbage"), 1);
    EXPECT_EQ(read("last"), "found");
    // Writing, closing and opening again checks that the write-back keeps the garbage in front and
    // that the changed value is still found after it.
    pref_write_string("last", "changed");
    pref_close();
    ASSERT_EQ(pref_open(path("g.ini").c_str()), 1);
    ASSERT_EQ(pref_group("after the garbage"), 1);
    EXPECT_EQ(read("last"), "changed");
}

TEST_F(PrefHostile, OnlyNulBytes) {
    write_bytes("n.ini", std::string(4096, '\0'));
    ASSERT_EQ(pref_open(path("n.ini").c_str()), 1);
    EXPECT_EQ(read("k"), "<none>");
    pref_close();
    // No write was made, so closing must leave the file of NUL bytes exactly as it was.
    EXPECT_EQ(read_bytes("n.ini"), std::string(4096, '\0'));
}

TEST_F(PrefHostile, TenMegabyteLine) {
    // 10 << 20 is 10485760 bytes, and the whole value must come back.
    const std::string value(10 << 20, 'v');
    write_bytes("l.ini", "k=" + value);
    ASSERT_EQ(pref_open(path("l.ini").c_str()), 1);
    EXPECT_EQ(read("k"), value);
}

TEST_F(PrefHostile, TenMegabyteLineWithoutEquals) {
    // A lone CR ends the long line that has no '=', so the key on the next line is still found.
    write_bytes("w.ini", std::string(10 << 20, 'k') + "\rnext=1");
    ASSERT_EQ(pref_open(path("w.ini").c_str()), 1);
    EXPECT_EQ(read("next"), "1");
}

TEST_F(PrefHostile, ManyCrOnlyLines) {
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r";
    write_bytes("c.ini", text);
    ASSERT_EQ(pref_open(path("c.ini").c_str()), 1);
    EXPECT_EQ(read("k0"), "0");
    // The capital K checks that lookup ignores case, even on the last of 200000 lines.
    EXPECT_EQ(read("K199999"), "199999");
}

TEST_F(PrefHostile, EdgesOfTheContents) {
    const struct {
        std::string file;
        const char* key;
        const char* expected;
    } rows[] = {
        {"\xEF\xBB\xBF", "k", "<none>"},
        {"\xEF\xBB", "k", "<none>"},
        {"", "k", "<none>"},
        {"k=1", "k", "1"},
        {"k", "k", ""},
        {"[", "k", "<none>"},
        {";", "k", "<none>"},
        {"=", "", ""},
        {"\r\n\r\n", "k", "<none>"},
        {std::string("\0k=1", 4), "k", "<none>"},
    };
    // Each row writes, opens and closes the same file; the last row shows that a NUL at the start
    // ends that line, so the "k=1" after it is not read.
    for (const auto& row : rows) {
        write_bytes("e.ini", row.file);
        ASSERT_EQ(pref_open(path("e.ini").c_str()), 1);
        EXPECT_EQ(read(row.key), row.expected) << testing::PrintToString(row.file);
        pref_close();
    }
}

}  // namespace
