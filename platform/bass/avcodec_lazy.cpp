/*
 * Loads libavcodec at run time and fills an AvcodecApi with its calls, so nothing links against
 * it. avcodec_api loads the versioned library on first use and keeps the result for the process.
 * load_avcodec takes any soname, which lets a caller try a given name into its own table.
 */
#include "platform/bass/avcodec_lazy.h"

#include <string>

#include "platform/bass/lazy_bind.h"

namespace bass {
namespace {

// The fourteen calls bind in order, and && stops at the first missing symbol, so one absent call
// fails the whole load.
bool bind_all(void* lib, AvcodecApi& api) {
    return bind_call(lib, api.find_decoder, "avcodec_find_decoder") &&
           bind_call(lib, api.alloc_context, "avcodec_alloc_context3") &&
           bind_call(lib, api.free_context, "avcodec_free_context") &&
           bind_call(lib, api.parameters_to_context, "avcodec_parameters_to_context") &&
           bind_call(lib, api.open, "avcodec_open2") &&
           bind_call(lib, api.send_packet, "avcodec_send_packet") &&
           bind_call(lib, api.receive_frame, "avcodec_receive_frame") &&
           bind_call(lib, api.flush_buffers, "avcodec_flush_buffers") &&
           bind_call(lib, api.packet_alloc, "av_packet_alloc") &&
           bind_call(lib, api.packet_free, "av_packet_free") &&
           bind_call(lib, api.packet_unref, "av_packet_unref") &&
           bind_call(lib, api.parser_init, "av_parser_init") &&
           bind_call(lib, api.parser_parse2, "av_parser_parse2") &&
           bind_call(lib, api.parser_close, "av_parser_close");
}

}  // namespace

const char* avcodec_soname() {
    // Built once from the header's major version; the static keeps the returned pointer valid for
    // the process.
    static const std::string name = "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
    return name.c_str();
}

bool load_avcodec(const char* soname, AvcodecApi& api) {
    return load_library(soname, api, bind_all);
}

const AvcodecApi* avcodec_api() {
    static AvcodecApi api;
    // A failed load is remembered as well, so it is never retried.
    static const bool loaded = load_avcodec(avcodec_soname(), api);
    return loaded ? &api : nullptr;
}

}  // namespace bass
