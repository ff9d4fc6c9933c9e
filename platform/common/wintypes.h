// Base types, handles and macros of the Win32 subset that RadioTolk's platform layer offers.
// Written for a 64-bit Linux build: 32-bit Win32 integers stay 32-bit, handles and message
// parameters are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using CHAR = char;
using WCHAR = char16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using INT_PTR = intptr_t;
using SIZE_T = size_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = WORD;
using COLORREF = DWORD;

using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBOOL = BOOL*;

#define TRUE 1
#define FALSE 0

// Opaque handle types: distinct pointer types, never dereferenced by callers.
#define RT_DECLARE_HANDLE(name) \
    struct name##__;            \
    using name = name##__*
using HANDLE = void*;
// Each handle gets its own pointer to an incomplete struct, so passing an HDC where an HWND is
// expected does not compile; HANDLE and HGDIOBJ stay void* and take any of them.
RT_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
RT_DECLARE_HANDLE(HWND);
RT_DECLARE_HANDLE(HDC);
using HGDIOBJ = void*;
RT_DECLARE_HANDLE(HBITMAP);
RT_DECLARE_HANDLE(HBRUSH);
RT_DECLARE_HANDLE(HPEN);
RT_DECLARE_HANDLE(HFONT);
RT_DECLARE_HANDLE(HRGN);
RT_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;
RT_DECLARE_HANDLE(HMENU);
RT_DECLARE_HANDLE(HACCEL);
RT_DECLARE_HANDLE(HKEY);
using HLOCAL = HANDLE;
using HGLOBAL = HANDLE;
#undef RT_DECLARE_HANDLE

// -1 is widened through intptr_t, so every bit of the 64-bit pointer is set, not only the low 32.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define MAX_PATH 260

#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
// The argument goes through DWORD_PTR first, so a pointer-sized or negative value is masked to its
// low 16 bits instead of being rejected or sign-extended.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// Takes bits 16 to 31 only; on a 64-bit value the bits above 31 are dropped.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
// Each half is cut to 16 bits before joining, e.g. MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(a, b)                                          \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(a)) | \
                       (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// Goes through DWORD, so the 64-bit LPARAM is zero-extended: MAKELPARAM(0, 0xFFFF) is the positive
// 0xFFFF0000, not a negative number.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The word goes through SHORT, so a point left of or above the origin comes back negative: a low
// word of 0xFFFE gives -2.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
// Red is the low byte and blue the third byte: RGB(1, 2, 3) is 0x030201.
#define RGB(r, g, b)                                                                    \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (LOBYTE(c))
// Shifts the low 16 bits right by 8, leaving the green byte for LOBYTE.
#define GetGValue(c) (LOBYTE(static_cast<WORD>(c) >> 8))
#define GetBValue(c) (LOBYTE((c) >> 16))

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;
struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// With 64-bit pointers, alignment puts 4 bytes of padding after nLength and after bInheritHandle,
// so the struct is 24 bytes.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

using FARPROC = intptr_t (*)();
