// libavcodec opened on first use. Live MP3 streams are decoded by libmpg123, which needs
// nothing but libc; libavcodec brings in every encoder's library (x265, rav1e, aom, rsvg,
// glib, icu, ...), about 13 MiB of mapped pages that a radio stream should not pay for.
// Files and the other stream formats load it when they are first opened.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace bass {

struct AvcodecApi {
    decltype(&::avcodec_find_decoder) find_decoder;
    decltype(&::avcodec_alloc_context3) alloc_context;
    decltype(&::avcodec_free_context) free_context;
    decltype(&::avcodec_parameters_to_context) parameters_to_context;
    decltype(&::avcodec_open2) open;
    decltype(&::avcodec_send_packet) send_packet;
    decltype(&::avcodec_receive_frame) receive_frame;
    decltype(&::avcodec_flush_buffers) flush_buffers;
    decltype(&::av_packet_alloc) packet_alloc;
    decltype(&::av_packet_free) packet_free;
    decltype(&::av_packet_unref) packet_unref;
    decltype(&::av_parser_init) parser_init;
    decltype(&::av_parser_parse2) parser_parse2;
    decltype(&::av_parser_close) parser_close;
};

// The runtime name of the libavcodec whose headers we were built with: its ABI is the one
// we call.
const char* avcodec_soname();

// The library's calls, or null when it cannot be loaded (what needs it then fails to open).
// Loaded on the first call, kept for the process.
const AvcodecApi* avcodec_api();

// Opens `soname` and binds every call into api; false (and the library closed again) when
// it is missing or lacks one of them.
bool load_avcodec(const char* soname, AvcodecApi& api);

}  // namespace bass
