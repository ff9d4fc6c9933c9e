// What the system-services tests start from: the program heap, a fresh string builder and
// preference state for each test, and a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/core/core.h"
#include "runtime/string/str.h"
#include "runtime/system/system.h"

class SystemTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool started = false;
        if (started) return;
        if (!program_heap) {
            ASSERT_TRUE(core_init());
        }
        file_init();
        lib_init();
        started = true;
    }

    void SetUp() override {
        str_init();
        pref_init();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("rt_system_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }

    void TearDown() override {
        pref_close();
        std::filesystem::permissions(dir_, std::filesystem::perms::all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir_);
    }

    // A path inside the test's folder, as the program passes it (ASCII, so the same bytes).
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void write_bytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read_bytes(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
    size_t entries_in_folder() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                 std::filesystem::directory_iterator()));
    }

    // Runs a string-producing call at the builder position and gives its text back, leaving
    // the builder where it was.
    template <class F>
    static std::string result_of(F&& produce) {
        const int32_t at = str_position();
        const char* result = produce(at);
        std::string text(result);
        EXPECT_EQ(str_position(), at + static_cast<int32_t>(text.size()));
        str_set_position(at);
        return text;
    }

    std::filesystem::path dir_;
};
