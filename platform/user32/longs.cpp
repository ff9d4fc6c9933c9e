// Window longs, properties and window text.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/user32/internal.h"

using namespace user;

namespace {

// Maps the negative indices whose value lives in a named Window field to that field, so set_long
// can swap it in place; any other index, including GWL_STYLE and GWL_EXSTYLE, gives nullptr.
LONG_PTR* long_field(Window& w, int index) {
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR*>(&w.proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR*>(&w.instance);
        case GWLP_ID:
            return &w.id;
        case GWLP_USERDATA:
            return &w.user_data;
        default:
            return nullptr;
    }
}

// Reads size bytes at byte offset index of the window's extra bytes; a read that would run past
// the end returns 0, which cannot be told from a stored 0. With 8 extra bytes, index 0 and size 8
// fits, while index 4 and size 8 reaches byte 12 and returns 0.
LONG_PTR read_extra(const Window& w, int index, size_t size) {
    if (static_cast<size_t>(index) + size > w.extra.size()) return 0;
    // A 4-byte read goes through int32_t, so its value is sign-extended into the LONG_PTR result.
    if (size == 4) {
        int32_t v;
        std::memcpy(&v, &w.extra[static_cast<size_t>(index)], 4);
        return v;
    }
    LONG_PTR v;
    std::memcpy(&v, &w.extra[static_cast<size_t>(index)], 8);
    return v;
}

// One switch over the index: controls ask for their id and styles on every message.
inline LONG_PTR read_long(const Window* w, int index, size_t size) {
    if (!w) return 0;
    switch (index) {
        case GWLP_ID:
            return w->id;
        case GWL_STYLE:
            // Styles are cast to LONG, so a style with the top bit set comes back negative.
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->ex_style);
        case GWLP_USERDATA:
            return w->user_data;
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            // A child reports its parent; a top-level window reports its owner, or null when it
            // has none.
            return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        default:
            // Negative indices not listed above return 0; non-negative ones are byte offsets into
            // the extra bytes.
            return index >= 0 ? read_extra(*w, index, size) : 0;
    }
}

// The ordinary way, when the lock is held (by this thread too).
[[gnu::noinline]] LONG_PTR get_long_locked(HWND hwnd, int index, size_t size) {
    // Takes the full lock; used only when get_long's brief attempt fails.
    Lock lock(user_lock());
    return read_long(locked_window(hwnd), index, size);
}

// Called when unlock_brief returns true; wakes one waiter on the lock before handing back the
// value already read.
[[gnu::noinline]] LONG_PTR wake_and_return(LONG_PTR value) {
    user_lock().wake_one();
    return value;
}

// The lock is taken briefly: reading a field calls nothing.
LONG_PTR get_long(HWND hwnd, int index, size_t size) {
    // read_long takes no lock and sends nothing, which is why the brief lock is enough around it.
    UserLock& lock = user_lock();
    if (!lock.try_lock_brief()) [[unlikely]]
        return get_long_locked(hwnd, index, size);
    LONG_PTR value = read_long(locked_window(hwnd), index, size);
    if (lock.unlock_brief()) [[unlikely]]
        return wake_and_return(value);
    return value;
}

// Style changes are announced with WM_STYLECHANGING/WM_STYLECHANGED, as Win32 does.
LONG_PTR set_style(HWND hwnd, int index, DWORD value) {
    auto w = get_window(hwnd);
    // The old style is read with size 8, so it comes from the named field and not from the extra
    // bytes.
    DWORD old = static_cast<DWORD>(get_long(hwnd, index, 8));
    struct {
        DWORD old_style, new_style;
    } change{old, value};
    // The handler gets a pointer to change and may rewrite new_style; the value stored below is
    // change.new_style, not value.
    SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&change));
    {
        // The lock is held only for the store, never across either SendMessageA.
        Lock lock(user_lock());
        (index == GWL_STYLE ? w->style : w->ex_style) = change.new_style;
        // Recomputes the window's paint counts, since a change to WS_VISIBLE changes whether the
        // window can be painted.
        count_paint_state(*w);
    }
    SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&change));
    return static_cast<LONG>(old);
}

LONG_PTR set_long(HWND hwnd, int index, LONG_PTR value, size_t size) {
    auto w = get_window(hwnd);
    if (!w) return 0;
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return set_style(hwnd, index, static_cast<DWORD>(value));
    Lock lock(user_lock());
    LONG_PTR old = 0;
    if (index >= 0) {
        // An out-of-range write stores nothing and returns 0.
        if (static_cast<size_t>(index) + size > w->extra.size()) return 0;
        old = read_extra(*w, index, size);
        // Copies the first size bytes of value, so SetWindowLongA changes 4 bytes and
        // SetWindowLongPtrA changes 8.
        std::memcpy(&w->extra[static_cast<size_t>(index)], &value, size);
        return old;
    }
    LONG_PTR* field = long_field(*w, index);
    // A null window procedure is refused and the old one stays in place.
    if (!field || (index == GWLP_WNDPROC && !value)) return 0;
    old = *field;
    *field = value;
    return old;
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) {
    return get_long(hWnd, nIndex, 8);
}
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return set_long(hWnd, nIndex, dwNewLong, 8);
}
// size matters only for offsets into the extra bytes; the named fields are read whole.
LONG_PTR GetWindowLongA(HWND hWnd, int nIndex) {
    return get_long(hWnd, nIndex, 4);
}
LONG_PTR SetWindowLongA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return set_long(hWnd, nIndex, dwNewLong, 4);
}

LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A null previous procedure yields 0 without calling anything.
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

// ---- properties: names compare case-insensitively; atoms compare by value ----
namespace {

// An integer atom becomes "#" followed by its number, so atoms share the string list; a name
// spelled "#5" finds the same entry as atom 5.
std::string prop_key(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return name;
}

// Linear search; returns the first entry whose key matches without regard to case, or props.end().
auto find_prop(Window& w, const std::string& key) {
    return std::find_if(w.props.begin(), w.props.end(),
                        [&](auto& p) { return strcasecmp(p.first.c_str(), key.c_str()) == 0; });
}

}  // namespace

BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData) {
    auto w = get_window(hWnd);
    if (!w || !lpString) return FALSE;
    Lock lock(user_lock());
    std::string key = prop_key(lpString);
    auto it = find_prop(*w, key);
    // Setting an existing name replaces its handle, so each name appears at most once in the list.
    if (it != w->props.end())
        it->second = hData;
    else
        w->props.emplace_back(key, hData);
    return TRUE;
}

HANDLE GetPropA(HWND hWnd, LPCSTR lpString) {
    auto w = get_window(hWnd);
    if (!w || !lpString) return nullptr;
    Lock lock(user_lock());
    auto it = find_prop(*w, prop_key(lpString));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hWnd, LPCSTR lpString) {
    auto w = get_window(hWnd);
    if (!w || !lpString) return nullptr;
    Lock lock(user_lock());
    auto it = find_prop(*w, prop_key(lpString));
    if (it == w->props.end()) return nullptr;
    // The stored handle is returned to the caller, and the entry is removed from the list.
    HANDLE data = it->second;
    w->props.erase(it);
    return data;
}

// ---- text: SetWindowTextA sends WM_SETTEXT, whose default handling stores the text ----
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    if (!IsWindow(hWnd)) return FALSE;
    // A null string is sent as an empty string; the result is whether WM_SETTEXT's handler
    // answered nonzero.
    return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) !=
           0;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // The buffer is emptied first, so a caller whose window is gone still gets an empty string.
    lpString[0] = '\0';
    if (!IsWindow(hWnd)) return 0;
    // nMaxCount goes as WPARAM, and the count the handler returns is passed straight back.
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthA(HWND hWnd) {
    if (!IsWindow(hWnd)) return 0;
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}
