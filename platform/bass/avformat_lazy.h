// libavformat opened on first use. Live MP3 streams (libmpg123) and ADTS AAC streams (framed
// by libavcodec's parser) never need it; it brings in a long chain of network and container
// libraries, so a radio stream should not pay for them in memory and start-up time.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace bass {

struct AvformatApi {
    decltype(&avformat_alloc_context) alloc_context;
    decltype(&avformat_open_input) open_input;
    decltype(&avformat_find_stream_info) find_stream_info;
    decltype(&avformat_close_input) close_input;
    decltype(&av_find_best_stream) find_best_stream;
    decltype(&av_find_input_format) find_input_format;
    decltype(&av_read_frame) read_frame;
    decltype(&av_seek_frame) seek_frame;
    decltype(&::avio_alloc_context) io_alloc;
    decltype(&::avio_context_free) io_free;
};

// The library's calls, or null when it cannot be loaded. Loaded once, kept for the process.
const AvformatApi* avformat_api();

}  // namespace bass
