// Dynamic libraries as numbered objects.
#include "tests/runtime/system/system_fixture.h"

namespace {

using Libraries = SystemTest;

// The math library as named on glibc systems; it exports cos and sin.
constexpr const char* kLibm = "libm.so.6";

// Lookup gives null for a missing or null name. After close, the number no longer finds cos.
TEST_F(Libraries, OpenFindAndClose) {
    ASSERT_NE(lib_open(0, kLibm), 0);
    EXPECT_NE(lib_function(0, "cos"), nullptr);
    EXPECT_EQ(lib_function(0, "no_such_export_here"), nullptr);
    EXPECT_EQ(lib_function(0, nullptr), nullptr);
    lib_close(0);
    EXPECT_EQ(lib_function(0, "cos"), nullptr);
}

// A null name, a missing library, or -7 (no object number) leave no library on the number, so
// lookups on it give null. Closing an unused number does nothing.
TEST_F(Libraries, FailuresLeaveNoObject) {
    EXPECT_EQ(lib_open(1, nullptr), 0);
    EXPECT_EQ(lib_open(1, "no_such_library_anywhere.so"), 0);
    EXPECT_EQ(lib_function(1, "cos"), nullptr);
    EXPECT_EQ(lib_open(-1, "no_such_library_anywhere.so"), 0);
    EXPECT_EQ(lib_function(5, "cos"), nullptr);
    EXPECT_EQ(lib_open(-7, kLibm), 0) << "no object number";
    lib_close(5);
}

// lib_end closes the -1 number and the fixed one alike.
TEST_F(Libraries, AnyNumberAndEnd) {
    const intptr_t id = lib_open(-1, kLibm);
    ASSERT_NE(id, 0);
    ASSERT_NE(lib_open(3, kLibm), 0);
    EXPECT_NE(lib_function(id, "sin"), nullptr);
    lib_end();
    EXPECT_EQ(lib_function(id, "sin"), nullptr) << "a closed number is refused";
    EXPECT_EQ(lib_function(3, "sin"), nullptr);
}

}  // namespace
