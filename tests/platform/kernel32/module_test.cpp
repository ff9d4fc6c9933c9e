/*
 * Checks module loading. Built-in modules registered in-process are found by name regardless of
 * case or extension and are counted per load. Shared objects go through dlopen, and the program's
 * own handle outlives any free.
 */
#include <gtest/gtest.h>

#include "platform/kernel32/kernel32.h"

namespace {

intptr_t answer() {
    return 42;
}

// The export table ends at the entry whose name and function are both null.
const BuiltinExport kExports[] = {{"Answer", answer}, {nullptr, nullptr}};

TEST(Module, BuiltinsLoadByNameCaseInsensitivelyWithReferenceCounts) {
    RegisterBuiltinModule("TestMod.dll", kExports);
    RegisterBuiltinModule("TestMod.dll", kExports);  // idempotent

    // Two loads take two references, which the frees below give back one at a time;
    // GetModuleHandleA adds no reference.
    HMODULE a = LoadLibraryA("testmod");
    HMODULE b = LoadLibraryA("TESTMOD.DLL");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetModuleHandleA("TestMod"), a);
    FARPROC proc = GetProcAddress(a, "Answer");
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc(), 42);
    EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_NE(GetProcAddress(a, "Answer"), nullptr) << "one reference is left";
    EXPECT_TRUE(FreeLibrary(b));
    // After the last reference the handle is dead: lookups fail with ERROR_INVALID_HANDLE and the
    // name is no longer found.
    EXPECT_EQ(GetProcAddress(a, "Answer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetModuleHandleA("testmod"), nullptr);
}

TEST(Module, SharedObjectsLoadWithDlopen) {
    HMODULE libm = LoadLibraryA("libm.so.6");
    ASSERT_NE(libm, nullptr);
    auto cosine =
        reinterpret_cast<double (*)(double)>(reinterpret_cast<void*>(GetProcAddress(libm, "cos")));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // Loading the same library again returns the same handle and adds a reference, so two frees
    // succeed and the third is refused.
    EXPECT_EQ(LoadLibraryA("libm.so.6"), libm);
    EXPECT_TRUE(FreeLibrary(libm));
    EXPECT_TRUE(FreeLibrary(libm));
    EXPECT_FALSE(FreeLibrary(libm));
}

TEST(Module, MissingModulesAndTheProgramItself) {
    EXPECT_EQ(LoadLibraryA("no-such-module-xyz"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    HMODULE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), self);
    EXPECT_TRUE(FreeLibrary(self));
    EXPECT_EQ(GetModuleHandleA(nullptr), self) << "the program is never unloaded";
}

}  // namespace
