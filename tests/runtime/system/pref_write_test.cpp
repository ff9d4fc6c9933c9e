// Preference files written back at `pref_close`: the normalised format, where new groups and
// keys go, files that must stay untouched, and the replacement through a file beside it.
#include <signal.h>
#include <sys/resource.h>

#include <vector>

#include "tests/runtime/system/system_fixture.h"

namespace {

// One pref_group call followed by one pref_write_string call.
struct Write {
    const char* group;  // selected before the write; nullptr: the top
    const char* key;
    const char* value;
};

// after is the exact content the file must hold after pref_close.
struct WriteRow {
    const char* what;
    std::string before;  // "<missing>": no file
    std::vector<Write> writes;
    std::string after;
};

const std::string kMark = "\xEF\xBB\xBF";

// The rows show the written form: every line ends in CRLF and key lines become "key = value";
// blank lines and text after ']' are dropped; comments stay as they were; a new top key goes after
// the top's last key, or before the first group; a new key in a group goes after the last line of
// that section, comments included; new groups are added at the end in the order they were made;
// kMark is followed by a line ending of its own.
const WriteRow kWriteRows[] = {
    {"value replaced", "[g]\r\nk=1\r\n", {{"g", "k", "2"}}, "[g]\r\nk = 2\r\n"},
    {"key takes the new spelling", "File1=x", {{nullptr, "FILE1", "y"}}, "FILE1 = y\r\n"},
    {"missing group appended with its key",
     "top=1\n[a]\nx=1\n",
     {{"new", "k", "v"}},
     "top = 1\r\n[a]\r\nx = 1\r\n[new]\r\nk = v\r\n"},
    {"top key before the first group",
     "[a]\nx=1",
     {{nullptr, "t", "1"}},
     "t = 1\r\n[a]\r\nx = 1\r\n"},
    {"top key after the top's last key",
     "s=0\n[a]\nx=1",
     {{nullptr, "t", "1"}},
     "s = 0\r\nt = 1\r\n[a]\r\nx = 1\r\n"},
    {"group key at the end of its section",
     "[a]\nx=1\n;c\n[b]\ny=2",
     {{"a", "z", "3"}},
     "[a]\r\nx = 1\r\n; c\r\nz = 3\r\n[b]\r\ny = 2\r\n"},
    {"key into an empty group",
     "[a]\n[b]\ny=2",
     {{"a", "z", "3"}},
     "[a]\r\nz = 3\r\n[b]\r\ny = 2\r\n"},
    {"first duplicate changed",
     "[g]\nk=first\nk=second",
     {{"g", "k", "new"}},
     "[g]\r\nk = new\r\nk = second\r\n"},
    {"normalised lines",
     ";  c\n\n  k =  v  \n[ g ]junk\n   ",
     {{nullptr, "j", "1"}},
     ";  c\r\nk = v  \r\nj = 1\r\n[ g ]\r\n"},
    {"longer value", "k=1\nj=2", {{nullptr, "k", "longer"}}, "k = longer\r\nj = 2\r\n"},
    {"two new groups in order",
     "",
     {{"a", "x", "1"}, {"b", "y", "2"}, {"a", "z", "3"}},
     "[a]\r\nx = 1\r\nz = 3\r\n[b]\r\ny = 2\r\n"},
    {"missing file created", "<missing>", {{"Всё", "Путь", "Нет"}}, "[Всё]\r\nПуть = Нет\r\n"},
    {"mark written back", kMark + "k=1", {{nullptr, "k", "2"}}, kMark + "\r\nk = 2\r\n"},
    {"only a mark", kMark, {{nullptr, "k", "2"}}, kMark + "\r\nk = 2\r\n"},
    {"UTF-8 value written", kMark, {{nullptr, "k", "caf\xE9"}}, kMark + "\r\nk = caf\xC3\xA9\r\n"},
};

class PrefWriteBack : public SystemTest, public testing::WithParamInterface<WriteRow> {};

// Opens, applies the writes in order, closes, compares the bytes, and checks that the folder holds
// only the one file, so no replacement file is left beside it.
TEST_P(PrefWriteBack, RewritesInTheNormalisedForm) {
    const WriteRow& row = GetParam();
    const bool missing = row.before == "<missing>";
    if (!missing) write_bytes("t.ini", row.before);
    // A missing file opens with 0, but the writes still create it at close.
    EXPECT_EQ(pref_open(path("t.ini").c_str()), missing ? 0 : 1);
    for (const Write& w : row.writes) {
        pref_group(w.group);
        pref_write_string(w.key, w.value);
    }
    pref_close();
    EXPECT_EQ(read_bytes("t.ini"), row.after);
    EXPECT_EQ(entries_in_folder(), 1u) << "nothing is left beside the file";
}

INSTANTIATE_TEST_SUITE_P(Rows, PrefWriteBack, testing::ValuesIn(kWriteRows),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

using PrefKeep = SystemTest;

// Nothing was written, so nothing is rewritten: blanks, mixed line endings and the text after ']'
// all stay.
TEST_F(PrefKeep, UnchangedFileStaysByteForByte) {
    const std::string odd = "  a  =  1  \r\n\r\n;x\n[g]  tail\rk=v\n\n   ";
    write_bytes("t.ini", odd);
    ASSERT_EQ(pref_open(path("t.ini").c_str()), 1);
    pref_group("g");
    EXPECT_EQ(result_of([](int32_t at) { return pref_read_string("k", "", at); }), "v");
    pref_close();
    EXPECT_EQ(read_bytes("t.ini"), odd);
}

// Opening a file the program may not write still succeeds with a non-zero result and reads
// normally; the writes change nothing on disk and leave no other file in the folder.
TEST_F(PrefKeep, ReadOnlyFileReadsButIsNeverWritten) {
    write_bytes("t.ini", "k=1\n");
    std::filesystem::permissions(path("t.ini"), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
    ASSERT_NE(pref_open(path("t.ini").c_str()), 0);
    EXPECT_EQ(result_of([](int32_t at) { return pref_read_string("k", "", at); }), "1");
    pref_write_string("k", "2");
    pref_write_string("new", "3");
    pref_close();
    EXPECT_EQ(read_bytes("t.ini"), "k=1\n");
    EXPECT_EQ(entries_in_folder(), 1u);
}

// pref_open on a second file closes the first, and the first is written back in the normalised
// form.
TEST_F(PrefKeep, OpeningAnotherFileWritesTheFirstBack) {
    write_bytes("a.ini", "k=1");
    pref_open(path("a.ini").c_str());
    pref_write_string("k", "2");
    pref_open(path("b.ini").c_str());
    EXPECT_EQ(read_bytes("a.ini"), "k = 2\r\n");
}

// A write that fails part-way (the file-size limit stands in for a full disk) must leave the
// old file as it was and take the half-written file beside it away.
TEST_F(PrefKeep, FailedRewriteLeavesTheOldFile) {
    const std::string old = "[g]\r\nk=1\r\n";
    write_bytes("t.ini", old);
    ASSERT_EQ(pref_open(path("t.ini").c_str()), 1);
    pref_group("g");
    // A 64 KiB value makes the new file larger than the 4096-byte limit set below, so the rewrite
    // fails part of the way through.
    pref_write_string("k", std::string(64 * 1024, 'x').c_str());

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // When the size limit is passed, SIGXFSZ would end the process by default; ignoring it makes
    // the write fail instead.
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    pref_close();
    // The old limit and signal action are restored before the checks, so later tests can write
    // files of any size.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(read_bytes("t.ini"), old);
    EXPECT_EQ(entries_in_folder(), 1u);
}

}  // namespace
