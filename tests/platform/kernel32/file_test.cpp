/*
 * Tests CreateFileA and the file calls around it in a per-test temporary folder. They cover every
 * creation disposition on present and absent files, rejected names and folders, share-mode
 * conflicts among this process's handles, read-only attributes, reading, writing, seeking and
 * truncation, access rights, a full device, unusable handles, moves, deletes and directory
 * creation, and code-page names. The File fixture builds on TempDirTest, whose path() places a
 * name inside the folder. write_file and read_file use standard streams, so results on disk are
 * checked without going through the API being tested.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "tests/platform/kernel32/temp_dir.h"

namespace {

constexpr DWORD RW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SHARE_RW = FILE_SHARE_READ | FILE_SHARE_WRITE;

class File : public TempDirTest {
  protected:
    void write_file(const std::string& name, const std::string& content) {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string read_file(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Always passes FILE_ATTRIBUTE_NORMAL with no security attributes or template, so only access,
    // share mode and disposition vary between calls.
    HANDLE open(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
        return CreateFileA(path(name).c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
};

// Each row uses a fresh file d0, d1, … so rows cannot affect one another. CREATE_ALWAYS and
// OPEN_ALWAYS on an existing file succeed yet still set ERROR_ALREADY_EXISTS.
TEST_F(File, EachDispositionOnAnExistingAndAMissingFile) {
    struct Row {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        long size_after;  // -1: no file afterwards
    } rows[] = {
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, 5},
        {CREATE_NEW, false, true, ERROR_SUCCESS, 0},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, 0},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, 5},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 5},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, 0},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, 0},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
    };
    int n = 0;
    for (const Row& r : rows) {
        std::string name = "d" + std::to_string(n++);
        if (r.exists) write_file(name, "12345");
        // 0xDEAD is preset so that a row expecting ERROR_SUCCESS proves the call cleared the last
        // error rather than leaving it alone.
        SetLastError(0xDEAD);
        HANDLE h = open(name, RW, 0, r.disposition);
        SCOPED_TRACE(testing::Message()
                     << "disposition " << r.disposition << " exists " << r.exists);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, r.opens);
        EXPECT_EQ(GetLastError(), r.error);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        std::error_code ec;
        // The error_code overload keeps a missing file from throwing; a set ec maps to -1, as
        // size_after expects.
        auto size = std::filesystem::file_size(path(name), ec);
        EXPECT_EQ(ec ? -1L : static_cast<long>(size), r.size_after);
    }
}

// A missing parent folder gives ERROR_PATH_NOT_FOUND even with OPEN_ALWAYS. Each of * ? | " < and
// tab makes a name invalid.
TEST_F(File, MissingFolderAndBadNames) {
    HANDLE h = open("no-such-dir/file", RW, 0, OPEN_ALWAYS);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    for (const char* name : {"a*b", "a?b", "a|b", "a\"b", "a<b", "a\tb"}) {
        EXPECT_EQ(open(name, RW, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
    }
    // An empty path only has to fail; no particular error is checked.
    EXPECT_EQ(CreateFileA("", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // Opening the folder itself as a file is refused with ERROR_ACCESS_DENIED.
    EXPECT_EQ(open(".", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE)
        << "a folder is not a file";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A second open succeeds only if the first handle's share mode allows the second's access, and the
// second's share mode allows the first's access. For example, a writer sharing read and write
// still blocks a reader that shares only reading, because that reader does not share the writing
// the first handle holds. A handle with no data access takes part in no conflict.
TEST_F(File, ShareModesAmongThisProcessHandles) {
    struct Row {
        DWORD first_access, first_share, second_access, second_share;
        bool second_opens;
    } rows[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, 0, GENERIC_READ, SHARE_RW, false},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, SHARE_RW, false},
        {GENERIC_WRITE, SHARE_RW, GENERIC_READ, FILE_SHARE_READ, false},
        {GENERIC_WRITE, SHARE_RW, GENERIC_READ, SHARE_RW, true},
        {RW, FILE_SHARE_READ, RW, FILE_SHARE_READ, false},
        // The preference file's fallbacks: a writer that shares reading admits a reader only
        // when that reader shares writing too.
        {RW, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
        {RW, FILE_SHARE_READ, GENERIC_READ, SHARE_RW, true},
        {0, 0, RW, 0, true},  // no data access: no sharing rules
        {RW, 0, 0, 0, true},
    };
    write_file("shared", "x");
    for (const Row& r : rows) {
        HANDLE first = open("shared", r.first_access, r.first_share, OPEN_EXISTING);
        // The test stops at the first row whose first handle fails, since the second open would
        // then mean nothing.
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = open("shared", r.second_access, r.second_share, OPEN_EXISTING);
        SCOPED_TRACE(testing::Message() << std::hex << r.first_access << "/" << r.first_share
                                        << " then " << r.second_access << "/" << r.second_share);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, r.second_opens);
        // A refused second open must report ERROR_SHARING_VIOLATION specifically.
        if (second == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        else
            CloseHandle(second);
        CloseHandle(first);
    }
    // Closing a handle lifts its restrictions; another name of the same file is the same file.
    HANDLE exclusive = open("shared", RW, 0, OPEN_EXISTING);
    // A hard link gives the file a second path, and the exclusive handle opened through "shared"
    // must also block opening "alias".
    ASSERT_EQ(link(path("shared").c_str(), path("alias").c_str()), 0);
    EXPECT_EQ(open("alias", GENERIC_READ, SHARE_RW, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    CloseHandle(exclusive);
    HANDLE after = open("alias", GENERIC_READ, SHARE_RW, OPEN_EXISTING);
    EXPECT_NE(after, INVALID_HANDLE_VALUE);
    CloseHandle(after);
}

// Sharing is checked before CREATE_ALWAYS truncates. The writer is refused because the reader does
// not share writing, and the content survives.
TEST_F(File, CreateAlwaysDoesNotTruncateAFileItMayNotShare) {
    write_file("busy", "keep me");
    HANDLE reader = open("busy", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_EQ(open("busy", GENERIC_WRITE, SHARE_RW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(read_file("busy"), "keep me");
    CloseHandle(reader);
}

// For every disposition that writes, write access is refused with ERROR_ACCESS_DENIED, and so is
// deletion, while a read-only open still works. Clearing the attribute at the end lets deletion
// succeed again.
TEST_F(File, ReadOnlyFilesRefuseWriting) {
    write_file("ro", "data");
    ASSERT_TRUE(SetFileAttributesA(path("ro").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(GetFileAttributesA(path("ro").c_str()) & FILE_ATTRIBUTE_READONLY);
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        EXPECT_EQ(open("ro", RW, 0, disposition), INVALID_HANDLE_VALUE) << disposition;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_FALSE(DeleteFileA(path("ro").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read_file("ro"), "data");
    HANDLE h = open("ro", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    ASSERT_TRUE(SetFileAttributesA(path("ro").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA(path("ro").c_str()));
}

// Writes "hello world", cuts the file at 5 to leave "hello", then seeks to 2 before the end, which
// is offset 3, and reads "lo".
TEST_F(File, ReadWriteSeekAndTruncate) {
    HANDLE h = open("io", RW, 0, CREATE_ALWAYS);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
    EXPECT_TRUE(SetEndOfFile(h));
    // high is preset to 7 so the check proves GetFileSize wrote 0 into it.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 5u);
    EXPECT_EQ(high, 0u);

    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 3u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr));
    EXPECT_EQ(std::string(buf, done), "lo");
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &done, nullptr)) << "end of file is success";
    EXPECT_EQ(done, 0u);

    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 4u);
    // From position 4, a move of -10 would land at -6, so the seek fails and the position stays at
    // 4.
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 4u) << "a failed seek moves nothing";

    LONG move_high = 1;  // 4 GiB + 16: the high part of a 64-bit position
    // The return value is the low 32 bits (16), and move_high gets the high part back (1), giving
    // position 0x100000010.
    EXPECT_EQ(SetFilePointer(h, 16, &move_high, FILE_BEGIN), 16u);
    EXPECT_EQ(move_high, 1);
    move_high = -1;  // -1 as a 64-bit distance from the current position
    // 0x100000010 - 1 = 0x10000000F, which is low 15 and high 1. Seeking past the end does not
    // grow the file, which still reads "hello" after closing.
    EXPECT_EQ(SetFilePointer(h, -1, &move_high, FILE_CURRENT), 15u);
    EXPECT_EQ(move_high, 1);
    EXPECT_TRUE(FlushFileBuffers(h));
    CloseHandle(h);
    EXPECT_EQ(read_file("io"), "hello");
}

// Each handle may only do what its access allows: writing or truncating through the reader fails,
// reading through the writer fails, and the file keeps its content.
TEST_F(File, AccessRightsOfTheHandleAreEnforced) {
    write_file("r", "abc");
    HANDLE reader = open("r", GENERIC_READ, SHARE_RW, OPEN_EXISTING);
    HANDLE writer = open("r", GENERIC_WRITE, SHARE_RW, OPEN_EXISTING);
    DWORD done;
    char c;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_FALSE(ReadFile(writer, &c, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reader);
    CloseHandle(writer);
    EXPECT_EQ(read_file("r"), "abc");
}

// /dev/full opens normally but rejects every write for lack of space. WriteFile must fail with
// ERROR_DISK_FULL and overwrite the preset 99 with 0.
TEST(FileDiskFull, WriteFailsWithDiskFullNeverSilently) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    HANDLE h =
        CreateFileA("/dev/full", GENERIC_WRITE, SHARE_RW, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 99;
    EXPECT_FALSE(WriteFile(h, "data", 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(done, 0u);
    CloseHandle(h);
}

// A closed file handle, an event, a find handle, null and INVALID_HANDLE_VALUE must each be
// refused by every file call here. The last error is checked after ReadFile and again after the
// final call.
TEST_F(File, StaleAndForeignHandlesAreRefused) {
    HANDLE closed = open("f", RW, 0, CREATE_ALWAYS);
    CloseHandle(closed);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(path("*").c_str(), &fd);
    const HANDLE bad[] = {closed, event, find, nullptr, INVALID_HANDLE_VALUE};
    for (HANDLE h : bad) {
        DWORD done = 0, high = 0;
        char buf[4];
        // Cleared first, so ERROR_INVALID_HANDLE must come from this ReadFile.
        SetLastError(0);
        EXPECT_FALSE(ReadFile(h, buf, 4, &done, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(WriteFile(h, buf, 4, &done, nullptr));
        EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
        EXPECT_EQ(GetFileSize(h, &high), INVALID_FILE_SIZE);
        EXPECT_FALSE(SetEndOfFile(h));
        EXPECT_FALSE(FlushFileBuffers(h));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    FindClose(find);
    CloseHandle(event);
}

TEST_F(File, DeleteMoveAndCreateDirectory) {
    write_file("old", "old");
    write_file("new", "new");
    // Without MOVEFILE_REPLACE_EXISTING, a move onto an existing name fails; with it, the content
    // of "new" replaces "old".
    EXPECT_FALSE(MoveFileExA(path("new").c_str(), path("old").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExA(path("new").c_str(), path("old").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read_file("old"), "new");
    EXPECT_FALSE(MoveFileExA(path("gone").c_str(), path("x").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveFileExA(path("old").c_str(), path("nodir/x").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // A handle that does not share deletion blocks DeleteFileA with ERROR_SHARING_VIOLATION. After
    // closing it, the first delete works and the second finds the file gone.
    HANDLE h = open("old", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(DeleteFileA(path("old").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    EXPECT_TRUE(DeleteFileA(path("old").c_str()));
    EXPECT_FALSE(DeleteFileA(path("old").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The path is built with a backslash, while path("sub") reads it back below; both spellings
    // must name the same folder.
    EXPECT_TRUE(CreateDirectoryA((dir() + "\\sub").c_str(), nullptr));
    // A plain folder reports exactly FILE_ATTRIBUTE_DIRECTORY and no other bit.
    EXPECT_EQ(GetFileAttributesA(path("sub").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(CreateDirectoryA(path("sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only one level is created, so a missing parent gives ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryA(path("a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA(path("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(File, Windows1251NamesBecomeUtf8OnDisk) {
    HANDLE h = open("Радио.txt", RW, 0, CREATE_NEW);  // Windows-1251 bytes in the program
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // The u8 literal builds the expected path from UTF-8, which is the spelling the file must have
    // on disk.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir()) /
                                        std::filesystem::path(u8"Радио.txt")));
}

}  // namespace
