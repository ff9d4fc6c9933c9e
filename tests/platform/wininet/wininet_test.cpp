// The internet calls against loopback servers: raw bytes, full reads, failures, handles and
// closing a handle while another thread's read waits on it; a transfer that gathers a slow
// stream into fewer pieces.
#include "platform/wininet/wininet.h"
#include "platform/wininet/transfer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "tests/platform/bass/support/loopback_server.h"
#include "tests/platform/bass/support/waiting.h"

namespace {

using namespace std::chrono_literals;
using testnet::LoopbackServer;

// Fills n bytes with byte i = i*7 mod 251, so the values repeat only every 251 bytes and a lost or
// misplaced byte shows in a comparison; bytes 0 to 3 are 0, 7, 14, 21, and byte 36 is 252 mod 251
// = 1.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 251);
    return s;
}

class Internet : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own session handle; open() uses it as the parent of every URL handle,
        // and TearDown closes it after the test has closed its own handles.
        session_ = InternetOpenA("", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    }
    void TearDown() override { InternetCloseHandle(session_); }
    HINTERNET open(const std::string& url) {
        // The tests treat a null return as the URL being refused.
        return InternetOpenUrlA(session_, url.c_str(), "", 0, INTERNET_FLAG_PASSIVE, 0);
    }
    // Reads to the end in pieces of `piece` bytes.
    static std::string read_all(HINTERNET h, DWORD piece) {
        std::string out, buf(piece, '\0');
        // got starts at 1 so the loop reads at least once; a successful read of zero bytes ends
        // it. A failed read appends "<error>", so the mismatch shows in the comparison with the
        // expected body.
        DWORD got = 1;
        while (got > 0) {
            if (!InternetReadFile(h, buf.data(), piece, &got)) return out + "<error>";
            out.append(buf.data(), got);
        }
        return out;
    }
    HINTERNET session_ = nullptr;
};

TEST_F(Internet, ReadsTheServersRawBytes) {
    std::string body = pattern(300000);
    // All three status line styles serve the same 300000-byte body with icy-metaint: 100, and the
    // full body must come back byte for byte, so nothing may be taken out of it every 100 bytes.
    for (std::string status : {"HTTP/1.1 200 OK", "HTTP/1.0 200 OK", "ICY 200 OK"}) {
        SCOPED_TRACE(status);
        // The handler runs on the server's thread, so the captured request is guarded by mu both
        // where it is written and where the test reads it.
        std::mutex mu;
        std::string request;
        LoopbackServer server([&](int fd, const std::string& req) {
            {
                std::lock_guard lock(mu);
                request = req;
            }
            testnet::send_all(fd, status + "\r\nicy-metaint: 100\r\n\r\n" + body);
        });
        HINTERNET h = open(server.url("/radio"));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(read_all(h, 1024), body);
        {
            std::lock_guard lock(mu);
            // The client must not ask the server for ICY metadata.
            EXPECT_EQ(request.find("Icy-MetaData"), std::string::npos);
        }
        EXPECT_TRUE(InternetCloseHandle(h));
    }
}

TEST_F(Internet, AReadWaitsUntilAllBytesHaveCome) {
    LoopbackServer server([](int fd, const std::string&) {
        testnet::send_all(fd, "HTTP/1.0 200 OK\r\n\r\n" + std::string(500, 'a'));
        // The pause makes the 1100 body bytes arrive as a 500-byte send and a 600-byte send.
        std::this_thread::sleep_for(150ms);
        testnet::send_all(fd, std::string(600, 'b'));
    });
    HINTERNET h = open(server.url());
    ASSERT_NE(h, nullptr);
    char buf[1024];
    DWORD got = 0;
    ASSERT_TRUE(InternetReadFile(h, buf, sizeof buf, &got));
    // The first 1024-byte read must wait through the pause and come back full: 500 'a' and 524
    // 'b', which leaves 76 of the 1100 for the next read.
    EXPECT_EQ(got, 1024u);
    ASSERT_TRUE(InternetReadFile(h, buf, sizeof buf, &got));
    EXPECT_EQ(got, 76u);  // the rest, then the end
    ASSERT_TRUE(InternetReadFile(h, buf, sizeof buf, &got));
    EXPECT_EQ(got, 0u);
    InternetCloseHandle(h);
}

TEST_F(Internet, CloseWakesAReadBlockedInAnotherThread) {
    std::atomic<bool> done{false};
    LoopbackServer server([&](int fd, const std::string&) {
        testnet::send_all(fd, "HTTP/1.0 200 OK\r\n\r\n" + std::string(10, 'x'));
        // Only 10 body bytes are ever sent while the connection stays open until done, so the
        // reader's 1024-byte read cannot finish on its own.
        testaudio::wait_until([&] { return done.load(); }, 60s);
    });
    HINTERNET h = open(server.url());
    ASSERT_NE(h, nullptr);
    // -1 means the read has not returned yet, since the read's BOOL result is TRUE or FALSE; count
    // starts at 99 so the test sees whether the failed read wrote 0.
    std::atomic<int> result{-1};
    std::atomic<DWORD> count{99};
    std::thread reader([&] {
        char buf[1024];
        DWORD got = 99;
        result = InternetReadFile(h, buf, sizeof buf, &got);
        count = got;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(result.load(), -1);  // still waiting for the rest of the 1024 bytes
    EXPECT_TRUE(InternetCloseHandle(h));
    // The reader is joined before done is set, so only the close can have ended its read; the
    // server would otherwise keep the stream open.
    reader.join();
    done = true;
    EXPECT_EQ(result.load(), FALSE);
    EXPECT_EQ(count.load(), 0u);
    char buf[4];
    DWORD got = 5;
    // The closed handle is now stale: a read fails yet still sets the count to 0, and a second
    // close fails.
    EXPECT_FALSE(InternetReadFile(h, buf, sizeof buf, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(InternetCloseHandle(h));
}

TEST_F(Internet, RefusedUrlsGiveNull) {
    LoopbackServer server([](int fd, const std::string& req) {
        // rfind with position 0 checks whether the request line starts with the given prefix.
        if (req.rfind("GET /missing", 0) == 0)
            testnet::send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope");
        else if (req.rfind("GET /to-file", 0) == 0)
            testnet::send_all(fd, "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n");
        else if (req.rfind("GET /loop", 0) == 0)
            testnet::send_all(fd,
                              "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
        else
            testnet::send_all(fd, "garbage without a status line\r\n\r\n");
    });
    // Every entry must be refused: a 404, a redirect to a file URL, a redirect to itself, a reply
    // with no status line, file and gopher URLs, and the empty string.
    for (std::string url : {server.url("/missing"), server.url("/to-file"), server.url("/loop"),
                            server.url("/garbage"), std::string("file:///etc/passwd"),
                            std::string("gopher://127.0.0.1/"), std::string("")})
        EXPECT_EQ(open(url), nullptr) << url;
}

TEST_F(Internet, BadHandlesAreRefused) {
    LoopbackServer server(
        [](int fd, const std::string&) { testnet::send_all(fd, "HTTP/1.0 200 OK\r\n\r\nabc"); });
    HINTERNET h = open(server.url());
    ASSERT_NE(h, nullptr);
    // Only a session can be the parent of a URL; a URL handle cannot.
    EXPECT_EQ(InternetOpenUrlA(h, server.url().c_str(), "", 0, 0, 0), nullptr);  // not a session
    EXPECT_EQ(InternetOpenUrlA(nullptr, server.url().c_str(), "", 0, 0, 0), nullptr);
    char buf[8];
    DWORD got = 7;
    EXPECT_FALSE(InternetReadFile(session_, buf, sizeof buf, &got));  // a session has no data
    EXPECT_EQ(got, 0u);
    // A read with no count pointer fails.
    EXPECT_FALSE(InternetReadFile(h, buf, sizeof buf, nullptr));
    EXPECT_FALSE(
        InternetReadFile(reinterpret_cast<HINTERNET>(uintptr_t{0xC0010005}), buf, 4, &got));
    EXPECT_FALSE(InternetCloseHandle(nullptr));
    EXPECT_TRUE(InternetCloseHandle(h));
    // Closing the same handle twice: the second close fails.
    EXPECT_FALSE(InternetCloseHandle(h));
}

// A slow, steady stream after a burst, read with gathering: every byte in order, in far
// fewer pieces than the server sent past the burst; aborting ends a long gathering pause.
TEST(Transfer, GatheringReadsASlowStreamInFewerPiecesAndAbortEndsItsPause) {
    // The server sends a 4000-byte burst, then 40 drips of 100 bytes 10 ms apart, 4000 more bytes
    // over about 400 ms.
    const std::string burst = pattern(4000);
    constexpr int kDrips = 40;
    std::atomic<bool> done{false};
    LoopbackServer server([&](int fd, const std::string&) {
        testnet::send_all(fd, "HTTP/1.0 200 OK\r\n\r\n" + burst);
        for (int i = 0; i < kDrips && !done; ++i) {
            std::this_thread::sleep_for(10ms);
            // Drip i is 100 copies of letter i mod 26, so drips out of order would not match
            // expected.
            testnet::send_all(fd, std::string(100, static_cast<char>('a' + i % 26)));
        }
        testaudio::wait_until([&] { return done.load(); }, 60s);
    });
    std::string expected = burst;
    for (int i = 0; i < kDrips; ++i) expected += std::string(100, static_cast<char>('a' + i % 26));

    std::mutex mu;
    std::string got;
    int pieces_after_burst = 0;
    net::Request request{server.url(), "http,https", {}};
    // Gathering waits up to 100 ms and starts after the first burst.size() bytes, so the burst is
    // not what is measured; only the drips are.
    request.gather = 100ms;
    request.gather_after = burst.size();
    net::Transfer slow(
        request,
        [&](const char* data, size_t n) {
            std::lock_guard lock(mu);
            // A piece counts as after the burst once got holds all 4000 burst bytes; 40 drips 10
            // ms apart gathered over 100 ms windows should give far fewer than 40 pieces.
            if (got.size() >= burst.size()) ++pieces_after_burst;
            got.append(data, n);
            return true;
        },
        [](bool) {});
    slow.start();
    EXPECT_TRUE(testaudio::wait_until(
        [&] {
            std::lock_guard lock(mu);
            return got.size() >= expected.size();
        },
        20s));
    {
        std::lock_guard lock(mu);
        EXPECT_EQ(got, expected);
        // kDrips / 2 is 20: fewer than 20 pieces for 40 drips.
        EXPECT_LT(pieces_after_burst, kDrips / 2);
    }

    // A pause of an hour: only abort (the destructor) can end it.
    net::Request patient = request;
    // With an hour's pause starting after the first byte, the transfer stays paused once its
    // response has come.
    patient.gather = std::chrono::hours(1);
    patient.gather_after = 1;
    auto waiting = std::make_unique<net::Transfer>(
        patient, [](const char*, size_t) { return true; }, [](bool) {});
    waiting->start();
    // The response must arrive before the transfer is destroyed, so the destructor meets it in its
    // pause.
    EXPECT_TRUE(waiting->wait_response(std::chrono::steady_clock::now() + 20s));
    waiting.reset();  // hangs here if the pause ignores the abort
    // done is set only after the reset, so the server keeps the connection open while the transfer
    // is destroyed.
    done = true;
}

}  // namespace
