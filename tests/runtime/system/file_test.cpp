// Numbered files: the write buffer, direct writes, flush order, numbers and their reuse.
#include <numeric>
#include <vector>

#include "tests/runtime/system/system_fixture.h"

namespace {

using Files = SystemTest;

// Bytes that differ by seed, wrapping at 256, so the order of two chunks can be told apart on
// disk.
std::vector<char> pattern(size_t n, int seed) {
    std::vector<char> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

size_t size_on_disk(const std::string& p) {
    return std::filesystem::file_size(p);
}

// Three 10-byte writes stay buffered, leaving the file at 0 bytes. Flush writes and returns the 30
// pending bytes, and a second flush returns 0. Without a flush, close writes the 30 bytes itself
// and frees the number.
TEST_F(Files, SmallWritesWaitInTheBufferUntilFlushOrClose) {
    for (const bool flush_first : {true, false}) {
        const std::string p = path(flush_first ? "flushed.bin" : "closed.bin");
        ASSERT_NE(file_create(0, p.c_str()), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(file_write_data(0, "0123456789", 10), 10);
        EXPECT_EQ(size_on_disk(p), 0u);
        if (flush_first) {
            EXPECT_EQ(file_flush(0), 30);
            EXPECT_EQ(size_on_disk(p), 30u);
            EXPECT_EQ(file_flush(0), 0) << "nothing pending";
        }
        file_close(0);
        EXPECT_EQ(size_on_disk(p), 30u);
        EXPECT_EQ(file_is_open(0), 0);
    }
}

// A 5000-byte write is on disk before close.
TEST_F(Files, LargeWriteGoesStraightToTheFile) {
    const auto data = pattern(5000, 1);
    ASSERT_NE(file_create(0, path("big.bin").c_str()), 0);
    EXPECT_EQ(file_write_data(0, data.data(), 5000), 5000);
    EXPECT_EQ(size_on_disk(path("big.bin")), 5000u);
    file_close(0);
    EXPECT_EQ(read_bytes("big.bin"), std::string(data.begin(), data.end()));
}

// 3500 bytes stay buffered. When 1024 more arrive, the 3500 pending bytes are written first, and
// the file then holds exactly those. The 1024 bytes follow only by close, after the first chunk.
TEST_F(Files, PendingBytesAreWrittenBeforeWhatDoesNotFit) {
    const auto first = pattern(3500, 1);
    const auto second = pattern(1024, 2);
    ASSERT_NE(file_create(0, path("order.bin").c_str()), 0);
    EXPECT_EQ(file_write_data(0, first.data(), 3500), 3500);
    EXPECT_EQ(size_on_disk(path("order.bin")), 0u);
    EXPECT_EQ(file_write_data(0, second.data(), 1024), 1024);
    EXPECT_EQ(size_on_disk(path("order.bin")), 3500u);
    file_close(0);
    std::string expected(first.begin(), first.end());
    expected.append(second.begin(), second.end());
    EXPECT_EQ(read_bytes("order.bin"), expected);
}

// Null data, a zero or negative length, an unopened number, a negative number and a stack address
// are all refused with 0. Close on them does nothing, and on_stack staying 0 shows it was never
// written through.
TEST_F(Files, BadArgumentsAndUnknownNumbersAreRefused) {
    ASSERT_NE(file_create(3, path("f.bin").c_str()), 0);
    EXPECT_EQ(file_write_data(3, nullptr, 10), 0);
    EXPECT_EQ(file_write_data(3, "x", 0), 0);
    EXPECT_EQ(file_write_data(3, "x", -1), 0);
    EXPECT_EQ(file_write_data(4, "x", 1), 0);
    EXPECT_EQ(file_flush(4), 0);
    EXPECT_EQ(file_is_open(4), 0);
    EXPECT_EQ(file_is_open(-2), 0);
    int on_stack = 0;  // an address that is no file record
    EXPECT_EQ(file_is_open(reinterpret_cast<intptr_t>(&on_stack)), 0);
    EXPECT_EQ(file_write_data(reinterpret_cast<intptr_t>(&on_stack), "x", 1), 0);
    file_close(-1);
    file_close(reinterpret_cast<intptr_t>(&on_stack));
    EXPECT_EQ(on_stack, 0);
    file_close(3);
    EXPECT_EQ(read_bytes("f.bin"), "");
}

// A failed create leaves number 2 unopened. -5 is no object number, so f.bin is never created.
TEST_F(Files, FailedCreateLeavesNoObject) {
    EXPECT_EQ(file_create(2, path("no/such/folder/f.bin").c_str()), 0);
    EXPECT_EQ(file_is_open(2), 0);
    EXPECT_EQ(file_create(-1, path("no/such/folder/f.bin").c_str()), 0);
    EXPECT_EQ(file_create(2, nullptr), 0);
    EXPECT_EQ(file_create(-5, path("f.bin").c_str()), 0) << "no object number";
    EXPECT_FALSE(exists("f.bin"));
}

// -1 makes a new record and returns its address as the number. After close that number is refused.
TEST_F(Files, AnyNumberNamesItsFileUntilClosed) {
    const intptr_t id = file_create(-1, path("any.bin").c_str());
    ASSERT_NE(id, 0);
    EXPECT_GT(static_cast<uintptr_t>(id), 1000u) << "the number is the record's address";
    EXPECT_NE(file_is_open(id), 0);
    EXPECT_EQ(file_write_data(id, "abc", 3), 3);
    file_close(id);
    EXPECT_EQ(file_is_open(id), 0) << "a closed number is refused, not dereferenced";
    EXPECT_EQ(read_bytes("any.bin"), "abc");
}

// Creating on a number already in use first closes the old file, writing its pending bytes.
TEST_F(Files, ReusedNumberClosesTheOldFileWithItsPendingBytes) {
    ASSERT_NE(file_create(1, path("a.bin").c_str()), 0);
    file_write_data(1, "pending", 7);
    ASSERT_NE(file_create(1, path("b.bin").c_str()), 0);
    EXPECT_EQ(read_bytes("a.bin"), "pending");
    file_write_data(1, "b", 1);
    file_close(1);
    EXPECT_EQ(read_bytes("b.bin"), "b");
}

// Creating over an existing file empties it.
TEST_F(Files, CreateTruncatesAnExistingFile) {
    write_bytes("old.bin", "old contents");
    ASSERT_NE(file_create(0, path("old.bin").c_str()), 0);
    file_close(0);
    EXPECT_EQ(read_bytes("old.bin"), "");
}

// file_end flushes and closes fixed numbers and -1 numbers alike.
TEST_F(Files, EndClosesEveryFile) {
    ASSERT_NE(file_create(0, path("x.bin").c_str()), 0);
    ASSERT_NE(file_create(20, path("y.bin").c_str()), 0);
    const intptr_t id = file_create(-1, path("z.bin").c_str());
    file_write_data(0, "x", 1);
    file_write_data(20, "y", 1);
    file_write_data(id, "z", 1);
    file_end();
    EXPECT_EQ(read_bytes("x.bin") + read_bytes("y.bin") + read_bytes("z.bin"), "xyz");
    EXPECT_EQ(file_is_open(0) + file_is_open(20) + file_is_open(id), 0);
}

}  // namespace
