// COMCTL32 subset: the initialisation calls. The controls themselves are user32's. Also made
// known to LoadLibraryA as the built-in modules "COMCTL32.DLL" (InitCommonControls,
// InitCommonControlsEx, DllGetVersion: version 6.0) and "UxTheme.dll" (no visual theme is
// active: IsAppThemed and IsThemeActive are FALSE, SetWindowTheme succeeds and changes nothing).
#pragma once

#include "platform/common/wintypes.h"

using HRESULT = LONG;
#define S_OK (static_cast<HRESULT>(0))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057))

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_STANDARD_CLASSES 0x00004000
#define ICC_WIN95_CLASSES 0x000000FF

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;

struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
#define DLLVER_PLATFORM_WINDOWS 0x00000001
#define DLLVER_PLATFORM_NT 0x00000002

void InitCommonControls();
// FALSE for a missing structure or a wrong dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
// E_INVALIDARG unless cbSize is at least sizeof(DLLVERSIONINFO).
HRESULT DllGetVersion(DLLVERSIONINFO* pdvi);

BOOL IsAppThemed();
BOOL IsThemeActive();
HRESULT SetWindowTheme(HWND hwnd, const WCHAR* pszSubAppName, const WCHAR* pszSubIdList);
