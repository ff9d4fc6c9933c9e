// URL streams against small loopback servers: ICY metadata, status lines, redirects,
// failures, stalls, resets and early ends.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/bass/bass.h"
#include "platform/bass/url_stream.h"
#include "tests/platform/bass/support/audio_files.h"
#include "tests/platform/bass/support/loopback_server.h"
#include "tests/platform/bass/support/waiting.h"

namespace {

using namespace std::chrono_literals;
using testaudio::wait_until;
using testnet::LoopbackServer;

// The response head: status line, content type, an icy-metaint line only when `metaint` is
// non-empty, then the blank line that ends the headers.
std::string headers(const std::string& status, const std::string& metaint,
                    const std::string& type = "audio/mpeg") {
    std::string h = status + "\r\nContent-Type: " + type + "\r\n";
    if (!metaint.empty()) h += "icy-metaint: " + metaint + "\r\n";
    return h + "\r\n";
}

std::string title(int n) {
    return "StreamTitle='Song " + std::to_string(n) + "';";
}

// Turns off Nagle's algorithm so each paced one-byte write leaves as its own segment instead of
// being coalesced. The setsockopt result is ignored.
void no_delay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Asks for a 2048-point FFT, whose 1024 bins fit the buffer. Returns -1 when BASS reports failure
// with all bits set, otherwise the index of the loudest bin.
int peak_bin(HSTREAM s) {
    std::vector<float> bins(1026);
    if (BASS_ChannelGetData(s, bins.data(), BASS_DATA_FFT2048) == ~DWORD{0}) return -1;
    return static_cast<int>(std::max_element(bins.begin(), bins.begin() + 1024) - bins.begin());
}

// 1000 × 2048 / 44100 ≈ 46.4, so a 1000 Hz tone peaks at bin 46; each bin is about 21.5 Hz wide.
const int kToneBin = static_cast<int>(std::lround(1000.0 * 2048 / 44100));

class UrlStreams : public ::testing::Test {
  protected:
    // Uses the default device at 44100 Hz and encodes one second of tone. If encoding fails, mp3_
    // stays empty and need_mp3 skips the tests that require it.
    static void SetUpTestSuite() {
        BASS_Init(-1, 44100, 0, nullptr, nullptr);
        dir_ = new testaudio::TempDir;
        testaudio::write_wav(dir_->path("tone.wav"), 44100, 2,
                             testaudio::sine(1000, 44100, 2, 1.0));
        if (testaudio::encode(dir_->path("tone.wav"), dir_->path("tone.mp3"),
                              "-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0"))
            mp3_ = testaudio::read_file(dir_->path("tone.mp3"));
    }
    static void TearDownTestSuite() { delete dir_; }
    // The 1.5 s creation timeout is shorter than the 1600 ms sleep in the "silence after headers"
    // case, so that open must give up and return 0.
    void SetUp() override { bass::set_url_create_timeout(1500ms); }
    void TearDown() override {
        for (HSTREAM s : streams_) BASS_StreamFree(s);
    }
    void need_mp3() {
        if (mp3_.empty()) GTEST_SKIP() << "ffmpeg with an MP3 encoder is not installed";
    }
    // Only non-zero handles are recorded, so TearDown frees exactly the streams this fixture
    // opened.
    HSTREAM open(const std::string& url) {
        HSTREAM s = BASS_StreamCreateURL(url.c_str(), 0, 0, nullptr, nullptr);
        if (s) streams_.push_back(s);
        return s;
    }
    // Returns the ICY metadata tag, or an empty string when BASS has none.
    std::string tag5(HSTREAM s) {
        const char* t = BASS_ChannelGetTags(s, BASS_TAG_META);
        return t ? t : "";
    }

    static inline testaudio::TempDir* dir_ = nullptr;
    static inline std::string mp3_;
    std::vector<HSTREAM> streams_;
};

TEST_F(UrlStreams, PlaysIcyStreamsWithoutTheirMetadata) {
    need_mp3();
    for (std::string status : {"ICY 200 OK", "HTTP/1.0 200 OK", "HTTP/1.1 200 OK"}) {
        SCOPED_TRACE(status);
        std::mutex mu;
        std::string request;
        const size_t kMetaint = 1000;
        std::string wire = testnet::icy_interleave(mp3_, kMetaint, title);
        // Integer division counts the whole metaint blocks in the file. The test waits for
        // title(blocks - 1) as the last title the stream reaches.
        int blocks = static_cast<int>(mp3_.size() / kMetaint);
        // The handler runs on the server's thread, so the request is copied under the mutex before
        // the test thread reads it.
        LoopbackServer server([&](int fd, const std::string& req) {
            {
                std::lock_guard lock(mu);
                request = req;
            }
            testnet::send_all(fd, headers(status, std::to_string(kMetaint)) + wire);
        });
        HSTREAM s = open(server.url("/radio"));
        ASSERT_NE(s, 0u);
        {
            std::lock_guard lock(mu);
            EXPECT_NE(request.find("Icy-MetaData: 1\r\n"), std::string::npos);
        }
        // A live stream has no known length (all bits set) and cannot seek.
        EXPECT_EQ(BASS_ChannelGetLength(s, BASS_POS_BYTE), ~QWORD{0});
        EXPECT_FALSE(BASS_ChannelSetPosition(s, 0, BASS_POS_BYTE));
        ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
        EXPECT_TRUE(wait_until([&] { return tag5(s) == title(blocks - 1); }));
        // Once more than 32768 bytes have played, there is enough decoded audio for the FFT. The
        // tone must then dominate, with the metadata stripped from what is played.
        EXPECT_TRUE(wait_until([&] { return BASS_ChannelGetPosition(s, 0) > 4 * 8192; }));
        EXPECT_EQ(peak_bin(s), kToneBin);
        EXPECT_TRUE(BASS_StreamFree(s));
    }
}

TEST_F(UrlStreams, PlaysToTheEndWhenTheServerCloses) {
    need_mp3();
    // Sends one third of the file with no metaint, then returns, which closes the connection.
    LoopbackServer server([&](int fd, const std::string&) {
        testnet::send_all(fd, headers("HTTP/1.0 200 OK", "") + mp3_.substr(0, mp3_.size() / 3));
    });
    HSTREAM s = open(server.url());
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    ASSERT_TRUE(wait_until([&] { return BASS_ChannelIsActive(s) == BASS_ACTIVE_STOPPED; }));
    // The play position must stop near one third of the one-second tone, within 60 ms.
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(s, BASS_ChannelGetPosition(s, 0)), 1.0 / 3, 0.06);
    EXPECT_FALSE(BASS_ChannelPlay(s, FALSE));  // a live stream does not start over
}

TEST_F(UrlStreams, CountsMetadataExactlyWhenBytesComeOneByOne) {
    need_mp3();
    const size_t kMetaint = 16;
    // Metaint 16 with a title only in block 5. The first 900 bytes cover dozens of blocks, so that
    // title arrives while the bytes come one at a time.
    std::string wire =
        testnet::icy_interleave(mp3_, kMetaint, [](int n) { return n == 5 ? title(5) : ""; });
    LoopbackServer server([&](int fd, const std::string&) {
        no_delay(fd);
        testnet::send_all(fd, headers("ICY 200 OK", std::to_string(kMetaint)));
        // Stops if the paced send fails, leaving the rest unsent.
        if (!testnet::send_paced(fd, wire.substr(0, 900), 1, 1)) return;
        testnet::send_all(fd, wire.substr(900));
    });
    HSTREAM s = open(server.url());
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    EXPECT_TRUE(wait_until([&] { return tag5(s) == title(5); }));
    EXPECT_TRUE(wait_until([&] { return BASS_ChannelGetPosition(s, 0) > 4 * 8192; }));
    EXPECT_EQ(peak_bin(s), kToneBin);
}

TEST_F(UrlStreams, BadMetaintMeansNoMetadata) {
    need_mp3();
    // Each of these parses to 0, as the IcyReader test shows. The plain MP3 body then plays whole
    // as audio and no metadata tag appears.
    for (const char* metaint : {"0", "-16000", "abc", "99999999999", "16000x"}) {
        SCOPED_TRACE(metaint);
        LoopbackServer server([&](int fd, const std::string&) {
            testnet::send_all(fd, headers("ICY 200 OK", metaint) + mp3_);
        });
        HSTREAM s = open(server.url());
        ASSERT_NE(s, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
        EXPECT_TRUE(wait_until([&] { return BASS_ChannelGetPosition(s, 0) > 4 * 8192; }));
        EXPECT_EQ(BASS_ChannelGetTags(s, BASS_TAG_META), nullptr);
        EXPECT_EQ(peak_bin(s), kToneBin);
        BASS_StreamFree(s);
    }
}

TEST_F(UrlStreams, MetadataTextComesBackInWindows1251) {
    need_mp3();
    struct Case {
        std::string sent, expected;
    } cases[] = {
        {reinterpret_cast<const char*>(u8"StreamTitle='Кино - Звезда';"),
         "StreamTitle='Кино - Звезда';"},
        {"StreamTitle='Кино';", "StreamTitle='Кино';"},  // already Windows-1251: as received
        {reinterpret_cast<const char*>(u8"StreamTitle='日本';"),
         "StreamTitle='?"
         "?';"},
        {"StreamTitle='plain';", "StreamTitle='plain';"},
    };
    for (const Case& c : cases) {
        LoopbackServer server([&](int fd, const std::string&) {
            testnet::send_all(fd,
                              headers("ICY 200 OK", "4000") +
                                  testnet::icy_interleave(mp3_, 4000, [&](int) { return c.sent; }));
        });
        HSTREAM s = open(server.url());
        ASSERT_NE(s, 0u);
        // Every block carries the same title, so the first tag to appear is the one compared.
        EXPECT_TRUE(wait_until([&] { return !tag5(s).empty(); }));
        EXPECT_EQ(tag5(s), c.expected);
        BASS_StreamFree(s);
    }
}

TEST_F(UrlStreams, RefusedRequestsReturnZero) {
    // About 200 KiB of filler in a single header line.
    std::string huge = "X-Filler: " + std::string(200 * 1024, 'a') + "\r\n";
    struct Case {
        const char* name;
        std::function<void(int, const std::string&, int port)> serve;
    } cases[] = {
        {"404",
         [](int fd, auto&, int) { testnet::send_all(fd, "HTTP/1.0 404 Not Found\r\n\r\nnope"); }},
        {"redirect loop",
         [](int fd, auto&, int port) {
             testnet::send_all(fd, "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" +
                                       std::to_string(port) + "/again\r\n\r\n");
         }},
        {"redirect to file:",
         [](int fd, auto&, int) {
             testnet::send_all(fd, "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n");
         }},
        {"redirect to ftp:",
         [](int fd, auto&, int) {
             testnet::send_all(fd, "HTTP/1.0 301 Moved\r\nLocation: ftp://127.0.0.1/x.mp3\r\n\r\n");
         }},
        {"huge header",
         [&](int fd, auto&, int) { testnet::send_all(fd, "HTTP/1.0 200 OK\r\n" + huge + "\r\n"); }},
        {"silence after headers",
         [](int fd, auto&, int) {
             testnet::send_all(fd, headers("ICY 200 OK", "8192"));
             // Longer than the 1500 ms creation timeout, with no audio sent.
             std::this_thread::sleep_for(1600ms);
         }},
        {"closed at once", [](int, auto&, int) {}},
        {"not audio",
         [](int fd, auto&, int) {
             testnet::send_all(fd, headers("HTTP/1.0 200 OK", "", "text/html") + "<html>" +
                                       std::string(40000, 'x'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int port = 0;
        // The port is captured by reference and set right after the server is built, before any
        // connection. So the redirect-loop handler points back at this same server.
        LoopbackServer server([&](int fd, const std::string& req) { c.serve(fd, req, port); });
        port = server.port();
        EXPECT_EQ(open(server.url()), 0u);
    }
}

TEST_F(UrlStreams, OnlyHttpAndHttpsAreOpened) {
    LoopbackServer server([](int fd, const std::string&) {
        testnet::send_all(fd, "HTTP/1.0 404 Not Found\r\n\r\n");
    });
    std::string port = std::to_string(server.port());
    // Non-HTTP schemes, a missing scheme, an empty string and a scheme without its colon. None of
    // them may cause a connection, which the server's count confirms.
    for (const std::string& url : std::vector<std::string>{
             "file:///etc/passwd", "ftp://127.0.0.1:" + port + "/a.mp3",
             "gopher://127.0.0.1:" + port + "/", "127.0.0.1:" + port, "", "HTTP//127.0.0.1"})
        EXPECT_EQ(open(url), 0u) << url;
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(UrlStreams, FollowsRedirectsAmongHttp) {
    need_mp3();
    LoopbackServer server([&](int fd, const std::string& req) {
        // rfind with position 0 tests whether the request begins with "GET /old". The redirect is
        // a relative Location on the same server.
        if (req.rfind("GET /old", 0) == 0)
            testnet::send_all(fd,
                              "HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 0\r\n\r\n");
        else
            testnet::send_all(fd, headers("HTTP/1.0 200 OK", "") + mp3_);
    });
    EXPECT_NE(open(server.url("/old")), 0u);
}

TEST_F(UrlStreams, StallsWhileTheServerPausesAndResumesByItself) {
    need_mp3();
    std::string first = mp3_.substr(0, mp3_.size() / 4);
    std::string rest = mp3_.substr(first.size());
    LoopbackServer server([&](int fd, const std::string&) {
        testnet::send_all(fd, headers("HTTP/1.0 200 OK", "") + first);
        // While the server sleeps, the player runs out of data and must report stalled, not
        // stopped.
        std::this_thread::sleep_for(1200ms);
        testnet::send_all(fd, rest);
    });
    HSTREAM s = open(server.url());
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    ASSERT_TRUE(wait_until([&] {
        return BASS_ChannelGetPosition(s, 0) > 0 && BASS_ChannelIsActive(s) == BASS_ACTIVE_STALLED;
    }));
    QWORD at = BASS_ChannelGetPosition(s, 0);
    std::this_thread::sleep_for(100ms);
    // The position must not move while stalled. Pausing and resuming must also work in that state.
    EXPECT_EQ(BASS_ChannelGetPosition(s, 0), at);
    EXPECT_TRUE(BASS_ChannelPause(s));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PAUSED);
    EXPECT_TRUE(BASS_ChannelPlay(s, FALSE));
    // The rest arrives and playback resumes on its own, then ends when the server closes.
    ASSERT_TRUE(wait_until([&] { return BASS_ChannelGetPosition(s, 0) > at; }));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
    ASSERT_TRUE(wait_until([&] { return BASS_ChannelIsActive(s) == BASS_ACTIVE_STOPPED; }));
}

TEST_F(UrlStreams, EndsCleanlyWhenTheServerStopsMidBlockOrResets) {
    need_mp3();
    const size_t kMetaint = 8000;
    std::string wire = testnet::icy_interleave(mp3_, kMetaint, title);
    // The offset of the second metadata block: two audio blocks plus the first metadata block.
    // Sending 10 bytes more cuts the stream inside the second block.
    size_t second_block = 2 * kMetaint + testnet::icy_block(title(0)).size();
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "stop mid-block");
        LoopbackServer* self = nullptr;
        LoopbackServer server([&](int fd, const std::string&) {
            testnet::send_all(fd, headers("ICY 200 OK", std::to_string(kMetaint)) +
                                      wire.substr(0, second_block + 10));
            std::this_thread::sleep_for(100ms);
            // `self` is set right after construction, before the connection that runs this
            // handler. The reset aborts the connection instead of closing it.
            if (reset) self->reset(fd);
        });
        self = &server;
        HSTREAM s = open(server.url());
        ASSERT_NE(s, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
        ASSERT_TRUE(wait_until([&] { return BASS_ChannelIsActive(s) == BASS_ACTIVE_STOPPED; }));
        EXPECT_EQ(tag5(s), title(0));  // the cut-off block never counts
        BASS_StreamFree(s);
    }
}

TEST_F(UrlStreams, FreeWhileWaitingForTheNetworkReturns) {
    need_mp3();
    std::atomic<bool> done{false};
    // Sends 4000 bytes, then holds the connection open until `done`, so the stream stalls waiting
    // for data.
    LoopbackServer server([&](int fd, const std::string&) {
        testnet::send_all(fd, headers("HTTP/1.0 200 OK", "") + mp3_.substr(0, 4000));
        wait_until([&] { return done.load(); });
    });
    // Created directly rather than through open(), so TearDown does not free it a second time.
    HSTREAM s = BASS_StreamCreateURL(server.url().c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(s, 0u);
    BASS_ChannelPlay(s, FALSE);
    ASSERT_TRUE(wait_until([&] { return BASS_ChannelIsActive(s) == BASS_ACTIVE_STALLED; }));
    EXPECT_TRUE(BASS_StreamFree(s));
    // After the free, the handle is no longer valid and its state reads as 0.
    EXPECT_EQ(BASS_ChannelIsActive(s), 0u);
    // Lets the handler return so the server can shut down.
    done = true;
}

}  // namespace

// Every way a live stream's format is found: MP3 and ADTS AAC framed by the codec's parser,
// Ogg through its demuxer, an unknown or missing type probed. Each plays the whole tone at
// its own rate and channel count.
TEST_F(UrlStreams, PlaysEachFormatByItsContentType) {
    struct Case {
        const char* file;
        const char* args;
        const char* type;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"s.mp3", "-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 -f mp3", "audio/mpeg",
         44100, 2},
        {"m.mp3", "-ac 1 -ar 22050 -c:a libmp3lame -write_xing 0 -id3v2_version 0 -f mp3",
         "audio/mpeg", 22050, 1},
        {"s.aac", "-c:a aac -b:a 128k -f adts", "audio/aacp", 44100, 2},
        {"s.ogg", "-c:a libvorbis -f ogg", "application/ogg", 44100, 2},
        {"p.mp3", "-c:a libmp3lame -write_xing 0 -id3v2_version 0 -f mp3",
         "application/octet-stream", 44100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Unlike need_mp3, a failed encode counts as a test failure and moves on to the next case.
        if (!testaudio::encode(dir_->path("tone.wav"), dir_->path(c.file), c.args)) {
            ADD_FAILURE() << "ffmpeg could not make " << c.file;
            continue;
        }
        std::string body = testaudio::read_file(dir_->path(c.file));
        LoopbackServer server([&](int fd, const std::string&) {
            testnet::send_all(fd, headers("HTTP/1.0 200 OK", "", c.type) + body);
        });
        HSTREAM s = open(server.url());
        ASSERT_NE(s, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
        ASSERT_TRUE(wait_until([&] { return BASS_ChannelGetPosition(s, 0) > 8192; }));
        // The bin depends on the stream's own rate. At 22050 Hz it is 1000 × 2048 / 22050 ≈ 92.9,
        // so bin 93.
        EXPECT_EQ(peak_bin(s), static_cast<int>(std::lround(1000.0 * 2048 / c.rate)));
        ASSERT_TRUE(wait_until([&] { return BASS_ChannelIsActive(s) == BASS_ACTIVE_STOPPED; }));
        QWORD end = BASS_ChannelGetPosition(s, 0);
        // The end position must be a whole number of frames: two bytes per sample times the
        // channel count.
        EXPECT_EQ(end % (2 * c.channels), 0u);
        EXPECT_NEAR(BASS_ChannelBytes2Seconds(s, end), 1.0, 0.1);
        EXPECT_TRUE(BASS_StreamFree(s));
    }
}
