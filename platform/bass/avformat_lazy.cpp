/*
 * Loads libavformat at run time and fills an AvformatApi with its ten calls. The soname comes from
 * the header's major version. The first avformat_api call does the load; every later call gets the
 * same table, or null if the load failed.
 */
#include "platform/bass/avformat_lazy.h"

#include <string>

#include "platform/bass/lazy_bind.h"

namespace bass {
namespace {

bool load(AvformatApi& api) {
    // The major version of the headers we were built with: its ABI is the one we call.
    std::string soname = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
    // The lambda binds each call in order; && stops at the first missing symbol and fails the
    // load.
    return load_library(soname.c_str(), api, [](void* lib, AvformatApi& api) {
        return bind_call(lib, api.alloc_context, "avformat_alloc_context") &&
               bind_call(lib, api.open_input, "avformat_open_input") &&
               bind_call(lib, api.find_stream_info, "avformat_find_stream_info") &&
               bind_call(lib, api.close_input, "avformat_close_input") &&
               bind_call(lib, api.find_best_stream, "av_find_best_stream") &&
               bind_call(lib, api.find_input_format, "av_find_input_format") &&
               bind_call(lib, api.read_frame, "av_read_frame") &&
               bind_call(lib, api.seek_frame, "av_seek_frame") &&
               bind_call(lib, api.io_alloc, "avio_alloc_context") &&
               bind_call(lib, api.io_free, "avio_context_free");
    });
}

}  // namespace

const AvformatApi* avformat_api() {
    static AvformatApi api;
    // Static initialization runs once, even with concurrent callers; a failure is kept, not
    // retried.
    static const bool loaded = load(api);
    return loaded ? &api : nullptr;
}

}  // namespace bass
