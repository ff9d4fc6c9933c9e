// Streams from http and https URLs: the download runs on its own thread, strips the ICY
// metadata and fills a bounded pipe that the stream's decoder reads on its thread.
#include "platform/bass/url_stream.h"

#include <atomic>

#include "platform/bass/icy_reader.h"
#include "platform/bass/stream.h"
#include "platform/bass/trace.h"
#include "platform/wininet/byte_pipe.h"
#include "platform/wininet/transfer.h"

namespace bass {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds memory whatever the server sends; 16 s of a 128 kbit/s stream, four bursts of a
// typical server. The download pauses while it is full.
constexpr size_t kPipeBytes = 256 * 1024;
std::atomic<int64_t> g_create_timeout_ms{10000};
constexpr std::chrono::milliseconds kGather{250};
constexpr size_t kGatherAfter = 64 * 1024;

// The format of a Content-Type as FFmpeg's demuxer name, so a live stream need not be probed
// (probing waits for far more data than one frame).
std::string demuxer_for(std::string type) {
    type = type.substr(0, type.find(';'));
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    if (type == "audio/mpeg" || type == "audio/mp3" || type == "audio/mpeg3") return "mp3";
    if (type == "audio/aac" || type == "audio/aacp" || type == "audio/x-aac") return "aac";
    if (type == "application/ogg" || type == "audio/ogg" || type == "audio/x-ogg" ||
        type == "audio/opus" || type == "audio/vorbis")
        return "ogg";
    return "";
}

// The decoder's view of the pipe; reads are bounded by a deadline while the stream is
// being created and wait for the network as long as it takes afterwards.
class PipeSource final : public ByteSource {
  public:
    explicit PipeSource(std::shared_ptr<net::BytePipe> pipe) : pipe_(std::move(pipe)) {}
    void set_deadline(Clock::time_point d) { deadline_ = d.time_since_epoch().count(); }
    int read(uint8_t* buf, int n) override {
        Clock::time_point deadline{Clock::duration{deadline_.load()}};
        long got = pipe_->read(reinterpret_cast<char*>(buf), static_cast<size_t>(n), 1, deadline);
        return static_cast<int>(got);
    }
    void interrupt() override { pipe_->close(); }

  private:
    std::shared_ptr<net::BytePipe> pipe_;
    std::atomic<Clock::rep> deadline_{Clock::time_point::max().time_since_epoch().count()};
};

class UrlDownload final : public Download {
  public:
    UrlDownload(const std::string& url, std::shared_ptr<net::BytePipe> pipe,
                std::shared_ptr<MetaBox> meta)
        : pipe_(std::move(pipe)), meta_(std::move(meta)) {
        net::Request request{url, "http,https", {"Icy-MetaData: 1"}};
        // A station sends a burst and then at its bit rate, a packet at a time: past the
        // burst, reading four times a second is plenty (the pipe holds seconds).
        request.gather = kGather;
        request.gather_after = kGatherAfter;
        transfer_ = std::make_shared<net::Transfer>(
            request, [this](const char* d, size_t n) { return take(d, n); },
            [this](bool ok) { pipe_->finish(ok); });
        headers_ = transfer_.get();
        pipe_->set_on_room([w = std::weak_ptr(transfer_)] {
            if (auto t = w.lock()) t->resume();
        });
        transfer_->start();
    }
    ~UrlDownload() override {
        pipe_->set_on_room(nullptr);
        transfer_.reset();  // stops and joins the transfer thread, which may be in take()
    }
    net::Transfer& transfer() { return *transfer_; }

  private:
    // Transfer thread: ICY metadata out, audio into the pipe (never more than came in).
    bool take(const char* data, size_t n) {
        if (!pipe_->has_room(n)) return false;
        if (!icy_) {
            trace_mark("first body bytes");
            int64_t metaint = IcyReader::parse_metaint(headers_->header("icy-metaint"));
            icy_ = std::make_unique<IcyReader>(
                metaint, [m = meta_](std::string t) { m->set(std::move(t)); });
        }
        audio_.clear();
        icy_->feed(std::string_view(data, n), audio_);
        pipe_->write(audio_.data(), audio_.size());
        return true;
    }

    std::shared_ptr<net::BytePipe> pipe_;
    std::shared_ptr<MetaBox> meta_;
    std::unique_ptr<IcyReader> icy_;
    std::string audio_;
    std::shared_ptr<net::Transfer> transfer_;
    // The same transfer for take(), on its thread: transfer_ is already empty while the
    // transfer is being stopped, but the object lives until its thread has ended.
    const net::Transfer* headers_ = nullptr;
};

}  // namespace

void set_url_create_timeout(std::chrono::milliseconds timeout) {
    g_create_timeout_ms = timeout.count();
}

std::shared_ptr<Stream> open_url_stream(const std::string& url) {
    if (!net::scheme_allowed(url, "http,https")) return nullptr;
    trace_mark("url call");
    auto deadline = Clock::now() + std::chrono::milliseconds(g_create_timeout_ms.load());
    auto pipe = std::make_shared<net::BytePipe>(kPipeBytes);
    auto meta = std::make_shared<MetaBox>();
    auto download = std::make_unique<UrlDownload>(url, pipe, meta);
    if (!download->transfer().wait_response(deadline)) return nullptr;
    trace_mark("response headers");
    auto source = std::make_shared<PipeSource>(pipe);
    source->set_deadline(deadline);
    std::string format = demuxer_for(download->transfer().header("content-type"));
    auto decoder =
        format == "mp3" ? open_mpg123_stream(source) : open_ffmpeg_stream(source, format);
    if (!decoder) return nullptr;
    trace_mark("first frame decoded");
    source->set_deadline(Clock::time_point::max());
    auto stream = std::make_shared<Stream>();
    stream->channel = std::make_shared<Channel>(std::move(decoder), true);
    stream->meta = std::move(meta);
    stream->download = std::move(download);
    return stream;
}

}  // namespace bass
