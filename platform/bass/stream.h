// What a stream handle names: the channel that sounds, the tags, and for a URL the download
// that feeds it.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/bass/channel.h"

namespace bass {

// The latest ICY metadata block, written by the download thread.
class MetaBox {
  public:
    void set(std::string text) {
        std::lock_guard lock(mu_);
        text_ = std::move(text);
        has_ = true;
    }
    bool get(std::string& out) const {
        std::lock_guard lock(mu_);
        if (has_) out = text_;
        return has_;
    }

  private:
    mutable std::mutex mu_;
    std::string text_;
    bool has_ = false;
};

// A running download, stopped and joined by its destructor.
class Download {
  public:
    virtual ~Download() = default;
};

struct Stream {
    std::shared_ptr<Channel> channel;
    std::string id3;                     // the 128-byte ID3v1 record, or empty
    std::shared_ptr<MetaBox> meta;       // URL streams only
    std::unique_ptr<Download> download;  // URL streams only

    ~Stream() { stop(); }
    void stop() {
        channel->stop();
        download.reset();
    }
};

std::shared_ptr<Stream> open_file_stream(const std::string& native_path);
std::shared_ptr<Stream> open_url_stream(const std::string& url);

}  // namespace bass
