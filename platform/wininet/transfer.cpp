/*
 * Runs one libcurl transfer on its own thread through the multi interface, so that abort and
 * resume can interrupt its poll with curl_multi_wakeup. curl's header and write callbacks fill
 * headers_ and status_, decide the response once for wait_response, and pass body bytes to the
 * sink. A sink that refuses pauses curl until resume. State shared across threads sits under mu_.
 * The owner calls start once after construction, and the destructor aborts and joins before
 * freeing the curl handles.
 */
#include "platform/wininet/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace net {
namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr int kPollMs = 1000;

void global_init() {
    static const bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)once;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string s) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && space(s.back())) s.pop_back();
    size_t start = 0;
    while (start < s.size() && space(s[start])) ++start;
    return s.substr(start);
}

bool is_status_line(const std::string& line) {
    return line.rfind("HTTP/", 0) == 0 || line.rfind("ICY ", 0) == 0;
}

// Takes the number after the first space: "HTTP/1.1 404 Not Found" gives 404 and "ICY 200 OK"
// gives 200. A line without a space gives 0, which the callers treat as no status.
long status_of(const std::string& line) {
    size_t space = line.find(' ');
    if (space == std::string::npos) return 0;
    return std::strtol(line.c_str() + space + 1, nullptr, 10);
}

}  // namespace

bool scheme_allowed(const std::string& url, const std::string& protocols) {
    // The scheme is the lowered text before "://", and it must equal a list item exactly. The
    // items are neither trimmed nor lowered, so "http, https" lets only http pass.
    size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = lower(url.substr(0, colon));
    std::stringstream list(protocols);
    for (std::string item; std::getline(list, item, ',');)
        if (item == scheme) return true;
    return false;
}

struct Transfer::Curl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
};

Transfer::Transfer(Request request, Sink sink, OnEnd on_end)
    : request_(std::move(request)),
      sink_(std::move(sink)),
      on_end_(std::move(on_end)),
      curl_(new Curl) {
    global_init();
    curl_->multi = curl_multi_init();
    curl_->easy = curl_easy_init();
}

void Transfer::start() {
    thread_ = std::thread([this] { run(); });
}

// Abort comes first so the loop in run leaves at once, and the join happens before the curl
// handles are freed, since the thread uses them until it returns.
Transfer::~Transfer() {
    abort();
    if (thread_.joinable()) thread_.join();
    curl_slist_free_all(curl_->headers);
    if (curl_->easy) curl_easy_cleanup(curl_->easy);
    if (curl_->multi) curl_multi_cleanup(curl_->multi);
    delete curl_;
}

bool Transfer::wait_response(Clock::time_point deadline) {
    std::unique_lock lock(mu_);
    response_changed_.wait_until(lock, deadline, [&] { return response_known_; });
    return response_known_ && response_ok_;
}

std::string Transfer::header(const std::string& lower_name) const {
    std::lock_guard lock(mu_);
    auto it = headers_.find(lower_name);
    return it == headers_.end() ? "" : it->second;
}

void Transfer::resume() {
    {
        std::lock_guard lock(mu_);
        resume_ = true;
    }
    woken_.notify_all();
    if (curl_->multi) curl_multi_wakeup(curl_->multi);
}

void Transfer::abort() {
    {
        std::lock_guard lock(mu_);
        abort_ = true;
    }
    woken_.notify_all();
    if (curl_->multi) curl_multi_wakeup(curl_->multi);
}

void Transfer::mark_response(bool ok) {
    std::lock_guard lock(mu_);
    // Only the first call counts, so finish can call mark_response(false) afterwards to release
    // waiters without overwriting an earlier result.
    if (response_known_) return;
    response_known_ = true;
    response_ok_ = ok;
    response_changed_.notify_all();
}

size_t Transfer::header_cb(char* data, size_t size, size_t n, void* self) {
    return static_cast<Transfer*>(self)->on_header(data, size * n);
}

size_t Transfer::body_cb(char* data, size_t size, size_t n, void* self) {
    return static_cast<Transfer*>(self)->on_body(data, size * n);
}

size_t Transfer::on_header(const char* data, size_t n) {
    std::string line = trim(std::string(data, n));
    std::lock_guard lock(mu_);
    header_bytes_ += n;
    // The limit counts every header line of every response in a redirect chain. Returning a count
    // other than n makes curl fail the transfer.
    if (header_bytes_ > kMaxHeaderBytes || abort_) return 0;
    if (is_status_line(line)) {  // a new response (after a redirect): start over
        headers_.clear();
        status_ = status_of(line);
    } else if (size_t colon = line.find(':'); colon != std::string::npos) {
        headers_[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    } else if (line.empty() && status_ != 0 && (status_ < 300 || status_ >= 400) &&
               !response_known_) {
        // A blank line ends a header block. A 3xx block is passed over because curl follows the
        // redirect, so after a 301 and then a 200, only the second blank line decides the
        // response, as ok.
        response_known_ = true;
        response_ok_ = status_ >= 200 && status_ < 300;
        response_changed_.notify_all();
    }
    return n;
}

size_t Transfer::on_body(const char* data, size_t n) {
    bool headers_in_body;
    {
        std::lock_guard lock(mu_);
        if (abort_) return 0;
        // A body with an error status is refused, which ends the transfer with a write error.
        if (status_ != 0 && (status_ < 200 || status_ >= 300)) return 0;
        headers_in_body = status_ == 0 && !ftp_;
    }
    if (headers_in_body) return on_icy_head(data, n);
    mark_response(true);
    if (!sink_(data, n)) {
        paused_ = true;
        // curl keeps the refused chunk and delivers it again after the unpause in run, so
        // body_bytes_ counts it only once.
        return CURL_WRITEFUNC_PAUSE;
    }
    body_bytes_ += n;
    return n;
}

// Shoutcast answers "ICY 200 OK"; curl sees no HTTP status line and hands the response
// over as a body, so its head is read here. Anything else without a status line is refused.
size_t Transfer::on_icy_head(const char* data, size_t n) {
    icy_head_.append(data, n);
    size_t compare = std::min<size_t>(icy_head_.size(), 4);
    if (icy_head_.compare(0, compare, std::string("ICY ").substr(0, compare)) != 0) return 0;
    size_t end = icy_head_.find("\r\n\r\n");
    // A head may end in CRLF pairs or in bare LFs, and skip is the length of the separator dropped
    // before the body.
    size_t skip = 4;
    if (end == std::string::npos) {
        end = icy_head_.find("\n\n");
        skip = 2;
    }
    if (end == std::string::npos) return icy_head_.size() > kMaxHeaderBytes ? 0 : n;
    std::stringstream lines(icy_head_.substr(0, end));
    // getline splits on LF, and trim in on_header removes the CR left on each line.
    for (std::string line; std::getline(lines, line);) on_header(line.data(), line.size());
    // This stands in for the blank line that ends the head, which is what decides the response.
    on_header("\r\n", 2);
    // For the chunk "ICY 200 OK\r\n\r\nABC", end is 10 and rest is "ABC".
    std::string rest = icy_head_.substr(end + skip);
    icy_head_.clear();
    {
        std::lock_guard lock(mu_);
        if (status_ < 200 || status_ >= 300) return 0;
    }
    // The first bytes of a body always fit the sink, which is empty at this point.
    return rest.empty() || sink_(rest.data(), rest.size()) ? n : 0;
}

void Transfer::run() {
    CURL* easy = curl_->easy;
    ftp_ = scheme_allowed(request_.url, "ftp");
    if (!curl_->multi || !easy || !scheme_allowed(request_.url, request_.protocols)) {
        finish(false);
        return;
    }
    for (const auto& h : request_.headers)
        curl_->headers = curl_slist_append(curl_->headers, h.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, request_.protocols.c_str());
    // The first URL may use any scheme the request allows, but redirects reach only http and
    // https.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, request_.max_redirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, request_.connect_timeout_s);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP09_ALLOWED, 1L);  // for "ICY 200 OK", see on_icy_head
    curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "RadioTolk/1.0");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl_->headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, header_cb);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, body_cb);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_multi_add_handle(curl_->multi, easy);

    // An abort leaves the loop by break with this value, so it reports failure.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (bool done = false; !done;) {
        bool unpause = false;
        {
            std::lock_guard lock(mu_);
            if (abort_) break;
            // resume_ is cleared even when the transfer is not paused, so a resume that arrives
            // with no pause pending is dropped.
            unpause = resume_ && paused_;
            resume_ = false;
        }
        if (unpause) {
            // This is cleared before unpausing because curl may hand over the held data inside
            // curl_easy_pause, and a sink that refuses sets paused_ again.
            paused_ = false;
            curl_easy_pause(easy, CURLPAUSE_CONT);
        }
        int running = 0;
        size_t before = body_bytes_;
        curl_multi_perform(curl_->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(curl_->multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done) break;
        // Gathers only after a perform that delivered body bytes. With gather at 50 ms and
        // gather_after at 65536, each delivery past the first 64 KiB is followed by up to 50 ms of
        // waiting.
        if (request_.gather.count() > 0 && body_bytes_ != before &&
            body_bytes_ >= request_.gather_after)
            gather_pause();
        curl_multi_poll(curl_->multi, nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(curl_->multi, easy);
    finish(result == CURLE_OK);
}

// Lets the next bytes gather in the socket for a while; abort and resume end it early.
void Transfer::gather_pause() {
    std::unique_lock lock(mu_);
    woken_.wait_for(lock, request_.gather, [&] { return abort_ || resume_; });
}

void Transfer::finish(bool ok) {
    long status;
    {
        std::lock_guard lock(mu_);
        status = status_;
    }
    // A body-less success (an empty file) still counts as a response; ftp has no status.
    if (ok) mark_response(status == 0 || (status >= 200 && status < 300));
    // Releases waiters when nothing has decided the response yet; after an earlier mark it has no
    // effect.
    mark_response(false);
    on_end_(ok);
}

}  // namespace net
