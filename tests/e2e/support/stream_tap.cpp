/*
 * Runs one libcurl download per start() on a background thread and appends every body byte to a
 * mutex-guarded buffer, which bytes() and size() can read while the transfer goes on. The atomic
 * stopping_ flag is the only signal from stop() to that thread. The write callback and the
 * progress callback both check it and abort the transfer, and after such an abort run() records no
 * error.
 */
#include "tests/e2e/support/stream_tap.h"

#include <curl/curl.h>

namespace e2e {

void StreamTap::start(const std::string& url) {
    // Ends and joins any earlier transfer before the flag is cleared, so an older thread never
    // sees stopping_ reset while it runs.
    stop();
    stopping_ = false;
    thread_ = std::thread([this, url] { run(url); });
}

void StreamTap::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

std::string StreamTap::bytes() const {
    std::lock_guard lock(mu_);
    return bytes_;
}

size_t StreamTap::size() const {
    std::lock_guard lock(mu_);
    return bytes_.size();
}

std::string StreamTap::error() const {
    std::lock_guard lock(mu_);
    return error_;
}

size_t StreamTap::on_data(char* data, size_t size, size_t count, void* self) {
    auto* tap = static_cast<StreamTap*>(self);
    // Returning fewer bytes than were given makes curl end with a write error, which run() then
    // passes over because stopping_ is set.
    if (tap->stopping_) return 0;  // ends the transfer
    std::lock_guard lock(tap->mu_);
    tap->bytes_.append(data, size * count);
    return size * count;
}

void StreamTap::run(std::string url) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::lock_guard lock(mu_);
        error_ = "curl_easy_init failed";
        return;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &StreamTap::on_data);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Called at least once a second even when no data comes, so a stop is seen on a silent
    // stream.
    curl_xferinfo_callback progress = [](void* self, curl_off_t, curl_off_t, curl_off_t,
                                         curl_off_t) -> int {
        return static_cast<StreamTap*>(self)->stopping_ ? 1 : 0;
    };
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (stopping_) return;  // the abort of a stop is no error
    std::lock_guard lock(mu_);
    // A transfer that finishes by itself is recorded too, since the tap expects the stream to last
    // until stop().
    error_ = result == CURLE_OK ? "the server ended the stream" : curl_easy_strerror(result);
}

}  // namespace e2e
