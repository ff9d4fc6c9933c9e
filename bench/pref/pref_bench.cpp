// Reading a station list the way the player does: open and parse a preference file of
// 20,000 stations, then read File1/Title1, File2/Title2 ... of its group until one is missing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/core.h"
#include "runtime/string/str.h"
#include "runtime/system/pref.h"

namespace {

// With 20,000 stations, the file has 40,000 key lines under one group.
constexpr int kStations = 20000;

// The file is written once, on first use, to the temp directory, and both benchmarks share it. The
// group name here must match the one passed to pref_group below.
const std::string& station_file() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "rt_pref_bench.pls";
        std::ofstream out(p, std::ios::binary);
        out << "[playlist]\r\nNumberOfEntries=" << kStations << "\r\n[Всё подряд]\r\n";
        for (int n = 1; n <= kStations; ++n) {
            out << "File" << n << "=http://radio.example/" << n << "\r\n";
            out << "Title" << n << "=Станция " << n << "\r\n";
        }
        return p.string();
    }();
    return path;
}

void start_once() {
    // Both benchmarks call this function, and the static initialiser runs the runtime start-up
    // only once per process.
    static const bool started = [] {
        core_init();
        str_init();
        pref_init();
        return true;
    }();
    (void)started;
}

void BM_PrefOpenParse(benchmark::State& state) {
    start_once();
    const std::string& path = station_file();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pref_open(path.c_str()));
        pref_close();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_PrefOpenParse)->Unit(benchmark::kMillisecond);

void BM_PrefReadEveryStation(benchmark::State& state) {
    start_once();
    const std::string& path = station_file();
    int64_t lookups = 0;
    for (auto _ : state) {
        pref_open(path.c_str());
        pref_group("Всё подряд");
        // Station 20,001 is missing, so its File key returns the default "", and the loop stops
        // after 40,002 lookups per pass.
        for (int n = 1;; ++n) {
            const std::string number = std::to_string(n);
            // Restoring the builder position after each station keeps the 20,000 strings read from
            // piling up in the string builder.
            const int32_t at = str_position();
            const char* url = pref_read_string(("File" + number).c_str(), "", str_position());
            const bool found = *url != '\0';
            pref_read_string(("Title" + number).c_str(), "", str_position());
            str_set_position(at);
            lookups += 2;
            if (!found) break;
        }
        pref_close();
    }
    // kIsRate divides the total by elapsed time, so the counter reports lookups per second.
    state.counters["lookups"] =
        benchmark::Counter(static_cast<double>(lookups), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrefReadEveryStation)->Unit(benchmark::kMillisecond);

}  // namespace
