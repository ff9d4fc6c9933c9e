// The runtime's start-up and end sequence: every library it starts is usable in between, and
// the end leaves files written and the program heap gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/core.h"
#include "runtime/runtime.h"
#include "runtime/string/mem.h"
#include "runtime/string/str.h"
#include "runtime/system/system.h"

namespace {

DWORD quick_thread(void*) {
    return 0;
}
void tick(int32_t) {}

TEST(Startup, StartThenEndTwice) {
    const auto folder = std::filesystem::temp_directory_path() / "rt_startup_test";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "out.bin").string();
    const std::string prefs = (folder / "t.pcs").string();
    std::filesystem::remove(prefs);

    for (int run = 0; run < 2; ++run) {
        runtime_start();
        ASSERT_NE(program_heap, nullptr);
        EXPECT_NE(instance, nullptr);
        EXPECT_EQ(str_position(), 0) << "a fresh builder";

        ASSERT_NE(file_create(0, file.c_str()), 0);
        EXPECT_EQ(file_write_data(0, "pending", 7), 7);  // written out by the end
        EXPECT_EQ(pref_open(prefs.c_str()), run);        // created by the first run's end
        pref_write_string("run", run == 0 ? "0" : "1");
        EXPECT_NE(thread_create(quick_thread, nullptr), 0);
        EXPECT_NE(timer_set(1, 10, tick), 0u);
        EXPECT_NE(mem_alloc(16), nullptr);
        ASSERT_NE(file_dir_examine(0, folder.string().c_str(), "*.*"), 0);
        EXPECT_EQ(file_dir_next(0), 1);

        runtime_end();
        EXPECT_EQ(program_heap, nullptr);
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "pending");
        std::ifstream pref(prefs, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pref), {}),
                  run == 0 ? "run = 0\r\n" : "run = 1\r\n");
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
