// The initialisation calls and the built-in modules the runtime loads by name.
#include <gtest/gtest.h>

#include "platform/comctl32/comctl32.h"
#include "platform/kernel32/kernel32.h"
#include "platform/ole32/ole32.h"

namespace {

TEST(InitCalls, CommonControlsAndComInitialise) {
    InitCommonControls();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&icc));
    // A size other than the structure's size makes the call fail.
    icc.dwSize = 3;
    EXPECT_FALSE(InitCommonControlsEx(&icc));
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A second initialisation on the same thread reports S_FALSE, and it still needs its own
    // CoUninitialize, hence the two calls.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    // No drop target was registered for a null window.
    EXPECT_EQ(RevokeDragDrop(nullptr), DRAGDROP_E_NOTREGISTERED);
}

TEST(InitCalls, ModulesAnswerByName) {
    HMODULE comctl = LoadLibraryA("COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    using GetVersion = HRESULT (*)(DLLVERSIONINFO*);
    auto get = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
    ASSERT_NE(get, nullptr);
    DLLVERSIONINFO v{sizeof(v), 0, 0, 0, 0};
    EXPECT_EQ(get(&v), S_OK);
    EXPECT_EQ(v.dwMajorVersion, 6u);
    // A cbSize smaller than the structure is refused with E_INVALIDARG.
    v.cbSize = 4;
    EXPECT_EQ(get(&v), E_INVALIDARG);

    HMODULE ux = LoadLibraryA("UxTheme.dll");
    ASSERT_NE(ux, nullptr);
    using IsActive = BOOL (*)();
    auto active =
        reinterpret_cast<IsActive>(reinterpret_cast<void*>(GetProcAddress(ux, "IsThemeActive")));
    ASSERT_NE(active, nullptr);
    // On the headless display no theme is active, yet SetWindowTheme must still be exported.
    EXPECT_FALSE(active());
    EXPECT_NE(GetProcAddress(ux, "SetWindowTheme"), nullptr);
    FreeLibrary(ux);
    FreeLibrary(comctl);
}

}  // namespace
