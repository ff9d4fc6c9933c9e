// The audio library's calls: each checks its handle and hands over to the stream.
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/bass/bass.h"
#include "platform/bass/engine.h"
#include "platform/bass/fft.h"
#include "platform/common/cp1251.h"
#include "platform/common/native_path.h"

using bass::Channel;

namespace {

// Both are all bits set, the (QWORD)-1 and (DWORD)-1 that the position, length and data calls
// return on failure.
constexpr QWORD kBadQword = ~QWORD{0};
constexpr DWORD kBadDword = ~DWORD{0};

// Tag texts handed out stay put for the next few GetTags calls from any thread, even when
// their stream is freed in between.
class TagShelf {
  public:
    // Stores the text in the next of eight slots in turn, under the mutex, and returns that slot's
    // buffer. The pointer holds until eight more keep calls come round to the same slot: the first
    // and ninth calls share slot 0.
    const char* keep(std::string text) {
        std::lock_guard lock(mu_);
        std::string& slot = slots_[next_++ % slots_.size()];
        slot = std::move(text);
        return slot.c_str();
    }

  private:
    std::mutex mu_;
    std::array<std::string, 8> slots_;
    size_t next_ = 0;
};

// A function-local static, built on first use; C++ makes that first construction thread-safe.
TagShelf& tag_shelf() {
    static TagShelf shelf;
    return shelf;
}

// Whether every byte belongs to a well-formed UTF-8 sequence (lead and continuation bytes
// only; the conversion itself rejects overlong forms and surrogates).
bool is_utf8(const std::string& text) {
    // The lead byte gives the length: below 0x80 is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
    // 4. A stray continuation byte or 0xF8 and above gives 0 and fails. A sequence cut off by the
    // end of the text also fails, because i + len passes the size.
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Valid UTF-8 with non-ASCII bytes is handed back in Windows-1251; anything else as it came
// (many stations send Windows-1251 itself).
std::string meta_for_program(const std::string& raw) {
    // An empty or all-ASCII text comes back unchanged, with no conversion.
    bool ascii = true;
    for (unsigned char c : raw) ascii = ascii && c < 0x80;
    if (ascii || !is_utf8(raw)) return raw;
    return cp1251::from_utf8(raw);
}

// Null for an unknown handle. The returned shared_ptr keeps the channel alive until the caller's
// call ends.
std::shared_ptr<Channel> channel_of(DWORD handle) {
    auto stream = bass::engine_find(handle);
    return stream ? stream->channel : nullptr;
}

// Two bytes per 16-bit sample: 1000 stereo frames are 4000 bytes.
QWORD frames_to_bytes(const Channel& c, int64_t frames) {
    return static_cast<QWORD>(frames) * static_cast<QWORD>(c.channels()) * 2;
}

// A stream the engine refuses (handle 0) is stopped before it is dropped, and 0 is returned.
HSTREAM register_stream(std::shared_ptr<bass::Stream> stream) {
    if (!stream) return 0;
    HSTREAM handle = bass::engine_add(stream);
    if (handle == 0) stream->stop();
    return handle;
}

}  // namespace

// Only devices -1 and 1 are accepted; freq, flags, win and clsid are not read.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win, const void* clsid) {
    if (device != -1 && device != 1) return FALSE;
    return bass::engine_init() ? TRUE : FALSE;
}

// Memory streams are refused. The name goes through rt::native_path before it is opened.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
    if (mem || !file || !bass::engine_ready()) return 0;
    std::string path = rt::native_path(static_cast<const char*>(file));
    return register_stream(bass::open_file_stream(path));
}

// offset, flags, proc and user are not read.
HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc,
                             void* user) {
    if (!url || !bass::engine_ready()) return 0;
    return register_stream(bass::open_url_stream(url));
}

// The handle is taken out of the engine before the stream stops, so later lookups of it fail.
BOOL BASS_StreamFree(HSTREAM handle) {
    auto stream = bass::engine_remove(handle);
    if (!stream) return FALSE;
    stream->stop();
    return TRUE;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    auto c = channel_of(handle);
    if (!c) return FALSE;
    // A live stream ignores restart; a file rewinds to frame 0 first.
    if (restart && !c->live()) c->set_position(0);
    return c->play() ? TRUE : FALSE;
}

BOOL BASS_ChannelPause(DWORD handle) {
    auto c = channel_of(handle);
    return c && c->pause() ? TRUE : FALSE;
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    auto c = channel_of(handle);
    // value != value is true only for NaN, so a NaN volume is refused. Volume is the only
    // attribute handled.
    if (!c || attrib != BASS_ATTRIB_VOL || value != value) return FALSE;
    c->set_volume(value);
    return TRUE;
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    auto c = channel_of(handle);
    if (!c || mode != BASS_POS_BYTE) return FALSE;
    QWORD frame_bytes = static_cast<QWORD>(c->channels()) * 2;
    // The cap keeps the cast to int64_t non-negative. Division rounds a mid-frame byte down: 4002
    // bytes of stereo is frame 1000.
    if (pos > (QWORD{1} << 62)) return FALSE;
    return c->set_position(static_cast<int64_t>(pos / frame_bytes)) ? TRUE : FALSE;
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    auto c = channel_of(handle);
    if (!c || mode != BASS_POS_BYTE) return kBadQword;
    return frames_to_bytes(*c, c->position());
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    auto c = channel_of(handle);
    if (!c || mode != BASS_POS_BYTE) return kBadQword;
    int64_t frames = c->length();
    // A negative frame count, as a live stream has, gives (QWORD)-1.
    return frames < 0 ? kBadQword : frames_to_bytes(*c, frames);
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    auto c = channel_of(handle);
    if (!c) return -1.0;
    // Bytes over bytes per second: 176400 bytes at 44100 Hz stereo is 1.0 s.
    return static_cast<double>(pos) / (static_cast<double>(c->rate()) * c->channels() * 2);
}

const char* BASS_ChannelGetTags(DWORD handle, DWORD tags) {
    auto stream = bass::engine_find(handle);
    if (!stream) return nullptr;
    // Texts are copied onto the shelf, so the pointer outlives a later StreamFree. An empty ID3
    // record gives null.
    if (tags == BASS_TAG_ID3) return stream->id3.empty() ? nullptr : tag_shelf().keep(stream->id3);
    std::string text;
    if (tags == BASS_TAG_META && stream->meta && stream->meta->get(text))
        return tag_shelf().keep(meta_for_program(text));
    return nullptr;
}

DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
    auto c = channel_of(handle);
    // Only the FFT2048 request is served; any other length, or a null buffer, gives (DWORD)-1.
    if (!c || !buffer || length != BASS_DATA_FFT2048) return kBadDword;
    float samples[bass::kFftSize];
    c->heard_samples(samples);
    // One FFT object per calling thread, so concurrent callers never share its working state.
    thread_local bass::Fft fft;
    fft.magnitudes(samples, static_cast<float*>(buffer));
    // The result is the byte count of kFftSize frames at the stream's channel count.
    return static_cast<DWORD>(frames_to_bytes(*c, bass::kFftSize));
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    auto c = channel_of(handle);
    // An unknown handle reads as stopped.
    return c ? static_cast<DWORD>(c->activity()) : BASS_ACTIVE_STOPPED;
}
