/*
 * Keeps one process-wide engine holding the chosen output backend, the handle table of streams and
 * the list of channels being mixed. engine_init picks and opens a backend under init_mu and hands
 * it a mix function, which the backend then calls on its own thread. mix zeroes the buffer, adds
 * every channel in the mixing list under mix_mu and clips the sum. engine_add and engine_remove
 * keep the mixing list and the handle table in step, so a stream's channel sounds while its handle
 * is registered.
 */
#include "platform/bass/engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/bass/output.h"
#include "platform/common/handle_table.h"

namespace bass {
namespace {

struct Engine {
    std::mutex init_mu;
    const OutputBackend* output = nullptr;
    rt::HandleTable<Stream> handles{rt::kAudioStream};
    std::mutex mix_mu;  // guards mixing against channels leaving the mixer
    std::vector<std::shared_ptr<Channel>> mixing;

    // The output is closed first, so mix is no longer called; only then is every registered stream
    // stopped.
    ~Engine() {
        if (output) output->close();
        for (auto& stream : handles.remove_all()) stream->stop();
    }
};

// A function-local static: built on first use with thread-safe initialisation and destroyed at
// exit.
Engine& engine() {
    static Engine e;
    return e;
}

// Templated on timing so that each backend gets a plain function pointer with its timing fixed;
// channels get true when the buffer is queued ahead of playback.
template <PullTiming timing>
void mix(float* out, int frames) {
    // Channels add into out, so it has to start as silence.
    std::fill(out, out + static_cast<size_t>(frames) * kOutputChannels, 0.0f);
    Engine& e = engine();
    std::lock_guard lock(e.mix_mu);
    for (auto& channel : e.mixing) channel->mix_into(out, frames, timing == PullTiming::queued);
    // Summed channels can pass full scale: two channels at 0.7 sum to 1.4 and play as 1.0.
    for (int i = 0; i < frames * kOutputChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool open(const OutputBackend& backend) {
    return backend.open(backend.timing == PullTiming::queued ? mix<PullTiming::queued>
                                                             : mix<PullTiming::played>);
}

// "null" opens only the null output, "disk" tries SDL's disk driver, and any other value or none
// tries SDL. When that fails, the null output is tried; nullptr comes back only if it fails too.
const OutputBackend* open_output() {
    const char* forced = std::getenv("RADIOTOLK_AUDIO");
    std::string choice = forced ? forced : "";
    if (choice == "null") return open(kNullOutput) ? &kNullOutput : nullptr;
    if (choice == "disk" && open(kSdlDiskOutput)) return &kSdlDiskOutput;
    if (choice != "disk" && open(kSdlOutput)) return &kSdlOutput;
    return open(kNullOutput) ? &kNullOutput : nullptr;
}

}  // namespace

// Returns false both when a backend is already open, which stays in place, and when no backend
// opens.
bool engine_init() {
    Engine& e = engine();
    std::lock_guard lock(e.init_mu);
    if (e.output) return false;
    e.output = open_output();
    return e.output != nullptr;
}

bool engine_ready() {
    Engine& e = engine();
    std::lock_guard lock(e.init_mu);
    return e.output != nullptr;
}

const char* engine_output_name() {
    Engine& e = engine();
    std::lock_guard lock(e.init_mu);
    return e.output ? e.output->name : "";
}

// The channel joins the mixer before the handle exists; when the table gives 0, it is taken out
// again so that no unregistered channel keeps sounding.
uint32_t engine_add(std::shared_ptr<Stream> stream) {
    Engine& e = engine();
    {
        std::lock_guard lock(e.mix_mu);
        e.mixing.push_back(stream->channel);
    }
    uint32_t handle = e.handles.add(stream);
    if (handle == 0) {
        std::lock_guard lock(e.mix_mu);
        std::erase(e.mixing, stream->channel);
    }
    return handle;
}

std::shared_ptr<Stream> engine_find(uint64_t handle) {
    return engine().handles.get(handle);
}

// The handle goes first, so engine_find stops returning it; the channel then leaves the mixer
// under mix_mu. The stream comes back still running.
std::shared_ptr<Stream> engine_remove(uint64_t handle) {
    Engine& e = engine();
    auto stream = e.handles.remove(handle);
    if (!stream) return nullptr;
    std::lock_guard lock(e.mix_mu);
    std::erase(e.mixing, stream->channel);
    return stream;
}

}  // namespace bass
