/*
 * Implements the common-controls initialisation calls and the theme queries as fixed answers, and
 * registers them during static initialisation as two built-in modules, so that loading either
 * module by name finds these functions. Each export table ends in a null entry and is static, so
 * it outlives the registration call.
 */
#include "platform/comctl32/comctl32.h"

#include "platform/kernel32/kernel32.h"

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    // Only the exact size passes; a larger or smaller dwSize fails as well.
    return picce && picce->dwSize == sizeof(INITCOMMONCONTROLSEX);
}

HRESULT DllGetVersion(DLLVERSIONINFO* pdvi) {
    if (!pdvi || pdvi->cbSize < sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
    pdvi->dwMajorVersion = 6;
    pdvi->dwMinorVersion = 0;
    pdvi->dwBuildNumber = 0;
    pdvi->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

BOOL IsAppThemed() {
    return FALSE;
}
BOOL IsThemeActive() {
    return FALSE;
}
HRESULT SetWindowTheme(HWND, const WCHAR*, const WCHAR*) {
    return S_OK;
}

namespace {

// Casts a function pointer to FARPROC through void*, so one table can hold exports of different
// signatures.
template <class F>
FARPROC proc(F* f) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

// Registered at start-up: this file is linked into every program that initialises the common
// controls, and the runtime loads both modules by name.
const bool kRegistered = [] {
    static const BuiltinExport comctl32[] = {
        {"InitCommonControls", proc(&InitCommonControls)},
        {"InitCommonControlsEx", proc(&InitCommonControlsEx)},
        {"DllGetVersion", proc(&DllGetVersion)},
        {nullptr, nullptr},
    };
    static const BuiltinExport uxtheme[] = {
        {"IsAppThemed", proc(&IsAppThemed)},
        {"IsThemeActive", proc(&IsThemeActive)},
        {"SetWindowTheme", proc(&SetWindowTheme)},
        {nullptr, nullptr},
    };
    RegisterBuiltinModule("COMCTL32.DLL", comctl32);
    RegisterBuiltinModule("UxTheme.dll", uxtheme);
    return true;
}();

}  // namespace
