// COMDLG32 subset: GetOpenFileNameA. The desktop's own file chooser (zenity or kdialog, run as
// a child process while the caller's windows keep being served) when a display is there,
// otherwise a chooser window made of the platform's controls. RADIOTOLK_FILE_CHOOSER=builtin
// forces the latter. Paths are Windows-1251 with the platform's '/' separators.
#pragma once

#include "platform/common/wintypes.h"
#include "platform/user32/user32.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of description and pattern ("*.mp3;*.ogg"), ending in "\0\0"
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1-based; 0 is taken as 1
    LPSTR lpstrFile;     // in: initial file name (may be empty); out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
using LPOPENFILENAMEA = OPENFILENAMEA*;

// The structure as older callers size it, without the trailing extension fields; accepted.
#define OPENFILENAME_SIZE_VERSION_400A 76

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003

// TRUE with the path in lpstrFile (and nFileOffset, nFileExtension, nFilterIndex set); FALSE on
// cancel (lpstrFile untouched) or failure (CommDlgExtendedError tells which).
BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn);
DWORD CommDlgExtendedError();
