// Preference files: the parser, the lookup rules and the UTF-8 mode, read back through
// `pref_read_string`.
#include "runtime/system/pref_utf8.h"
#include "tests/runtime/system/system_fixture.h"

namespace {

// One file and one lookup; group_result is what pref_group must return for that file.
struct ReadRow {
    const char* what;
    std::string file;
    const char* group;  // nullptr: the top of the file
    int32_t group_result;
    const char* key;
    const char* expected;  // with the default "<none>"
};

// Files that start with kMark are read in UTF-8 mode: the UTF-8 rows below show keys, values and
// group names turned into single bytes, with '?' for a character that does not fit.
const std::string kMark = "\xEF\xBB\xBF";

// The rows give the rules: blanks and tabs around the key and value are dropped; CR, LF and CRLF
// each end a line; the value runs to the end of the line, including any further '='; a line with
// no '=' is a key with an empty value; keys and groups are compared without case; a lookup sees
// only the selected section; the first duplicate wins; ';' lines are comments; a group name ends
// at ']' or at the end of the line and is not trimmed; a NUL ends the line.
const ReadRow kReadRows[] = {
    {"plain", "key=value", nullptr, 1, "key", "value"},
    {"blanks around equals", "key = value", nullptr, 1, "key", "value"},
    {"many blanks", "   key   =   value   \r\n", nullptr, 1, "key", "value"},
    {"tabs", "\tkey\t=\t value\t", nullptr, 1, "key", "value"},
    {"LF lines", "a=1\nb=2\n", nullptr, 1, "b", "2"},
    {"CR lines", "a=1\rb=2\r", nullptr, 1, "b", "2"},
    {"CRLF and blank lines", "a=1\r\n\r\n\n\r\rb=2", nullptr, 1, "b", "2"},
    {"value holds equals", "Name=a=b", nullptr, 1, "Name", "a=b"},
    {"word without equals", "word\nnext=1", nullptr, 1, "word", ""},
    {"next line is no value", "word\nnext=1", nullptr, 1, "next", "1"},
    {"key case ignored", "File1=x", nullptr, 1, "file1", "x"},
    {"top key from the top", "top=1\n[g]\ninner=2", nullptr, 1, "top", "1"},
    {"group key not at the top", "top=1\n[g]\ninner=2", nullptr, 1, "inner", "<none>"},
    {"group key in its group", "top=1\n[g]\ninner=2", "g", 1, "inner", "2"},
    {"top key not in a group", "top=1\n[g]\ninner=2", "g", 1, "top", "<none>"},
    {"group case ignored", "[Всё подряд]\nk=1", "Всё подряд", 1, "K", "1"},
    {"missing group gives defaults", "top=1\n[g]\nk=2", "other", 0, "top", "<none>"},
    {"keys of the next group unseen", "[a]\nx=1\n[b]\ny=2", "a", 1, "y", "<none>"},
    {"first duplicate wins", "[g]\nk=first\nk=second", "g", 1, "k", "first"},
    {"first duplicate group wins", "[g]\nk=1\n[g]\nk=2", "g", 1, "k", "1"},
    {"comments skipped", "; k=1\n;k=2\nk=3", nullptr, 1, "k", "3"},
    {"text after the bracket ignored", "[g] tail\nk=1", "g", 1, "k", "1"},
    {"group without bracket", "[abc\nk=1", "abc", 1, "k", "1"},
    {"group name not trimmed", "[ g ]\nk=1", "g", 0, "k", "<none>"},
    {"NUL ends the line", std::string("k=ab\0cd\nj=2", 11), nullptr, 1, "k", "ab"},
    {"line after a NUL", std::string("k=ab\0cd\nj=2", 11), nullptr, 1, "j", "2"},
    {"blank last line without end", "k=1\n   ", nullptr, 1, "k", "1"},
    {"key not found", "k=1", nullptr, 1, "missing", "<none>"},
    {"UTF-8 two-byte value", kMark + "k=caf\xC3\xA9", nullptr, 1, "k", "caf\xE9"},
    {"UTF-8 three-byte value",
     kMark + "k=a\xE2\x82\xAC"
             "b",
     nullptr, 1, "k", "a?b"},
    {"UTF-8 key converted", kMark + "caf\xC3\xA9=1", nullptr, 1, "caf\xE9", "1"},
    {"UTF-8 group converted", kMark + "[\xC3\xA9t\xC3\xA9]\nk=1", "\xE9t\xE9", 1, "k", "1"},
};

class PrefRead : public SystemTest, public testing::WithParamInterface<ReadRow> {};

// Reads through result_of, which also checks that the builder moved forward by exactly the length
// of the text.
TEST_P(PrefRead, FindsTheValueTheRulesGive) {
    const ReadRow& row = GetParam();
    write_bytes("test.ini", row.file);
    ASSERT_EQ(pref_open(path("test.ini").c_str()), 1);
    EXPECT_EQ(pref_group(row.group), row.group_result);
    EXPECT_EQ(result_of([&](int32_t at) { return pref_read_string(row.key, "<none>", at); }),
              row.expected);
}

// Rows are named by index because their what strings contain spaces and non-ASCII letters, which
// gtest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(Rows, PrefRead, testing::ValuesIn(kReadRows),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

using PrefFile = SystemTest;

// Opening a file that does not exist returns 0 and every read gives its default; with no writes,
// closing creates no file.
TEST_F(PrefFile, MissingFileReadsDefaultsAndIsNotCreatedWithoutWrites) {
    EXPECT_EQ(pref_open(path("missing.ini").c_str()), 0);
    EXPECT_EQ(pref_group("g"), 0);
    EXPECT_EQ(result_of([](int32_t at) { return pref_read_string("k", "d", at); }), "d");
    pref_close();
    EXPECT_FALSE(exists("missing.ini"));
}

// Before any pref_open, pref_group returns 0 even for the top, writes are dropped, a nullptr
// default reads as "", and nothing appears in the folder.
TEST_F(PrefFile, WithoutCurrentFileNothingHappens) {
    EXPECT_EQ(pref_group(nullptr), 0);
    EXPECT_EQ(pref_group("g"), 0);
    pref_write_string("k", "v");
    EXPECT_EQ(result_of([](int32_t at) { return pref_read_string("k", nullptr, at); }), "");
    pref_close();
    EXPECT_EQ(entries_in_folder(), 0u);
}

// The default points into the builder just before `at`, where the result is written, so the read
// must copy the default without overwriting it first.
TEST_F(PrefFile, DefaultMayLieInTheBuilder) {
    write_bytes("t.ini", "k=1");
    pref_open(path("t.ini").c_str());
    const int32_t start = str_position();
    str_push("from the builder");
    str_set_position(str_position() + 1);  // protect the argument's NUL, as a caller does
    const char* argument = str_builder().buffer + start;
    const int32_t at = str_position();
    const std::string text = pref_read_string("absent", argument, at);
    EXPECT_EQ(text, "from the builder");
    // Going back to start drops both the argument and the result from the builder.
    str_set_position(start);
}

// Writes change the contents in memory: a write into a group that does not exist creates it, and
// pref_group then finds that group whatever the case of its name; a value replaced by a longer one
// is read back whole.
TEST_F(PrefFile, WritesAreSeenByLaterReads) {
    write_bytes("t.ini", "[g]\nk=1\n");
    pref_open(path("t.ini").c_str());
    pref_group("new");
    pref_write_string("a", "b");
    EXPECT_EQ(pref_group("NEW"), 1);
    EXPECT_EQ(result_of([](int32_t at) { return pref_read_string("A", "", at); }), "b");
    pref_group("g");
    pref_write_string("k", "a much longer value");
    EXPECT_EQ(result_of([](int32_t at) { return pref_read_string("k", "", at); }),
              "a much longer value");
}

struct Utf8Row {
    std::string utf8;
    std::string bytes;
};

// Decoding never gives more bytes than it reads in these rows, so out is sized to the input; the
// count that pref_from_utf8 returns trims out.
TEST(PrefUtf8, DecodesToSingleBytes) {
    const Utf8Row rows[] = {
        {"abc", "abc"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xC2\x80", "\x80"},
        {"\xC4\x80", "?"},            // two bytes above U+00FF
        {"\xE2\x82\xAC!", "?!"},      // three bytes
        {"\xF0\x9F\x98\x80!", "?!"},  // four bytes
        {"\xE2\x82"
         "A",
         "?A"},  // malformed: consumed up to the bad byte
        {"\xC3"
         "A",
         "?A"},
        {"\x80\xBF"
         "a",
         "a"},               // stray continuation bytes
        {"a\xE2\x82", "a"},  // lead cut off by the end: dropped
        {"a\xC3", "a"},
        {"\xFF"
         "b",
         "b"},
    };
    for (const Utf8Row& row : rows) {
        std::string out(row.utf8.size(), '\0');
        out.resize(pref_from_utf8(row.utf8, out.data()));
        EXPECT_EQ(out, row.bytes) << testing::PrintToString(row.utf8);
    }
}

// Bytes 1 to 255 become 127 one-byte and 128 two-byte sequences, 127 + 256 = 383 bytes, and
// decoding gives the same bytes back.
TEST(PrefUtf8, EncodesEveryByteAndRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string utf8 = pref_to_utf8(all);
    EXPECT_EQ(utf8.size(), 127u + 2u * 128u);
    EXPECT_EQ(pref_to_utf8("\xE9"), "\xC3\xA9");
    std::string back(utf8.size(), '\0');
    back.resize(pref_from_utf8(utf8, back.data()));
    EXPECT_EQ(back, all);
}

}  // namespace
